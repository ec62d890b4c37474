#!/usr/bin/env bash
# Open edges stepped far by the memoising line, as whole processes:
# - one cell of rules 90, 150, 105, 126, 22, 60, 18 and 110 to generation
#   2^40 with brindle-measure --whole-line (target: under 1 s each, line_live
#   the closed form where there is one);
# - one cell of rules 90 and 110 at 2^20 and 2^30, and a random row of 1,000
#   cells of rules 90 and 110 at 2^20, against Golly's bgolly (HashLife,
#   rules W90 and W110, the whole space-time) (target: time <= 1.0x);
# - a random row of 65,536 cells of rules 110, 90 and 30 at 2^16 against
#   the packed line of BASE_BUILD_DIR, a build without the memo (default:
#   brindle-measure built from commit c507377, the last without it, in a
#   folder of its own) (target: time <= 1.0x);
# - the worst case of the choice, where the memo spends its share and hands
#   over to the packed line: one cell of rule 30 to 2^19 - 1, against the
#   packed line alone (target: time <= 1.05x);
# - line_live against the difference of bgolly's populations at G and G - 1.
# Pairs are run in turn, medians of RUNS runs.
#   bench/memo/time_memo.sh [BUILD_DIR] [BASE_BUILD_DIR] [RUNS]
set -euo pipefail
# shellcheck source=bench/verdicts.sh
source "$(dirname "$0")/../verdicts.sh"
build=${1:-build}
base=${2:-}
runs=${3:-5}
command -v bgolly >/dev/null || apt-get install -y golly >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -z "$base" ]; then
  mkdir "$work/base"
  git -C "$(git -C "$(dirname "$0")" rev-parse --show-toplevel)" archive c507377 | tar -x -C "$work/base"
  BRINDLE_TARGETS=brindle-measure "$work/base/scripts/build" -DCMAKE_BUILD_TYPE=Release >/dev/null 2>&1
  base=$work/base/build
fi

milliseconds() {  # the wall time of one run of "$@" to the millisecond's tenth, standard output to $work/out
  local start end
  start=$(date +%s%N)
  "$@" >"$work/out" 2>&1
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.1f\n", ns / 1e6 }'
}
pairs() {  # pairs "A..." "B...": RUNS runs of each in turn; prints "medianA medianB"
  for _ in $(seq "$runs"); do
    echo "$(milliseconds $1) $(milliseconds $2)"
  done >"$work/times"
  echo "$(awk '{ print $1 }' "$work/times" | median) $(awk '{ print $2 }' "$work/times" | median)"
}
line_live() { "$build/brindle-measure" "$@" --generations 1 --whole-line | tail -1 | cut -d, -f5; }
population() { bgolly -a HashLife -m "$2" -i "$2" "$1" 2>&1 | tail -1 | sed 's/.*: //; s/,//g'; }

# One cell at 2^40: the closed forms (n = 2^40: 2^popcount(n) for 90, 18
# and 60; rule 150's product of Jacobsthal numbers, 3, for 150 and 105;
# 2^(popcount(n)+1) for 126; 2^popcount(n) at even n for 22).
declare -A closed=([90]=2 [150]=3 [105]=3 [126]=4 [22]=2 [60]=2 [18]=2 [110]=)
for rule in 90 150 105 126 22 60 18 110; do
  far=("$build/brindle-measure" "$rule" --edges open --width 64 --generation 2^40 --generations 1 --whole-line)
  took=$(for _ in $(seq "$runs"); do milliseconds "${far[@]}"; done | median)
  live=$(line_live "$rule" --edges open --width 64 --generation 2^40)
  printf 'one cell of rule %3s to 2^40: %8s ms, line_live %s' "$rule" "$took" "$live"
  if [ -n "${closed[$rule]}" ]; then
    [ "$live" = "${closed[$rule]}" ] && echo " = closed form MET" || { echo " != ${closed[$rule]} MISSED"; status=1; }
  else
    echo
  fi
  report "  time in seconds:" "$(awk -v t="$took" 'BEGIN { printf "%.3f", t / 1000 }')" 1.0
done

# Against HashLife in two dimensions, on the same first rows.
"$build/brindle-render" 110 "$work/row.txt" --width 1000 --generations 1 --start random --seed 42
for rule in 90 110; do
  printf 'x = 1, y = 1, rule = W%s\no!\n' "$rule" >"$work/one$rule.rle"
  awk -v rule="$rule" 'NR == 1 {
      printf "x = %d, y = 1, rule = W%s\n", length($0), rule
      n = split($0, c, ""); out = ""
      for (i = 1; i <= n; i = j) {
        for (j = i; j <= n && c[j] == c[i]; j++) {}
        out = out (j - i > 1 ? j - i : "") (c[i] == "1" ? "o" : "b")
      }
      print out "!" }' "$work/row.txt" >"$work/random$rule.rle"
done
versus() {  # versus TEXT GENERATION RLE BRINDLE-ARGUMENTS...
  local text=$1 g=$2 rle=$3
  shift 3
  read -r ours theirs < <(pairs "$build/brindle-measure $* --edges open --generation $g --generations 1 --whole-line" \
    "bgolly -a HashLife -m $g -i $g $rle")
  echo "$text at $g: brindle-measure $ours ms, bgolly $theirs ms"
  report "  against bgolly:" "$(ratio "$ours" "$theirs")" 1.0
}
for g in 1048576 1073741824; do
  versus "one cell of rule 90 " "$g" "$work/one90.rle" 90 --width 64
  versus "one cell of rule 110" "$g" "$work/one110.rle" 110 --width 64
done
versus "random 1,000 cells of rule 90 " 1048576 "$work/random90.rle" 90 --width 1000 --start random --seed 42
versus "random 1,000 cells of rule 110" 1048576 "$work/random110.rle" 110 --width 1000 --start random --seed 42

# Irregular rows: the packed line must win.
for rule in 110 90 30; do
  args="$rule --edges open --width 65536 --start random --seed 42 --generation 2^16 --generations 1"
  read -r ours packed < <(pairs "$build/brindle-measure $args" "$base/brindle-measure $args")
  cmp -s <("$build/brindle-measure" $args) <("$base/brindle-measure" $args) || { echo "rule $rule: rows differ"; status=1; }
  echo "random 65,536 cells of rule $rule to 2^16: $ours ms, the packed line alone $packed ms"
  report "  against the packed line:" "$(ratio "$ours" "$packed")" 1.0
done

args="30 --edges open --width 64 --generation 524287 --generations 1"
read -r ours packed < <(pairs "$build/brindle-measure $args" "$base/brindle-measure $args")
echo "one cell of rule 30 to 2^19 - 1 (the memo hands over): $ours ms, the packed line alone $packed ms"
report "  against the packed line:" "$(ratio "$ours" "$packed")" 1.05

# line_live against Golly's whole space-time: its population at G less
# that at G - 1.
for c in "one110 110 64 single" "random110 110 1000 random" "random90 90 1000 random"; do
  read -r name rule width start <<<"$c"
  seed=()
  [ "$start" = random ] && seed=(--seed 42)
  for g in 4096 65536; do
    ours=$(line_live "$rule" --edges open --width "$width" --start "$start" "${seed[@]}" --generation "$g")
    theirs=$(($(population "$work/$name.rle" "$g") - $(population "$work/$name.rle" $((g - 1)))))
    [ "$ours" = "$theirs" ] && verdict=MET || { verdict=MISSED; status=1; }
    echo "$name at $g: line_live $ours, bgolly's population difference $theirs $verdict"
  done
done
exit "$status"
