"""Independent check of the single-file merge, with ezdxf.

Usage: merge_oracle.py MERGED.dxf SKETCH.dxf EAST NORTH [SKETCH.dxf EAST NORTH ...]

Every entity of every sketch must be in the merged drawing: the same type,
layer and text, with every coordinate moved by (EAST, NORTH) (DXF x is the
easting, y the northing). Entities are matched as a multiset, so a sketch
object merged twice or not at all is found. Prints "ok N" with the number
of sketch entities found, or one line per entity missing and exits 1.
"""
import sys
from collections import Counter

import ezdxf


def points(entity):
    kind = entity.dxftype()
    if kind == "LINE":
        return [entity.dxf.start, entity.dxf.end]
    if kind in ("CIRCLE", "ARC"):
        return [entity.dxf.center]
    if kind == "POINT":
        return [entity.dxf.location]
    if kind in ("TEXT", "INSERT"):
        found = [entity.dxf.insert]
        if kind == "TEXT" and entity.dxf.hasattr("align_point"):
            found.append(entity.dxf.align_point)
        return found
    if kind == "MTEXT":
        return [entity.dxf.insert]
    if kind == "LWPOLYLINE":
        return [(x, y, 0.0) for x, y in entity.get_points("xy")]
    if kind == "POLYLINE":
        return [v.dxf.location for v in entity.vertices]
    raise ValueError("entity kind not checked: " + kind)


def signature(entity, east, north):
    text = entity.dxf.text if entity.dxftype() == "TEXT" else ""
    height = round(entity.dxf.height, 6) if entity.dxftype() == "TEXT" else 0.0
    moved = tuple((round(p[0] + east, 4), round(p[1] + north, 4)) for p in points(entity))
    return (entity.dxftype(), entity.dxf.layer, text, height, moved)


def main(argv):
    merged = Counter(signature(e, 0.0, 0.0) for e in ezdxf.readfile(argv[1]).modelspace())
    wanted = Counter()
    for k in range(2, len(argv), 3):
        east, north = float(argv[k + 1]), float(argv[k + 2])
        for entity in ezdxf.readfile(argv[k]).modelspace():
            wanted[signature(entity, east, north)] += 1
    missing = wanted - merged
    for entry, count in missing.items():
        print("missing", count, entry)
    if missing:
        return 1
    print("ok", sum(wanted.values()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
