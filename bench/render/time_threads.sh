#!/usr/bin/env bash
# brindle-render (PBM, text, PNG) and brindle-measure (CSV) on 8 threads
# (taskset -c 6-13) and on 2 (taskset -c 6-7) against --threads 1 on the
# same cores, beside the plain loops (pbm_bound for PBM, render_bound for
# PNG); every output to /dev/null. Rules 30 and 110; 1,048,576 x 16,384
# and 65,536 x 65,536 cells. Target: a speed-up over --threads 1 of at
# least 0.6 x the cores (4.8 on 8, 1.2 on 2). Wall-clock medians of RUNS
# runs, the load (uptime) beside each case.
#   bench/render/time_threads.sh [BUILD_DIR] [RUNS] [FORMATS]
set -euo pipefail
build=${1:-build-bench}
runs=${2:-3}
formats=${3:-"pbm txt png csv"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

milliseconds() {  # the wall time of one run of "$@", its output to /dev/null
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

# The command for a format: brindle-render to standard output for PBM, to
# /dev/null through render_to_null for a text and a PNG, brindle-measure's
# table for CSV.
command_for() {  # FORMAT RULE WIDTH GENERATIONS
  local size=(--width "$3" --generations "$4")
  case $1 in
    pbm) echo "$build/brindle-render $2 - ${size[*]}" ;;
    txt | png) echo "$build/bench/render/render_to_null $2 out.$1 ${size[*]}" ;;
    csv) echo "$build/brindle-measure $2 ${size[*]}" ;;
  esac
}
bound_for() {  # FORMAT RULE WIDTH GENERATIONS: the plain loop, if any
  case $1 in
    pbm) echo "$build/bench/render/pbm_bound $2 $3 $4" ;;
    png) echo "$build/bench/render/render_bound $2 $3 $4 /dev/null" ;;
  esac
}

for format in $formats; do
  for rule in 30 110; do
    for size in "1048576 16384" "65536 65536"; do
      read -r width generations <<<"$size"
      read -r -a run <<<"$(command_for "$format" "$rule" "$width" "$generations")"
      read -r -a bound <<<"$(bound_for "$format" "$rule" "$width" "$generations")"
      load=$(uptime | sed 's/.*load average: //')
      for _ in $(seq "$runs"); do
        one=$(milliseconds taskset -c 6-13 "${run[@]}" --threads 1)
        eight=$(milliseconds taskset -c 6-13 "${run[@]}" --threads 8)
        two=$(milliseconds taskset -c 6-7 "${run[@]}" --threads 2)
        plain=-
        [ ${#bound[@]} -gt 0 ] && plain=$(milliseconds taskset -c 6-13 "${bound[@]}")
        echo "$one $eight $two $plain"
      done >"$work/times"
      one=$(awk '{ print $1 }' "$work/times" | median)
      eight=$(awk '{ print $2 }' "$work/times" | median)
      two=$(awk '{ print $3 }' "$work/times" | median)
      plain=$(awk '{ print $4 }' "$work/times" | median)
      for cores in 8 2; do
        many=$([ $cores = 8 ] && echo "$eight" || echo "$two")
        read -r speedup target met < <(awk -v a="$one" -v b="$many" -v c="$cores" 'BEGIN {
          s = a / (b > 0 ? b : 1); t = 0.6 * (c < 8 ? c : 8)
          printf "%.2f %.1f %s\n", s, t, (s >= t ? "MET" : "MISSED") }')
        [ "$met" = MET ] || status=1
        printf '%-4s rule %-3s %7s x %-5s %s cores: --threads 1 %6s ms, --threads %s %6s ms, plain loop %6s ms: speed-up %5s (target >= %s) %s  [load %s]\n' \
          "$format" "$rule" "$width" "$generations" "$cores" "$one" "$cores" "$many" "$plain" "$speedup" "$target" "$met" "$load"
      done
    done
  done
done
exit "$status"
