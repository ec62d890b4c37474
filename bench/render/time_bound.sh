#!/usr/bin/env bash
# brindle-render to PBM and brindle-measure's CSV beside the plain loop a
# user would write and build for their own machine (pbm_bound: 64 cells a
# word, -O3 -march=native, the same run as PBM); all three to /dev/null,
# side by side, a run of each in turn. Targets: each within 2.0x the
# loop's CPU time. Rules 30 and 110; 65,536 x 65,536 and 1,048,576 x 4,096
# cells. Medians of RUNS runs.
#   bench/render/time_bound.sh [BUILD_DIR] [RUNS]
set -euo pipefail
# shellcheck source=bench/verdicts.sh
source "$(dirname "$0")/../verdicts.sh"
build=${1:-build-bench}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpu_ms() {  # the CPU time of one run of "$@", in milliseconds
  /usr/bin/time -f "%U %S" -o "$work/time" "$@" >/dev/null
  awk '{ printf "%d\n", ($1 + $2) * 1000 }' "$work/time"
}

# The three agree on the picture before they are timed.
"$build/bench/render/pbm_bound" 110 4096 512 >"$work/bound.pbm"
"$build/brindle-render" 110 "$work/ours.pbm" --width 4096 --generations 512
cmp -s "$work/bound.pbm" "$work/ours.pbm" || { echo "brindle-render and pbm_bound draw different pictures"; exit 1; }

for rule in 30 110; do
  for size in "65536 65536" "1048576 4096"; do
    read -r width generations <<<"$size"
    for _ in $(seq "$runs"); do
      echo "$(cpu_ms "$build/bench/render/pbm_bound" "$rule" "$width" "$generations")" \
        "$(cpu_ms "$build/brindle-render" "$rule" - --width "$width" --generations "$generations")" \
        "$(cpu_ms "$build/brindle-measure" "$rule" --width "$width" --generations "$generations")"
    done >"$work/times"
    bound=$(awk '{ print $1 }' "$work/times" | median)
    render=$(awk '{ print $2 }' "$work/times" | median)
    measure=$(awk '{ print $3 }' "$work/times" | median)
    echo "rule $rule, $width x $generations, CPU: plain loop $bound ms, PBM $render ms, CSV $measure ms"
    report "  PBM against the plain loop:  " "$(ratio "$render" "$bound")" 2.0
    report "  CSV against the plain loop:  " "$(ratio "$measure" "$bound")" 2.0
  done
done
exit "$status"
