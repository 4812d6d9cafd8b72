#!/usr/bin/env bash
# Wall time of "Kroki Oluştur" on the synthetic projects: for each size,
# draws the project, reads and divides it, then times the sketch run over
# every sheet: once writing the sketch drawings only without sketch
# editing (--no-edit: no point names, frontages, labels or notes) on one
# thread, then with editing on one thread (--jobs 1) and on two workers
# (--jobs 2), then the same also rendering each sketch to an A3 PDF
# (--pdf); prints the seconds of each, how many times as fast two workers
# are, the cost of editing per sketch and the PDF pages per second of the
# two workers.
# Where PyQGIS is installed (apt-get install python3-qgis qgis-providers),
# the same sheets are then rendered as a QGIS print-layout atlas of the
# project's DXF export, its layers copied into memory first
# (../shared/bench/qgis_atlas.py --memory), and its pages per second of the
# export are printed beside ours with the ratio.
# Last, for the sizes given, the whole chain as a surveyor runs it on a
# fresh project: read, divide, sketch with --pdf --book (every core),
# check; its seconds are printed as chain_s.
# Usage: bench/sketch_bench.sh [BUILD_DIR] [SIZES]
#   BUILD_DIR  where kroki was built (default: build)
#   SIZES      e.g. "S M L" (default: "S M")
set -euo pipefail
build=${1:-build}
sizes=${2:-S M}
kroki="$(cd "$build" && pwd)/kroki"
atlas=${QGIS_ATLAS:-"$(cd "$(dirname "$0")/.." && pwd)/../shared/bench/qgis_atlas.py"}
qgis=no
if [[ -f "$atlas" ]] && /usr/bin/python3 -c 'import qgis.core' 2> /dev/null; then qgis=yes; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
rate() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.1f", (s > 0 ? n / s : 0) }'; }
times() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
# Seconds of one sketch run of the project of size $1 into folder $2 with
# the further options given.
sketch() {
  local size=$1 out=$2
  shift 2
  rm -rf "$size/$out" && mkdir -p "$size/$out"
  sync
  local start end
  start=$(date +%s.%N)
  "$kroki" sketch "$size/proje.ncz" --db "$size/proje.kdb" --all --out "$size/$out" "$@" > /dev/null 2>&1
  end=$(date +%s.%N)
  seconds "$start" "$end"
}
printf '%-4s %7s %9s %8s %7s %7s %6s %7s %7s %6s %10s %10s %7s %8s\n' size sheets noedit_s edit_ms ncz1_s \
  ncz2_s ncz_x pdf1_s pdf2_s pdf_x pdf_per_s qgis_per_s qgis_x chain_s
for size in $sizes; do
  cd "$work"
  rm -rf "$size" && mkdir -p "$size/templates"
  "$kroki" sample --size "$size" --seed 1 --db "$size/proje.kdb" "$size/proje.ncz" > /dev/null
  "$kroki" read "$size/proje.ncz" --db "$size/proje.kdb" > /dev/null
  "$kroki" divide "$size/proje.ncz" --db "$size/proje.kdb" --all > /dev/null
  "$kroki" template new "$size/templates/kroki_sablon.ncz" > /dev/null
  sheets=$("$kroki" sheets "$size/proje.kdb" | grep -c . || true)
  # The first run also makes the boundary lines every later run finds.
  noedit_s=$(sketch "$size" kroki_noedit --no-edit --jobs 1)
  ncz1_s=$(sketch "$size" kroki1 --jobs 1)
  ncz2_s=$(sketch "$size" kroki2 --jobs 2)
  pdf1_s=$(sketch "$size" kroki_pdf1 --jobs 1 --pdf)
  pdf2_s=$(sketch "$size" kroki_pdf2 --jobs 2 --pdf)
  edit_ms=$(awk -v a="$noedit_s" -v b="$ncz1_s" -v n="$sheets" 'BEGIN { printf "%.1f", (n > 0 ? (b - a) * 1000 / n : 0) }')
  pdf_rate=$(rate "$sheets" "$pdf2_s")
  qgis_rate=-
  ratio=-
  if [[ $qgis == yes ]]; then
    "$kroki" convert "$size/proje.ncz" "$size/proje.dxf" > /dev/null
    qgis_rate=$(QT_QPA_PLATFORM=offscreen /usr/bin/python3 "$atlas" "$size/proje.dxf" "$size/atlas.pdf" --memory 2> /dev/null |
      tail -n 1 | /usr/bin/python3 -c 'import json, sys; print("%.1f" % json.load(sys.stdin)["pages_per_s"])')
    ratio=$(times "$pdf_rate" "$qgis_rate")
  fi
  # The whole chain on a fresh copy of the drawn project.
  rm -rf "chain_$size" && mkdir -p "chain_$size/templates" "chain_$size/kroki"
  "$kroki" sample --size "$size" --seed 1 --db "chain_$size/proje.kdb" "chain_$size/proje.ncz" > /dev/null
  cp "$size/templates/kroki_sablon.ncz" "chain_$size/templates/"
  sync
  chain_start=$(date +%s.%N)
  "$kroki" read "chain_$size/proje.ncz" --db "chain_$size/proje.kdb" > /dev/null
  "$kroki" divide "chain_$size/proje.ncz" --db "chain_$size/proje.kdb" --all > /dev/null
  "$kroki" sketch "chain_$size/proje.ncz" --db "chain_$size/proje.kdb" --all --out "chain_$size/kroki" --pdf \
    --book "chain_$size/kroki/KROKI_KITABI.pdf" > /dev/null 2>&1
  "$kroki" check "chain_$size/proje.ncz" --db "chain_$size/proje.kdb" > /dev/null 2>&1
  chain_end=$(date +%s.%N)
  printf '%-4s %7s %9s %8s %7s %7s %6s %7s %7s %6s %10s %10s %7s %8s\n' "$size" "$sheets" "$noedit_s" "$edit_ms" \
    "$ncz1_s" "$ncz2_s" "$(times "$ncz1_s" "$ncz2_s")" "$pdf1_s" "$pdf2_s" "$(times "$pdf1_s" "$pdf2_s")" \
    "$pdf_rate" "$qgis_rate" "$ratio" "$(seconds "$chain_start" "$chain_end")"
done
