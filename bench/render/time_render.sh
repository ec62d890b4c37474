#!/usr/bin/env bash
# brindle-render as whole processes against its two yardsticks: rule 30,
# 8192 x 8192 cells to PNG, beside render_bound (64 cells a word, libpng's
# defaults; targets: time <= 1.0x, file <= 1.25x) and the numpy script a
# Python user would write (target: time <= 0.25x); then 1,048,576 x 1,000
# cells to PBM with its peak memory; open edges beside the ring. Medians of
# RUNS runs.
#   bench/render/time_render.sh [BUILD_DIR] [RUNS]
set -euo pipefail
# shellcheck source=bench/verdicts.sh
source "$(dirname "$0")/../verdicts.sh"
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build-bench}
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() {  # the wall time of one run of "$@", in milliseconds
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
timed() {  # timed RUNS COMMAND...: the median milliseconds
  for _ in $(seq "$1"); do seconds "${@:2}"; done | median
}

ours=$(timed "$runs" "$build/brindle-render" 30 "$work/ours.png" --width 8192 --generations 8192)
bound=$(timed "$runs" "$build/bench/render/render_bound" 30 8192 8192 "$work/bound.png")
script=$(timed 3 /usr/bin/python3 "$here/numpy_render.py" 30 8192 8192 "$work/numpy.png")
/usr/bin/python3 - "$work" <<'PY'
import sys
import numpy as np
from PIL import Image
pictures = [np.array(Image.open(f"{sys.argv[1]}/{name}.png").convert("L")) for name in ("ours", "bound", "numpy")]
if not all((p == pictures[0]).all() for p in pictures):
    sys.exit("the three pictures differ")
PY
ours_size=$(stat -c %s "$work/ours.png")
bound_size=$(stat -c %s "$work/bound.png")
echo "rule 30, 8192 x 8192 to PNG: brindle-render $ours ms, render_bound $bound ms, numpy script $script ms"
report "time against the bound:       " "$(ratio "$ours" "$bound")" 1.0
report "file against the bound's:     " "$(ratio "$ours_size" "$bound_size")" 1.25
report "time against the numpy script:" "$(ratio "$ours" "$script")" 0.25

wide=$(/usr/bin/python3 - "$build/brindle-render" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
subprocess.run([sys.argv[1], "30", "-", "--width", "1048576", "--generations", "1000"], stdout=subprocess.DEVNULL, check=True)
elapsed = time.monotonic() - start
print(f"{elapsed * 1000:.0f} ms, peak memory {resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024:.1f} MB")
PY
)
echo "rule 30, 1048576 x 1000 to PBM on a pipe: $wide (the picture is 125 MB)"

# Open edges compute the unbounded line the row lies in; side by side with
# the ring, the same picture size, to PBM.
ring=$(timed "$runs" "$build/brindle-render" 30 "$work/ring.pbm" --width 8192 --generations 8192 --edges ring)
open=$(timed "$runs" "$build/brindle-render" 30 "$work/open.pbm" --width 8192 --generations 8192 --edges open)
echo "rule 30, 8192 x 8192 to PBM: --edges ring $ring ms, --edges open $open ms"
report "open edges against the ring:  " "$(ratio "$open" "$ring")" 1.25
exit "$status"
