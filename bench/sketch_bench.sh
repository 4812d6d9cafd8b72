#!/usr/bin/env bash
# Wall time of "Kroki Oluştur" on the synthetic projects: for each size,
# draws the project, reads and divides it, then times the sketch run over
# every sheet: once writing the sketch drawings only, once also rendering
# each to an A3 PDF (--pdf), and prints sketches per second of each.
# Usage: bench/sketch_bench.sh [BUILD_DIR] [SIZES]
#   BUILD_DIR  where kroki was built (default: build)
#   SIZES      e.g. "S M L" (default: "S M")
set -euo pipefail
build=${1:-build}
sizes=${2:-S M}
kroki="$(cd "$build" && pwd)/kroki"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
rate() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.1f", (s > 0 ? n / s : 0) }'; }
printf '%-4s %8s %10s %10s %10s %10s\n' size sheets ncz_s ncz_per_s pdf_s pdf_per_s
for size in $sizes; do
  cd "$work"
  rm -rf "$size" && mkdir -p "$size/templates" "$size/kroki" "$size/kroki_pdf"
  "$kroki" sample --size "$size" --seed 1 --db "$size/proje.kdb" "$size/proje.ncz" > /dev/null
  "$kroki" read "$size/proje.ncz" --db "$size/proje.kdb" > /dev/null
  "$kroki" divide "$size/proje.ncz" --db "$size/proje.kdb" --all > /dev/null
  "$kroki" template new "$size/templates/kroki_sablon.ncz" > /dev/null
  sheets=$("$kroki" sheets "$size/proje.kdb" | grep -c . || true)
  start=$(date +%s.%N)
  "$kroki" sketch "$size/proje.ncz" --db "$size/proje.kdb" --all --out "$size/kroki" > /dev/null 2>&1
  ncz_end=$(date +%s.%N)
  "$kroki" sketch "$size/proje.ncz" --db "$size/proje.kdb" --all --out "$size/kroki_pdf" --pdf > /dev/null 2>&1
  pdf_end=$(date +%s.%N)
  ncz_s=$(seconds "$start" "$ncz_end")
  pdf_s=$(seconds "$ncz_end" "$pdf_end")
  printf '%-4s %8s %10s %10s %10s %10s\n' "$size" "$sheets" "$ncz_s" "$(rate "$sheets" "$ncz_s")" "$pdf_s" \
    "$(rate "$sheets" "$pdf_s")"
done
