#!/usr/bin/python3
"""Independent check of a block division, with shapely.

Reads the dumps that division_test.cc writes into a folder:
  parcels.tsv  ADI, ADA, PARSEL, krkno (empty for none), kroki, WKT of the parcel
  sheets.tsv   name, key, WKT of each outline on PARSELKUME
  kume.tsv     adi, giscode of each parselkume row
and checks, for the divided blocks given:
  1. every parcel belongs to exactly one sheet (it is a head, krkno empty,
     or its krkno names a head of its block), and each group of a head has
     exactly one outline, named block/smallest parcel number;
  2. each outline covers the union of its parcels (tolerance: the integer
     grid of Koor_digit);
  3. the keys of a block are block_1 .. block_n;
  4. parselkume has one row per outline;
  5. no two sheets of a block that share a border have a load (sum of
     kroki) below MaxObje together;
  6. a parcel whose own load reaches MaxObje shares its sheet only with
     parcels enclosed by it (or with the parcel enclosing it).
Prints one line per failure and "OK" at the end when there is none; the
exit code is the number of failures (at most 100).
"""
import argparse
import collections
import sys

from shapely import wkt
from shapely.geometry import Polygon
from shapely.ops import unary_union


def read_tsv(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f if line.strip()]


def outer(geometry):
    """The area without its holes."""
    if geometry.geom_type == "Polygon":
        return Polygon(geometry.exterior)
    return unary_union([Polygon(p.exterior) for p in geometry.geoms])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--max-obje", type=int, required=True)
    parser.add_argument("--koor-digit", type=int, required=True)
    parser.add_argument("--blocks", required=True, help="comma-separated divided blocks")
    args = parser.parse_args()
    blocks = set(args.blocks.split(","))
    tolerance = 2.0 / args.koor_digit
    failures = []

    parcels = {}
    for name, block, number, krkno, kroki, text in read_tsv(args.folder + "/parcels.tsv"):
        if block in blocks:
            parcels[name] = dict(block=block, number=int(number), krkno=krkno or None, kroki=int(kroki),
                                 shape=wkt.loads(text))
    sheets = [(name, key, wkt.loads(text)) for name, key, text in read_tsv(args.folder + "/sheets.tsv")]
    kume = read_tsv(args.folder + "/kume.tsv")

    # 1. Membership.
    groups = collections.defaultdict(list)
    for name, p in parcels.items():
        head = name if p["krkno"] is None else p["krkno"]
        if head not in parcels or parcels[head]["krkno"] is not None or parcels[head]["block"] != p["block"]:
            failures.append(f"{name}: krkno {p['krkno']} is not a head of block {p['block']}")
            continue
        groups[head].append(name)
    by_name = collections.defaultdict(list)
    for name, key, shape in sheets:
        by_name[name].append((key, shape))
    sheet_of = {}
    for head, members in groups.items():
        block = parcels[head]["block"]
        expected = f"{block}/{min(parcels[m]['number'] for m in members)}"
        found = by_name.get(expected, [])
        if len(found) != 1:
            failures.append(f"group of {head} ({len(members)} parcels): {len(found)} outlines named {expected}")
            continue
        sheet_of[head] = found[0]

    # 2. Coverage.
    for head, (key, shape) in sheet_of.items():
        union = unary_union([outer(parcels[m]["shape"]) for m in groups[head]])
        uncovered = union.difference(shape.buffer(tolerance)).area
        if uncovered > 1e-6:
            failures.append(f"sheet {key}: {uncovered:.4f} m2 of its parcels outside its outline")

    # 3. Keys.
    for block in sorted(blocks):
        keys = sorted(k for _, k, _ in sheets if k.split("_")[0] == block)
        heads = [h for h in groups if parcels[h]["block"] == block]
        expected = sorted(f"{block}_{i}" for i in range(1, len(heads) + 1))
        if keys != expected:
            failures.append(f"block {block}: keys {keys} instead of {expected}")

    # 4. parselkume rows.
    if sorted((n, k) for n, k, _ in sheets) != sorted((r[0], r[1]) for r in kume):
        failures.append(f"parselkume has {len(kume)} rows for {len(sheets)} outlines, or they differ")

    # 5. No mergeable neighbours left.
    load = {h: sum(parcels[m]["kroki"] for m in ms) for h, ms in groups.items()}
    area = {h: unary_union([outer(parcels[m]["shape"]) for m in ms]) for h, ms in groups.items()}
    heads = sorted(groups)
    for i, a in enumerate(heads):
        for b in heads[i + 1:]:
            if parcels[a]["block"] != parcels[b]["block"] or load[a] + load[b] >= args.max_obje:
                continue
            if not area[a].envelope.intersects(area[b].envelope):
                continue
            border = area[a].boundary.intersection(area[b].boundary).length
            if border > 0.01:
                failures.append(f"sheets of {a} and {b} share {border:.2f} m with load {load[a] + load[b]}")

    # 6. Heavy parcels stand alone.
    for name, p in parcels.items():
        if p["kroki"] < args.max_obje:
            continue
        head = name if p["krkno"] is None else p["krkno"]
        mine = outer(p["shape"]).buffer(tolerance)
        for other in groups.get(head, []):
            if other == name:
                continue
            theirs = outer(parcels[other]["shape"]).buffer(tolerance)
            if not (mine.contains(parcels[other]["shape"]) or theirs.contains(p["shape"])):
                failures.append(f"{name} (load {p['kroki']}) shares its sheet with {other}")

    for line in failures[:100]:
        print(line)
    if not failures:
        print(f"OK {len(parcels)} parcels, {len(sheet_of)} sheets")
    return min(len(failures), 100)


if __name__ == "__main__":
    sys.exit(main())
