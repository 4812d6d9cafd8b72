"""Checks the figures of a drawing read against shapely.

Usage: read_oracle.py DRAWING.dxf OURS.tsv

OURS.tsv holds one line per parcel (name, area, box area, box extent
along X, along Y, shortest and longest edge, vertex count) and one line
per building overlap ("overlap", building, other area, rounded area).
In the DXF, x is the easting (our Y) and y the northing (our X).
"""
import math
import sys
from collections import defaultdict

import ezdxf
from shapely.geometry import Polygon

PARCEL_LAYER = "PARSEL"
BUILDING_LAYERS = {"YAPI_TESCILLI", "YAPI_TESCILSIZ", "YAPI_YIKIK"}
OVERLAP_LAYERS = {"YOL", PARCEL_LAYER}


def kroki_data(entity):
    if not entity.has_xdata("KROKI"):
        return {}
    data = {}
    for code, value in entity.get_xdata("KROKI"):
        if code == 1000 and "=" in value:
            key, _, val = value.partition("=")
            data[key] = val
    return data


def read_areas(path):
    """Areas by layer: name -> (rings of the outer boundary, holes)."""
    doc = ezdxf.readfile(path)
    groups = {}
    areas = defaultdict(dict)
    for e in doc.modelspace().query("LWPOLYLINE"):
        points = [(p[1], p[0]) for p in e.get_points("xy")]  # (X, Y) as the host holds them
        data = kroki_data(e)
        group = data.get("GROUP")
        if group and data.get("RING") == "hole":
            groups[(e.dxf.layer, group)][1].append(points)
            continue
        entry = [[points], []]
        if group:
            groups[(e.dxf.layer, group)] = entry
        areas[e.dxf.layer][data.get("NAME", "")] = entry
    return areas


def main():
    dxf, ours = sys.argv[1], sys.argv[2]
    areas = read_areas(dxf)
    failures = []
    expected_overlaps = set()
    parcels = areas[PARCEL_LAYER]
    seen = 0
    for line in open(ours, encoding="utf-8"):
        fields = line.rstrip("\n").split("\t")
        if fields[0] == "overlap":
            continue
        seen += 1
        name = fields[0]
        area, bbox, along_x, along_y, shortest, longest, vertices = map(float, fields[1:])
        outer, holes = parcels[name]
        ring = outer[0]
        polygon = Polygon(ring, holes)
        xs = [p[0] for p in ring]
        ys = [p[1] for p in ring]
        edges = [math.dist(ring[i - 1], ring[i]) for i in range(1, len(ring))]
        checks = {
            "area": (area, polygon.area),
            "box area": (bbox, (max(xs) - min(xs)) * (max(ys) - min(ys))),
            "box along X": (along_x, max(xs) - min(xs)),
            "box along Y": (along_y, max(ys) - min(ys)),
            "shortest edge": (shortest, min(edges)),
            "longest edge": (longest, max(edges)),
            "vertices": (vertices, len(ring)),
        }
        for what, (got, want) in checks.items():
            if abs(got - want) > 1e-6:
                failures.append(f"{name}: {what} {got} != {want}")
    if seen != len(parcels):
        failures.append(f"{seen} parcels read, {len(parcels)} in the drawing")

    others = [(name, Polygon(entry[0][0])) for layer in OVERLAP_LAYERS for name, entry in areas[layer].items()]
    for layer in BUILDING_LAYERS:
        for name, entry in areas[layer].items():
            building = Polygon(entry[0][0])
            parts = name.split("/")
            own = parts[0] + "/" + parts[1]
            for other_name, other in others:
                if other_name == own or not building.intersects(other):
                    continue
                common = building.intersection(other)
                pieces = getattr(common, "geoms", [common])
                for piece in pieces:
                    rounded = round(piece.area, 2) if piece.geom_type == "Polygon" else 0
                    if rounded > 0:
                        expected_overlaps.add((name, other_name, rounded))
    ours_overlaps = set()
    for line in open(ours, encoding="utf-8"):
        fields = line.rstrip("\n").split("\t")
        if fields[0] == "overlap":
            ours_overlaps.add((fields[1], fields[2], round(float(fields[3]), 2)))
    if ours_overlaps != expected_overlaps:
        failures.append(f"overlaps differ: ours only {sorted(ours_overlaps - expected_overlaps)}, "
                        f"shapely only {sorted(expected_overlaps - ours_overlaps)}")
    if not expected_overlaps:
        failures.append("the sample has no building overlaps to compare")
    for f in failures[:20]:
        print(f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
