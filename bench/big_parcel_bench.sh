#!/usr/bin/env bash
# Wall time of "Grafik oku" (kroki read) and "Kontrol" (kroki check) on a
# drawing with one parcel of very many vertices: the S sample with one of
# its parcels drawn anew as a digitised curve, every side cut into many
# short pieces whose every other vertex lies 1 mm inside the side (the
# corners stay where they were). Their cost must grow with the vertex count
# about linearly, not with its square; the goal for 1,000,000 vertices is
# under 5 s each. Prints the seconds of each run and the rows found.
# Usage: bench/big_parcel_bench.sh [BUILD_DIR] [VERTICES...]
#   BUILD_DIR  where kroki was built (default: build)
#   VERTICES   vertex counts of the parcel (default: 1000000)
set -euo pipefail
build=${1:-build}
shift || true
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(1000000)
kroki="$(cd "$build" && pwd)/kroki"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# densify DRAWING VERTICES: redraws the first parcel of the layer PARSEL
# with that many vertices (the .ncz geometry blob: int32 outer and hole
# counts, then per ring int32 flags and vertex count and x, y, z doubles).
densify() {
  /usr/bin/python3 - "$1" "$2" <<'EOF'
import math, sqlite3, struct, sys

path, total = sys.argv[1], int(sys.argv[2])
db = sqlite3.connect(path)
layer = db.execute("SELECT idx FROM layers WHERE name = 'PARSEL'").fetchone()[0]
idx, blob = db.execute("SELECT idx, geometry FROM objects WHERE layer = ? AND type = 7 ORDER BY idx LIMIT 1",
                       (layer,)).fetchone()
outer, holes = struct.unpack_from("<ii", blob, 0)
flags, count = struct.unpack_from("<ii", blob, 8)
ring = [struct.unpack_from("<ddd", blob, 16 + 24 * i) for i in range(count)]
if len(ring) > 3 and ring[-1][:2] == ring[0][:2]:
    ring.pop()
cx = sum(p[0] for p in ring) / len(ring)
cy = sum(p[1] for p in ring) / len(ring)
sides = [math.dist(ring[i][:2], ring[(i + 1) % len(ring)][:2]) for i in range(len(ring))]
perimeter = sum(sides)
vertices = []
for i, a in enumerate(ring):
    b = ring[(i + 1) % len(ring)]
    pieces = max(1, round((total - len(ring)) * sides[i] / perimeter) + 1)
    for k in range(pieces):
        t = k / pieces
        x, y = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
        if k % 2:
            d = math.hypot(cx - x, cy - y)
            x, y = x + (cx - x) / d * 0.001, y + (cy - y) / d * 0.001
        vertices.append((x, y, 0.0))
out = bytearray(struct.pack("<iiii", 1, 0, 1, len(vertices)))
for v in vertices:
    out += struct.pack("<ddd", *v)
db.execute("UPDATE objects SET geometry = ? WHERE idx = ?", (bytes(out), idx))
db.commit()
print(len(vertices))
EOF
}

printf '%10s %8s %8s  %s\n' vertices read_s check_s check
for count in "${counts[@]}"; do
  rm -rf project && mkdir project
  "$kroki" sample --size S --seed 1 --db project/proje.kdb project/proje.ncz > /dev/null
  vertices=$(densify project/proje.ncz "$count")
  start=$(date +%s.%N)
  "$kroki" read project/proje.ncz --db project/proje.kdb > project/read.log 2>&1
  read_end=$(date +%s.%N)
  "$kroki" check project/proje.ncz --db project/proje.kdb > project/check.log 2>&1
  end=$(date +%s.%N)
  printf '%10s %8s %8s  %s\n' "$vertices" "$(seconds "$start" "$read_end")" "$(seconds "$read_end" "$end")" \
    "$(grep 'area-check blocks' project/check.log)"
done
