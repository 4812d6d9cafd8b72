#!/usr/bin/env bash
# Wall and CPU time of "kroki import" of a GeoPackage of the synthetic L
# project, side by side with ogr2ogr converting the same file to a
# GeoPackage; once writing the drawing alone, once also creating the
# project database with the layer roles (its creation and the compaction on
# opening flush the disk many times, which shows in wall time only).
# The GeoPackage is made with our own export: the L sample is drawn, read
# and divided, then exported ("kroki export", in the zone EPSG:5256). Each
# timing is the best of RUNS runs.
# Usage: bench/import_bench.sh [BUILD_DIR] [SIZE] [RUNS]
#   BUILD_DIR  where kroki was built (default: build)
#   SIZE       S, M or L (default: L, about 10,000 parcels)
#   RUNS       runs of each timing (default: 3)
set -euo pipefail
build=${1:-build}
size=${2:-L}
runs=${3:-3}
kroki="$(cd "$build" && pwd)/kroki"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# best_of COMMAND...: the shortest wall time of RUNS runs and the CPU time
# (user + system) of that run, in seconds. Other work on the machine
# stretches wall times; CPU times show the cost of the work itself.
best_of() {
  local best="" cpu=""
  for ((run = 1; run <= runs; ++run)); do
    rm -rf out.ncz out.kdb out.gpkg
    /usr/bin/time -f "%e %U %S" -o time.txt "$@" > run.log 2>&1
    local wall used
    wall=$(awk '{ print $1 }' time.txt)
    used=$(awk '{ printf "%.2f", $2 + $3 }' time.txt)
    if [[ -z "$best" ]] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$wall
      cpu=$used
    fi
  done
  echo "$best $cpu"
}

"$kroki" sample --size "$size" --seed 1 --db project.kdb project.ncz > /dev/null
"$kroki" read project.ncz --db project.kdb > /dev/null
"$kroki" divide project.ncz --db project.kdb --all > /dev/null 2>&1
"$kroki" export project.ncz --db project.kdb --crs EPSG:5256 project.gpkg > export.log
parcels=$(grep -o '[0-9]* parcels' export.log | cut -d' ' -f1)

read -r ours ours_cpu < <(best_of "$kroki" import project.gpkg --out out.ncz)
named=$(grep -o 'Named from attributes: [0-9]*' run.log | grep -o '[0-9]*$' || true)
read -r with_db with_db_cpu < <(best_of "$kroki" import project.gpkg --out out.ncz --db out.kdb)
read -r ogr ogr_cpu < <(best_of ogr2ogr -f GPKG out.gpkg project.gpkg)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo "$size: $parcels parcels, $named named from attributes; best of $runs runs, seconds (wall, CPU)"
printf '%-28s %7s %7s %12s %12s\n' run wall cpu wall/ogr2ogr cpu/ogr2ogr
printf '%-28s %7s %7s %12s %12s\n' "ogr2ogr -f GPKG" "$ogr" "$ogr_cpu" 1.00 1.00
printf '%-28s %7s %7s %12s %12s\n' "kroki import" "$ours" "$ours_cpu" "$(ratio "$ours" "$ogr")" \
  "$(ratio "$ours_cpu" "$ogr_cpu")"
printf '%-28s %7s %7s %12s %12s\n' "kroki import --db (new db)" "$with_db" "$with_db_cpu" "$(ratio "$with_db" "$ogr")" \
  "$(ratio "$with_db_cpu" "$ogr_cpu")"
