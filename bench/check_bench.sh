#!/usr/bin/env bash
# Wall time of "Kontrol" (kroki check) on the synthetic projects: for each
# size, draws the project with its database, reads it once, then times the
# check with the points check on (which reads the drawing again, records
# every corner's points and circles the corners without one) and once more
# with it off; prints seconds of both, the rows found, and the ratio of the
# largest size's time to the smallest's.
# Usage: bench/check_bench.sh [BUILD_DIR] [SIZES]
#   BUILD_DIR  where kroki was built (default: build)
#   SIZES      e.g. "S M L" (default: "M L")
set -euo pipefail
build=${1:-build}
sizes=${2:-M L}
kroki="$(cd "$build" && pwd)/kroki"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
printf '%-4s %8s %10s %10s %10s %10s\n' size parcels points_s nopoints_s problems overlaps
first=
last=
for size in $sizes; do
  cd "$work"
  rm -rf "$size" && mkdir -p "$size"
  "$kroki" sample --size "$size" --seed 1 --db "$size/proje.kdb" "$size/proje.ncz" > /dev/null
  parcels=$("$kroki" read "$size/proje.ncz" --db "$size/proje.kdb" | awk '/ parcels, / { print $3 }')
  start=$(date +%s.%N)
  "$kroki" check "$size/proje.ncz" --db "$size/proje.kdb" > "$size/check.log" 2>&1
  points_end=$(date +%s.%N)
  "$kroki" check "$size/proje.ncz" --db "$size/proje.kdb" --no-points > /dev/null 2>&1
  end=$(date +%s.%N)
  counts=$(grep 'area-check blocks' "$size/check.log")
  problems=$(awk '{ print $7 }' <<< "$counts")
  overlaps=$(awk '{ print $4 }' <<< "$counts")
  points_s=$(seconds "$start" "$points_end")
  printf '%-4s %8s %10s %10s %10s %10s\n' "$size" "$parcels" "$points_s" "$(seconds "$points_end" "$end")" \
    "$problems" "$overlaps"
  first=${first:-$points_s}
  last=$points_s
done
awk -v a="$first" -v b="$last" -v s="$sizes" 'BEGIN { printf "%s: last/first = %.2f\n", s, (a > 0 ? b / a : 0) }'
