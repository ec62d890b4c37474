#!/usr/bin/env bash
# Times brindle-catalogue as a whole process against catalogue_bound, which
# only encodes and writes the same 768 files from prepared pixels, each into
# a fresh folder, and prints the medians and their ratio (target: <= 1.5).
#   bench/catalogue/time_cli.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build-bench}
runs=${2:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/catalogue/catalogue_bound" --prepare "$work/prepared.bin"

microseconds() {  # the wall time of one run of "$@"
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
median() { sort -n | awk '{ a[NR] = $1 } END { printf "%.1f", a[int((NR + 1) / 2)] / 1000 }'; }

cli=() bound=()
for run in $(seq "$runs"); do
  cli+=("$(microseconds "$build/brindle-catalogue" "$work/cli-$run")")
  mkdir "$work/bound-$run"
  bound+=("$(microseconds "$build/bench/catalogue/catalogue_bound" "$work/prepared.bin" "$work/bound-$run")")
  cmp -s <(cd "$work/cli-$run" && cat $(ls)) <(cd "$work/bound-$run" && cat $(ls)) || { echo "outputs differ"; exit 1; }
  rm -rf "$work/cli-$run" "$work/bound-$run"
done
cli_ms=$(printf '%s\n' "${cli[@]}" | median)
bound_ms=$(printf '%s\n' "${bound[@]}" | median)
ratio=$(awk -v a="$cli_ms" -v b="$bound_ms" 'BEGIN { printf "%.2f", a / b }')
echo "brindle-catalogue: median ${cli_ms} ms over ${runs} runs"
echo "catalogue_bound:   median ${bound_ms} ms over ${runs} runs"
echo "ratio ${ratio} (target <= 1.5) $(awk -v r="$ratio" 'BEGIN { print (r <= 1.5 ? "met" : "MISSED") }')"
