#!/usr/bin/env bash
# brindle.run side by side with its two yardsticks, rule 30 and 110 from a
# single cell, 4096 x 4096 and 65536 x 4096 cells: the numpy script a
# Python user would write (numpy's roll for the neighbours; target: at
# least 20 times slower than brindle.run, so brindle/numpy <= 0.05) and
# brindle-render writing the same run as PBM to /dev/null (target:
# brindle/render <= 1.25), and numpy writing an array of the same shape,
# the bound for any result of a byte a cell. Medians of RUNS runs; the
# arrays are checked equal first.
#   bench/python/time_python.sh [BUILD_DIR] [RUNS]
set -euo pipefail
# shellcheck source=bench/verdicts.sh
source "$(dirname "$0")/../verdicts.sh"
build=${1:-build-bench}
runs=${2:-5}
export PYTHONPATH="$build/python"
BRINDLE_BENCH_RENDER="$(cd "$(dirname "$0")/../render" && pwd)"
export BRINDLE_BENCH_RENDER

# measured RULE WIDTH RUNS: "ours script fill" in milliseconds, medians in
# one warm interpreter, after checking brindle.run equal to the script:
# brindle.run, the numpy script, and numpy filling a new array of the same
# shape (what merely writing the result costs).
measured() {
  /usr/bin/python3 - "$@" <<'PY'
import os, statistics, sys, time
import numpy as np
import brindle

sys.path.insert(0, os.environ["BRINDLE_BENCH_RENDER"])
from numpy_render import numpy_run

rule, width, runs = (int(a) for a in sys.argv[1:])

def fill(width, generations):
    picture = np.empty((generations, width), dtype=np.uint8)
    picture[:] = 1
    return picture

def median_ms(call, times):
    spans = []
    for _ in range(times):
        start = time.perf_counter()
        call()
        spans.append((time.perf_counter() - start) * 1000)
    return statistics.median(spans)

if not np.array_equal(brindle.run(rule, width=width, generations=512), numpy_run(rule, width, 512)):
    sys.exit("brindle.run and the numpy script differ")
ours = median_ms(lambda: brindle.run(rule, width=width, generations=4096), runs + 1)
script = median_ms(lambda: numpy_run(rule, width, 4096), 3)
written = median_ms(lambda: fill(width, 4096), runs + 1)
print(f"{ours:.1f} {script:.0f} {written:.1f}")
PY
}
render_ms() {  # render_ms RULE WIDTH GENERATIONS: brindle-render's whole process to PBM on /dev/null
  local start end
  start=$(date +%s%N)
  "$build/brindle-render" "$1" - --width "$2" --generations "$3" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

for rule in 30 110; do
  for width in 4096 65536; do
    read -r ours script written < <(measured "$rule" "$width" "$runs")
    render=$(for _ in $(seq "$runs"); do render_ms "$rule" "$width" 4096; done | median)
    echo "rule $rule, $width x 4096: brindle.run $ours ms, numpy script $script ms," \
      "brindle-render to PBM $render ms; numpy writing an array of that shape $written ms"
    report "  brindle.run against the numpy script:" "$(ratio "$ours" "$script")" 0.05
    report "  brindle.run against brindle-render:  " "$(ratio "$ours" "$render")" 1.25
    echo "  brindle.run against writing its array: $(ratio "$ours" "$written") (no target: the bound a byte a cell sets)"
  done
done
exit "$status"
