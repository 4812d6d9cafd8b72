"""Checks what "kroki check" listed against shapely, from the DXF export.

Usage: check_oracle.py DRAWING.dxf OURS.tsv PARCEL_LAYER BLOCK_LAYER POINT_LAYER

OURS.tsv holds one line per row of the lists:
  overlap <TAB> parcel 1 <TAB> parcel 2 <TAB> area (m², 3 decimals)
  nopoint <TAB> area name <TAB> vertex index
  doubled <TAB> area name <TAB> vertex index

Computed here independently:
  - overlapping parcels: every pair of parcels whose intersection has
    pieces (polygons, holes cut) of an area above 0; a parcel is the union
    of its outer rings, each cut by the holes that do not cover it;
  - corners without a point: vertices of the first outer ring of every
    parcel and block (a last vertex repeating the first is that corner
    again) with no point of the point layer whose distance, rounded to
    three decimals (halves to even), is below 0.01;
  - doubled vertices: a vertex equal (within 1e-6) to the one before it.
In the DXF, x is the easting (our Y) and y the northing (our X).
Prints the differences and exits 1 when there are any.
"""
import math
import sys
from collections import Counter, defaultdict

import ezdxf
from shapely.geometry import Polygon
from shapely.ops import unary_union

APP = "KROKI"


def kroki_data(entity):
    if not entity.has_xdata(APP):
        return {}
    data = {}
    for code, value in entity.get_xdata(APP):
        if code == 1000 and "=" in value:
            key, _, val = value.partition("=")
            data[key] = val
    return data


def read(path, area_layers, point_layer):
    """Areas by layer as (name, outer rings, holes) in drawing order, and
    the points of the point layer as (X, Y)."""
    doc = ezdxf.readfile(path)
    areas = defaultdict(list)
    groups = {}
    points = []
    for e in doc.modelspace():
        layer = e.dxf.layer
        if e.dxftype() == "POINT" and layer == point_layer:
            x, y = e.dxf.location[0], e.dxf.location[1]
            points.append((y, x))
        elif e.dxftype() == "LWPOLYLINE" and layer in area_layers:
            ring = [(p[1], p[0]) for p in e.get_points("xy")]
            data = kroki_data(e)
            group = data.get("GROUP")
            if group and (layer, group) in groups:
                entry = groups[(layer, group)]
                (entry[2] if data.get("RING") == "hole" else entry[1]).append(ring)
                continue
            entry = [data.get("NAME", ""), [ring], []]
            if group:
                groups[(layer, group)] = entry
            areas[layer].append(entry)
    return areas, points


def boxes_meet(a, b):
    return a[0] <= b[2] and b[0] <= a[2] and a[1] <= b[3] and b[1] <= a[3]


def whole_area(outer, holes):
    holes = [Polygon(h) for h in holes]
    parts = []
    for ring in outer:
        part = Polygon(ring)
        for hole in holes:
            if not hole.covers(part):
                part = part.difference(hole)
        parts.append(part)
    return unary_union(parts)


def same(a, b):
    return abs(a[0] - b[0]) <= 1e-6 and abs(a[1] - b[1]) <= 1e-6


def corners(ring):
    if len(ring) > 3 and same(ring[-1], ring[0]):
        return ring[:-1]
    return ring


def on_corner(distance):
    return round(distance, 3) < 0.01


def main():
    dxf, ours, parcel_layer, block_layer, point_layer = sys.argv[1:6]
    areas, points = read(dxf, {parcel_layer, block_layer}, point_layer)

    expected = Counter()
    parcels = [(name, whole_area(outer, holes)) for name, outer, holes in areas[parcel_layer]]
    for i, (name_a, a) in enumerate(parcels):
        for name_b, b in parcels[i + 1:]:
            if not boxes_meet(a.bounds, b.bounds):
                continue
            common = a.intersection(b)
            parts = getattr(common, "geoms", [common])
            for part in parts:
                if part.geom_type != "Polygon" or part.is_empty:
                    continue
                area = part.area
                if area > 0:
                    expected[("overlap", frozenset((name_a, name_b)), "%.3f" % area)] += 1

    # Points by the metre cell they lie in.
    cells = defaultdict(list)
    for point in points:
        cells[(math.floor(point[0]), math.floor(point[1]))].append(point)
    for layer in (parcel_layer, block_layer):
        for name, outer, _ in areas[layer]:
            ring = corners(outer[0])
            for i, corner in enumerate(ring):
                if i > 0 and same(corner, ring[i - 1]):
                    expected[("doubled", name, str(i))] += 1
                cx, cy = math.floor(corner[0]), math.floor(corner[1])
                near = [p for dx in (-1, 0, 1) for dy in (-1, 0, 1) for p in cells[(cx + dx, cy + dy)]]
                if not any(on_corner(math.dist(corner, p)) for p in near):
                    expected[("nopoint", name, str(i))] += 1

    found = Counter()
    for line in open(ours, encoding="utf-8"):
        fields = line.rstrip("\n").split("\t")
        if fields[0] == "overlap":
            found[("overlap", frozenset((fields[1], fields[2])), "%.3f" % float(fields[3]))] += 1
        else:
            found[(fields[0], fields[1], fields[2])] += 1

    kinds = Counter(key[0] for key in expected.elements())
    print("expected:", dict(kinds))
    missing = expected - found
    extra = found - expected
    for key in sorted(missing, key=str):
        print("not listed:", key)
    for key in sorted(extra, key=str):
        print("listed but not expected:", key)
    sys.exit(1 if missing or extra else 0)


if __name__ == "__main__":
    main()
