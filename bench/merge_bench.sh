#!/usr/bin/env bash
# Wall time of "Tek Dosya Oluştur" on the synthetic projects: for each size,
# draws the project, reads and divides it, writes every sketch (with sketch
# editing, as "Kroki Oluştur" does by default), then times `kroki merge`,
# which lays every sketch into one drawing and saves it after every sketch.
# Prints the sketches, the objects of the merged drawing, its size on disk,
# the merge's seconds and milliseconds per sketch; with two sizes or more,
# the ratio of each size's merge time to the first one's, beside the ratio
# of their sketch counts (a merge whose saves wrote the whole drawing every
# time would grow with the square of the sketches).
# Usage: bench/merge_bench.sh [BUILD_DIR] [SIZES]
#   BUILD_DIR  where kroki was built (default: build)
#   SIZES      e.g. "M L" (default: "M L")
# Set MERGE_BENCH_KEEP=DIR to build the projects in DIR and keep them (a
# second run then reuses their sketches and times the merge alone).
set -euo pipefail
build=${1:-build}
sizes=${2:-M L}
kroki="$(cd "$build" && pwd)/kroki"
if [[ -n ${MERGE_BENCH_KEEP:-} ]]; then
  work=$MERGE_BENCH_KEEP
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
printf '%-4s %8s %9s %9s %9s %12s %9s %9s\n' size sketches objects mbytes merge_s ms_per_sketch time_x sketch_x
first_s=
first_n=
for size in $sizes; do
  cd "$work"
  if [[ ! -f "$size/sketched" ]]; then
    rm -rf "$size" && mkdir -p "$size/templates" "$size/kroki"
    "$kroki" sample --size "$size" --seed 1 --db "$size/proje.kdb" "$size/proje.ncz" > /dev/null
    "$kroki" read "$size/proje.ncz" --db "$size/proje.kdb" > /dev/null
    "$kroki" divide "$size/proje.ncz" --db "$size/proje.kdb" --all > /dev/null
    "$kroki" template new "$size/templates/kroki_sablon.ncz" > /dev/null
    "$kroki" sketch "$size/proje.ncz" --db "$size/proje.kdb" --all --out "$size/kroki" > /dev/null 2>&1
    touch "$size/sketched"
  fi
  rm -rf "$size/kroki/temp" "$size/kroki/"*_TumKroki.ncz
  sketches=$(find "$size/kroki" -maxdepth 1 -name '*.ncz' | grep -c . || true)
  start=$(date +%s.%N)
  "$kroki" merge "$size/proje.kdb" --out "$size/kroki" > "$size/merge.log" 2>&1
  end=$(date +%s.%N)
  merged=$(ls "$size/kroki/"*_TumKroki.ncz)
  objects=$("$kroki" info "$merged" | sed -n 's/^Objects: \([0-9]*\).*/\1/p' | head -n 1)
  mbytes=$(awk -v b="$(stat -c %s "$merged")" 'BEGIN { printf "%.1f", b / 1048576 }')
  merge_s=$(seconds "$start" "$end")
  per=$(awk -v s="$merge_s" -v n="$sketches" 'BEGIN { printf "%.1f", (n > 0 ? s * 1000 / n : 0) }')
  time_x=-
  sketch_x=-
  if [[ -z $first_s ]]; then
    first_s=$merge_s
    first_n=$sketches
  else
    time_x=$(awk -v a="$first_s" -v b="$merge_s" 'BEGIN { printf "%.2f", (a > 0 ? b / a : 0) }')
    sketch_x=$(awk -v a="$first_n" -v b="$sketches" 'BEGIN { printf "%.2f", (a > 0 ? b / a : 0) }')
  fi
  printf '%-4s %8s %9s %9s %9s %12s %9s %9s\n' "$size" "$sketches" "$objects" "$mbytes" "$merge_s" "$per" "$time_x" \
    "$sketch_x"
done
