#!/usr/bin/env bash
# Wall time of "Kroki Oluştur" on the synthetic projects: for each size,
# draws the project, reads and divides it, then times the sketch run over
# every sheet: once writing the sketch drawings only without sketch
# editing (--no-edit: no point names, frontages, labels or notes), once
# with it, and once also rendering each to an A3 PDF (--pdf), and prints
# sketches per second of each and the cost of editing per sketch.
# Where PyQGIS is installed (apt-get install python3-qgis qgis-providers),
# the same sheets are then rendered as a QGIS print-layout atlas of the
# project's DXF export, its layers copied into memory first
# (../shared/bench/qgis_atlas.py --memory), and its pages per second of the
# export are printed beside ours with the ratio.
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
printf '%-4s %8s %10s %10s %10s %10s %10s %10s %10s %8s\n' size sheets noedit_s edit_ms ncz_s ncz_per_s pdf_s \
  pdf_per_s qgis_per_s ratio
for size in $sizes; do
  cd "$work"
  rm -rf "$size" && mkdir -p "$size/templates" "$size/kroki" "$size/kroki_pdf" "$size/kroki_noedit"
  "$kroki" sample --size "$size" --seed 1 --db "$size/proje.kdb" "$size/proje.ncz" > /dev/null
  "$kroki" read "$size/proje.ncz" --db "$size/proje.kdb" > /dev/null
  "$kroki" divide "$size/proje.ncz" --db "$size/proje.kdb" --all > /dev/null
  "$kroki" template new "$size/templates/kroki_sablon.ncz" > /dev/null
  sheets=$("$kroki" sheets "$size/proje.kdb" | grep -c . || true)
  noedit_start=$(date +%s.%N)
  "$kroki" sketch "$size/proje.ncz" --db "$size/proje.kdb" --all --out "$size/kroki_noedit" --no-edit > /dev/null 2>&1
  start=$(date +%s.%N)
  "$kroki" sketch "$size/proje.ncz" --db "$size/proje.kdb" --all --out "$size/kroki" > /dev/null 2>&1
  ncz_end=$(date +%s.%N)
  "$kroki" sketch "$size/proje.ncz" --db "$size/proje.kdb" --all --out "$size/kroki_pdf" --pdf > /dev/null 2>&1
  pdf_end=$(date +%s.%N)
  noedit_s=$(seconds "$noedit_start" "$start")
  ncz_s=$(seconds "$start" "$ncz_end")
  edit_ms=$(awk -v a="$noedit_s" -v b="$ncz_s" -v n="$sheets" 'BEGIN { printf "%.1f", (n > 0 ? (b - a) * 1000 / n : 0) }')
  pdf_s=$(seconds "$ncz_end" "$pdf_end")
  qgis_rate=-
  ratio=-
  if [[ $qgis == yes ]]; then
    "$kroki" convert "$size/proje.ncz" "$size/proje.dxf" > /dev/null
    qgis_rate=$(QT_QPA_PLATFORM=offscreen /usr/bin/python3 "$atlas" "$size/proje.dxf" "$size/atlas.pdf" --memory 2> /dev/null |
      tail -n 1 | /usr/bin/python3 -c 'import json, sys; print("%.1f" % json.load(sys.stdin)["pages_per_s"])')
    ratio=$(awk -v a="$(rate "$sheets" "$pdf_s")" -v b="$qgis_rate" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  fi
  printf '%-4s %8s %10s %10s %10s %10s %10s %10s %10s %8s\n' "$size" "$sheets" "$noedit_s" "$edit_ms" "$ncz_s" \
    "$(rate "$sheets" "$ncz_s")" "$pdf_s" "$(rate "$sheets" "$pdf_s")" "$qgis_rate" "$ratio"
done
