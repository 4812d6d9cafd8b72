#!/usr/bin/env bash
# Wall time of "Ada Böl" on the synthetic projects: for each size, draws
# the project, reads it ("kroki read"), then times "kroki divide --all"
# (which reads the drawing again first, as the tool window does in a new
# session) RUNS times on the same drawing, each run dividing what the run
# before saved, so that a cost that grows from run to run shows.
# Usage: bench/division_bench.sh [BUILD_DIR] [SIZES] [MAX_OBJE] [RUNS]
#   BUILD_DIR  where kroki was built (default: build)
#   SIZES      e.g. "S M L" (default)
#   MAX_OBJE   the profile's MaxObje for the run (default: the profile's own)
#   RUNS       divisions per size (default: 3)
set -euo pipefail
build=${1:-build}
sizes=${2:-S M L}
max_obje=${3:-}
runs=${4:-3}
kroki="$(cd "$build" && pwd)/kroki"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
header=$(printf '%-4s %8s %8s %8s' size parcels sheets read_s)
for ((run = 1; run <= runs; ++run)); do header+=$(printf ' %10s' "divide${run}_s"); done
echo "$header"
for size in $sizes; do
  cd "$work"
  "$kroki" sample --size "$size" --seed 1 --db "$size.kdb" "$size.ncz" > /dev/null
  [[ -n "$max_obje" ]] && "$kroki" settings set "$size.kdb" "MaxObje=$max_obje" > /dev/null
  start=$(date +%s.%N)
  parcels=$("$kroki" read "$size.ncz" --db "$size.kdb" | grep -o '[0-9]* parcels' | cut -d' ' -f1)
  read_end=$(date +%s.%N)
  times=""
  for ((run = 1; run <= runs; ++run)); do
    run_start=$(date +%s.%N)
    "$kroki" divide "$size.ncz" --db "$size.kdb" --all > "$size.$run.log" 2>&1
    run_end=$(date +%s.%N)
    times+=$(printf ' %10s' "$(seconds "$run_start" "$run_end")")
  done
  sheets=$("$kroki" sheets "$size.kdb" | grep -c . || true)
  printf '%-4s %8s %8s %8s%s\n' "$size" "$parcels" "$sheets" "$(seconds "$start" "$read_end")" "$times"
done
