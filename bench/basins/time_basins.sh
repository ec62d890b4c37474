#!/usr/bin/env bash
# brindle-basins as whole processes: rule 30 on a ring of 32 cells, the
# field (the table) and its statistics, each against 15 s and 1.5 GB peak
# resident (GNU time's maximum resident set size); then rule 30 at 24, 26
# and 28 cells, and its statistics at 24 and 26, and beside them, when
# OTHER names another brindle-basins (an older build), the same from it,
# with whether the two write the same bytes. THREADS, when given, is
# passed as --threads.
#   bench/basins/time_basins.sh [BUILD_DIR] [OTHER] [THREADS]
set -euo pipefail
# shellcheck source=bench/verdicts.sh
source "$(dirname "$0")/../verdicts.sh"
build=${1:-build-bench}
other=${2:-}
threads=()
[ -n "${3:-}" ] && threads=(--threads "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measured() {  # measured OUT COMMAND...: "SECONDS GIGABYTES" of one run, its output in OUT
  /usr/bin/time -f "%e %M" -o "$work/time" "${@:2}" >"$1"
  awk '{ printf "%s %.2f\n", $1, $2 * 1024 / 1e9 }' "$work/time"
}

for what in "" --stats; do
  read -r seconds gigabytes < <(measured "$work/ours" "$build/brindle-basins" 30 --width 32 $what "${threads[@]}")
  report "rule 30, ring of 32 cells${what:+, $what}: seconds" "$seconds" 15
  report "rule 30, ring of 32 cells${what:+, $what}: peak resident GB" "$gigabytes" 1.5
done
for run in 24 26 28 "24 --stats" "26 --stats"; do
  read -r width what <<<"$run"
  read -r seconds gigabytes < <(measured "$work/ours" "$build/brindle-basins" 30 --width $run "${threads[@]}")
  line="rule 30, ring of $width cells${what:+, $what}: $seconds s, $gigabytes GB"
  if [ -n "$other" ]; then
    read -r old_seconds old_gigabytes < <(measured "$work/other" "$other" 30 --width $run)
    same=different
    cmp -s "$work/ours" "$work/other" && same=same
    line="$line; other build $old_seconds s, $old_gigabytes GB; output $same"
    [ "$same" = same ] || status=1
  fi
  echo "$line"
done
exit "$status"
