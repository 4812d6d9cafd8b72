#!/usr/bin/python3
"""Independent look at the sheets of a drawing after the hand tools, with
shapely, reading the .ncz file itself (an SQLite database whose objects
table holds the geometry blob: int32 outer and hole ring counts, then per
ring int32 flags and vertex count and x, y, z doubles).

  points DRAWING LAYER
      one line per area on the layer: name, key, and "X,Y" of a point
      inside it (for --pick), tab-separated, in drawing order.
  vertices DRAWING KEY
      "X,Y" of each vertex of the outline on PARSELKUME keyed KEY, one per
      line, in outline order.
  check DRAWING --blocks B[,B...] --parcel-layer L --koor-digit K [--renumbered]
      for each block: every parcel of the block (area on L named B/...)
      lies in exactly one sheet outline of the block (outline on
      PARSELKUME keyed B_...; "in" = more than half of the parcel's area);
      no two outlines of the block overlap (common area over 0.01 m2 once
      each is shrunk by two units of the integer grid of --koor-digit, the
      rounding of shared sides);
      with --renumbered, the keys are B_1 .. B_n and every outline is
      named B/ + its smallest parcel number.
      Prints one line per failure and "OK" when there is none; the exit
      code is the number of failures (at most 100).
"""
import argparse
import sqlite3
import struct
import sys

from shapely.geometry import Polygon


def areas(path, layer_name):
    db = sqlite3.connect(path)
    row = db.execute("SELECT idx FROM layers WHERE name = ?", (layer_name,)).fetchone()
    if row is None:
        return []
    result = []
    for name, key, blob in db.execute(
            "SELECT name, giskey, geometry FROM objects WHERE layer = ? AND type = 7 ORDER BY idx", (row[0],)):
        if not blob:
            continue
        outer, holes = struct.unpack_from("<ii", blob, 0)
        offset = 8
        rings = []
        for _ in range(outer + holes):
            _flags, count = struct.unpack_from("<ii", blob, offset)
            offset += 8
            rings.append([struct.unpack_from("<ddd", blob, offset + 24 * i)[:2] for i in range(count)])
            offset += 24 * count
        if outer == 0 or len(rings[0]) < 3:
            continue
        shape = Polygon(rings[0], rings[outer:]).buffer(0)
        result.append((name or "", key or "", shape))
    return result


def points(args):
    for name, key, shape in areas(args.drawing, args.layer):
        p = shape.representative_point()
        print(f"{name}\t{key}\t{p.x!r},{p.y!r}")
    return 0


def vertices(args):
    db = sqlite3.connect(args.drawing)
    layer = db.execute("SELECT idx FROM layers WHERE name = 'PARSELKUME'").fetchone()[0]
    blob = db.execute("SELECT geometry FROM objects WHERE layer = ? AND giskey = ? AND type = 7",
                      (layer, args.key)).fetchone()[0]
    _flags, count = struct.unpack_from("<ii", blob, 8)
    for i in range(count):
        x, y, _z = struct.unpack_from("<ddd", blob, 16 + 24 * i)
        print(f"{x!r},{y!r}")
    return 0


def check(args):
    failures = []
    band = 2.0 / args.koor_digit
    sheets = areas(args.drawing, "PARSELKUME")
    parcels = areas(args.drawing, args.parcel_layer)
    for block in args.blocks.split(","):
        own = [(n, k, s) for n, k, s in sheets if k.split("_")[0] == block]
        mine = [(n, s) for n, _k, s in parcels if n.split("/")[0] == block]
        for name, parcel in mine:
            holders = [k for _n, k, s in own if s.intersection(parcel).area > parcel.area / 2]
            if len(holders) != 1:
                failures.append(f"{name}: in {len(holders)} sheets of block {block} ({', '.join(holders)})")
        for i in range(len(own)):
            for j in range(i + 1, len(own)):
                common = own[i][2].buffer(-band).intersection(own[j][2].buffer(-band)).area
                if common > 0.01:
                    failures.append(f"{own[i][1]} and {own[j][1]} overlap by {common:.3f} m2")
        if args.renumbered:
            keys = sorted(k for _n, k, _s in own)
            expected = sorted(f"{block}_{i}" for i in range(1, len(own) + 1))
            if keys != expected:
                failures.append(f"block {block}: keys {keys}, expected {expected}")
            for name, key, shape in own:
                numbers = [int(n.split("/")[1]) for n, p in mine if shape.intersection(p).area > p.area / 2]
                if numbers and name != f"{block}/{min(numbers)}":
                    failures.append(f"{key}: named {name}, expected {block}/{min(numbers)}")
    for line in failures[:100]:
        print(line)
    if not failures:
        print("OK")
    return min(len(failures), 100)


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    p = commands.add_parser("points")
    p.add_argument("drawing")
    p.add_argument("layer")
    v = commands.add_parser("vertices")
    v.add_argument("drawing")
    v.add_argument("key")
    c = commands.add_parser("check")
    c.add_argument("drawing")
    c.add_argument("--blocks", required=True)
    c.add_argument("--parcel-layer", required=True)
    c.add_argument("--koor-digit", type=int, required=True)
    c.add_argument("--renumbered", action="store_true")
    args = parser.parse_args()
    return {"points": points, "vertices": vertices, "check": check}[args.command](args)


if __name__ == "__main__":
    sys.exit(main())
