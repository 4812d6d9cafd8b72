#!/usr/bin/env bash
# The main job on the bundled sample project: installs what the build
# needs, builds kroki, draws the sample project with its project database,
# reads the drawing into the database, divides every block into sheets,
# renders the drawing with the sheet outlines, lists the sheets and writes
# one measurement sketch per sheet ("Kroki Oluştur") from the default
# template, each also as an A3 PDF, draws a folio in the first sketch
# ("Folyo Aç"), makes the book of all sketches, lays them all into one
# drawing ("Tek Dosya Oluştur") with its PDF, then checks the drawing ("Kontrol") and
# writes the coordinate summary of one block. Results go to out/sample/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target kroki
out=out/sample
mkdir -p "$out"
size=${KROKI_SAMPLE_SIZE:-S}
rm -rf "$out/sample.ncz" "$out/sample.ncz.geri" "$out/proje.kdb" "$out/kroki" "$out/templates" "$out/raporlar"
./build/kroki sample --size "$size" --seed 1 --db "$out/proje.kdb" "$out/sample.ncz"
./build/kroki info "$out/sample.ncz"
# "Grafik oku": blocks, parcels, buildings and overlaps into the project database.
./build/kroki read "$out/sample.ncz" --db "$out/proje.kdb"
./build/kroki convert "$out/sample.ncz" "$out/sample.dxf"
./build/kroki convert "$out/sample.ncz" "$out/sample.pdf"
./build/kroki convert "$out/sample.ncz" "$out/sample.png"
# "Ada Böl": every block into sheets (the sample's profile allows 60
# drawing objects per sheet); the outlines go to PARSELKUME over the
# parcels, the list to parselkume.
./build/kroki divide "$out/sample.ncz" --db "$out/proje.kdb" --all > "$out/divide.log"
tail -n 2 "$out/divide.log"
./build/kroki convert "$out/sample.ncz" "$out/sheets.pdf"
./build/kroki sheets "$out/proje.kdb" > "$out/sheets.tsv"
echo "$(wc -l < "$out/sheets.tsv") sheets, listed in $out/sheets.tsv"
# "Kroki Oluştur": the profile's template (templates/kroki_sablon.ncz) and
# output folder (kroki/) lie beside the project database.
mkdir -p "$out/templates" "$out/kroki"
./build/kroki template new "$out/templates/kroki_sablon.ncz"
./build/kroki sketch "$out/sample.ncz" --db "$out/proje.kdb" --all --pdf > "$out/sketch.log"
tail -n 2 "$out/sketch.log"
# "Folyo Aç": in sketch 101_1 the small building of parcel 101/2 with its
# frontages is crowded; a folio draws it three times enlarged in the free
# space above block 107 (the S sample's sketch; other sizes place it
# elsewhere, so they get none).
if [[ "$size" == S ]]; then
  ./build/kroki folio "$out/kroki/101_1.ncz" --db "$out/proje.kdb" --circle 1088.7,1178.7,8 --at 1200.7,1115.8 \
    --ratio 3 --number 1 --pdf
fi
# The book: every sketch in sheet order, as one PDF.
./build/kroki sketches "$out/proje.kdb" --book "$out/kroki.pdf" | tail -n 1
# "Tek Dosya Oluştur": every sketch in one drawing, a row per block, and its PDF.
./build/kroki merge "$out/proje.kdb" --pdf > "$out/merge.log"
tail -n 1 "$out/merge.log"
# "Kontrol": block areas against their parcels, overlapping parcels, corners
# without a boundary point (circled on NOKTA_HATA) and doubled vertices;
# the lists go to the project database, the marks into sample.ncz.
./build/kroki check "$out/sample.ncz" --db "$out/proje.kdb" > "$out/check.log"
tail -n 2 "$out/check.log"
# "Koordine Özet": the coordinate summary of the first block, from the
# points that the points check recorded (templates/reports, installed
# beside the program in build/templates/reports).
mkdir -p "$out/raporlar"
./build/kroki report koordinat --db "$out/proje.kdb" --blocks 101 --pdf "$out/raporlar"
echo "Sample project in $out: sample.ncz, proje.kdb, sample.dxf, sample.pdf, sample.png, sheets.pdf, sheets.tsv, divide.log, kroki/ (sketches), kroki.pdf (all sketches), kroki/Örnek Mahallesi_TumKroki.ncz and .pdf (all sketches in one drawing), sketch.log, merge.log, check.log, raporlar/KOORDINE_OZET_101.PDF"
