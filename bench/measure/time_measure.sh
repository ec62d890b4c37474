#!/usr/bin/env bash
# brindle-measure as whole processes: rule 30, 65,536 cells by 65,536
# generations, its CSV to a file beside brindle-render writing the same run
# as PBM to a file (target: time <= 2.0x); the cycle of rule 30 at width 24
# (target: <= 250 ms, start-up included). Medians of RUNS runs.
#   bench/measure/time_measure.sh [BUILD_DIR] [RUNS]
set -euo pipefail
# shellcheck source=bench/verdicts.sh
source "$(dirname "$0")/../verdicts.sh"
build=${1:-build-bench}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

milliseconds() {  # the wall time of one run of "$@", standard output to $work/out
  local start end
  start=$(date +%s%N)
  "$@" >"$work/out"
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
timed() {  # timed RUNS COMMAND...: the median milliseconds
  for _ in $(seq "$1"); do milliseconds "${@:2}"; done | median
}

size=(--width 65536 --generations 65536)
# Side by side, a run of each in turn, so that both see the same machine.
for _ in $(seq "$runs"); do
  echo "$(milliseconds "$build/brindle-measure" 30 "${size[@]}") $(milliseconds "$build/brindle-render" 30 "$work/render.pbm" "${size[@]}")"
  rm -f "$work/render.pbm"
done >"$work/times"
measure=$(awk '{ print $1 }' "$work/times" | median)
render=$(awk '{ print $2 }' "$work/times" | median)
lines=$("$build/brindle-measure" 30 "${size[@]}" | wc -l)
[ "$lines" -eq 65537 ] || { echo "brindle-measure wrote $lines lines, not 65,537"; exit 1; }
echo "rule 30, 65536 x 65536: brindle-measure to CSV $measure ms, brindle-render to PBM $render ms"
report "CSV against the PBM:          " "$(ratio "$measure" "$render")" 2.0

cycle=$(timed "$runs" "$build/brindle-measure" 30 --width 24 --cycle)
echo "rule 30 at width 24 --cycle: $(cat "$work/out")"
report "its time in ms:               " "$cycle" 250
exit "$status"
