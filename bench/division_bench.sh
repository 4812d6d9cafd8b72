#!/usr/bin/env bash
# Wall time of "Ada Böl" on the synthetic projects: for each size, draws
# the project, reads it ("kroki read"), then times "kroki divide --all"
# (which reads the drawing again first, as the tool window does in a new
# session). Usage: bench/division_bench.sh [BUILD_DIR] [SIZES] [MAX_OBJE]
#   BUILD_DIR  where kroki was built (default: build)
#   SIZES      e.g. "S M L" (default)
#   MAX_OBJE   the profile's MaxObje for the run (default: the profile's own)
set -euo pipefail
build=${1:-build}
sizes=${2:-S M L}
max_obje=${3:-}
kroki="$(cd "$build" && pwd)/kroki"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-4s %8s %8s %8s %10s\n' size parcels sheets read_s divide_s
for size in $sizes; do
  cd "$work"
  "$kroki" sample --size "$size" --seed 1 --db "$size.kdb" "$size.ncz" > /dev/null
  [[ -n "$max_obje" ]] && "$kroki" settings set "$size.kdb" "MaxObje=$max_obje" > /dev/null
  start=$(date +%s.%N)
  parcels=$("$kroki" read "$size.ncz" --db "$size.kdb" | grep -o '[0-9]* parcels' | cut -d' ' -f1)
  read_end=$(date +%s.%N)
  "$kroki" divide "$size.ncz" --db "$size.kdb" --all > "$size.log" 2>&1
  end=$(date +%s.%N)
  sheets=$("$kroki" sheets "$size.kdb" | grep -c . || true)
  printf '%-4s %8s %8s %8.2f %10.2f\n' "$size" "$parcels" "$sheets" \
    "$(awk -v a="$start" -v b="$read_end" 'BEGIN { print b - a }')" \
    "$(awk -v a="$read_end" -v b="$end" 'BEGIN { print b - a }')"
done
