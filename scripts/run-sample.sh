#!/usr/bin/env bash
# The main job on the bundled sample project: installs what the build
# needs, builds kroki, draws the sample project with its project database,
# reads the drawing into the database and renders it.
# Results go to out/sample/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target kroki
out=out/sample
mkdir -p "$out"
size=${KROKI_SAMPLE_SIZE:-S}
rm -f "$out/sample.ncz" "$out/proje.kdb"
./build/kroki sample --size "$size" --seed 1 --db "$out/proje.kdb" "$out/sample.ncz"
./build/kroki info "$out/sample.ncz"
# "Grafik oku": blocks, parcels, buildings and overlaps into the project database.
./build/kroki read "$out/sample.ncz" --db "$out/proje.kdb"
./build/kroki convert "$out/sample.ncz" "$out/sample.dxf"
./build/kroki convert "$out/sample.ncz" "$out/sample.pdf"
./build/kroki convert "$out/sample.ncz" "$out/sample.png"
echo "Sample project in $out: sample.ncz, proje.kdb, sample.dxf, sample.pdf, sample.png"
