#!/usr/bin/python3
"""Independent check of a synthetic cadastral project, with shapely.

Reads tab-separated lines "KIND<TAB>name<TAB>WKT" (x = easting, y =
northing) with KIND one of BLOCK, PARCEL, BUILDING, POINT, PARCELNO (name =
the text, WKT = its anchor) and ROAD, and checks that:
  - every parcel and building is a valid polygon;
  - the parcels of a block do not overlap, and their outer rings fill the
    block exactly; what the parcels leave open inside are the courtyards;
  - neighbouring parcels, and parcels and their block, share their corners
    (a corner of one lying on another's boundary is a vertex of it too);
  - every parcel has a parcel-number text anchored inside it;
  - boundary points sit on parcel corners and are named like "101001",
    "0101005", "OS12" or "P.15";
  - roads do not overlap blocks.
Prints "encroaching=N courtyards=N parcels=N" and exits 0, or prints the
problems found and exits 1.
"""
import re
import sys
from collections import defaultdict

from shapely import wkt
from shapely.geometry import Point, Polygon
from shapely.ops import unary_union

AREA_TOLERANCE = 1e-6
DISTANCE_TOLERANCE = 1e-7


def ring_vertices(polygon):
    vertices = set(polygon.exterior.coords)
    for interior in polygon.interiors:
        vertices.update(interior.coords)
    return vertices


def check_shared_corners(a_name, a, b_name, b, errors):
    """Corners of a lying on b's boundary must be vertices of b."""
    b_vertices = ring_vertices(b)
    boundary = b.boundary
    for corner in ring_vertices(a):
        if corner not in b_vertices and boundary.distance(Point(corner)) < DISTANCE_TOLERANCE:
            errors.append(f"corner {corner} of {a_name} lies on {b_name} but is not its vertex")


def main(path):
    blocks, parcels, buildings, roads = {}, {}, {}, []
    points, numbers = [], defaultdict(list)
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            kind, name, text = line.rstrip("\n").split("\t")
            geometry = wkt.loads(text)
            if kind == "BLOCK":
                blocks[name] = geometry
            elif kind == "PARCEL":
                parcels[name] = geometry
            elif kind == "BUILDING":
                buildings[name] = geometry
            elif kind == "ROAD":
                roads.append((name, geometry))
            elif kind == "POINT":
                points.append((name, geometry))
            elif kind == "PARCELNO":
                numbers[name].append(geometry)
            else:
                raise ValueError(f"unknown kind {kind}")

    errors = []
    by_block = defaultdict(dict)
    for name, parcel in parcels.items():
        if not parcel.is_valid:
            errors.append(f"parcel {name} is not valid")
        by_block[name.split("/")[0]][name] = parcel

    courtyards = 0
    for block_name, block in blocks.items():
        members = list(by_block[block_name].items())
        if not members:
            errors.append(f"block {block_name} has no parcels")
            continue
        for i, (a_name, a) in enumerate(members):
            check_shared_corners(a_name, a, block_name, block, errors)
            for b_name, b in members[i + 1:]:
                if not a.intersects(b):
                    continue
                overlap = a.intersection(b).area
                if overlap > AREA_TOLERANCE:
                    errors.append(f"parcels {a_name} and {b_name} overlap by {overlap}")
                check_shared_corners(a_name, a, b_name, b, errors)
                check_shared_corners(b_name, b, a_name, a, errors)
        filled = unary_union([Polygon(parcel.exterior) for _, parcel in members])
        difference = filled.symmetric_difference(block).area
        if difference > AREA_TOLERANCE:
            errors.append(f"parcels of block {block_name} differ from it by {difference}")
        open_parts = block.difference(unary_union([parcel for _, parcel in members]))
        pieces = getattr(open_parts, "geoms", [open_parts])
        courtyards += sum(1 for piece in pieces if piece.area > AREA_TOLERANCE)
    for name in by_block:
        if name not in blocks:
            errors.append(f"parcels name block {name}, which is not drawn")

    encroaching = 0
    for name, building in buildings.items():
        if not building.is_valid:
            errors.append(f"building {name} is not valid")
        parcel = parcels.get(name.rsplit("/", 1)[0])
        if parcel is None:
            errors.append(f"building {name} has no parcel")
        elif building.difference(parcel).area > AREA_TOLERANCE:
            encroaching += 1

    for name, parcel in parcels.items():
        number = name.split("/")[1]
        if not any(parcel.covers(anchor) for anchor in numbers.get(number, [])):
            errors.append(f"parcel {name} has no parcel-number text inside")

    corners = set()
    for parcel in parcels.values():
        corners.update(ring_vertices(parcel))
    for name, point in points:
        block_style = re.fullmatch(r"0?(\d+)(\d{3})", name)
        if block_style:
            if block_style.group(1) not in blocks:
                errors.append(f"point {name} names block {block_style.group(1)}, which is not drawn")
        elif not re.fullmatch(r"OS\d+|P\.\d+", name):
            errors.append(f"point name {name} has no known pattern")
        if (point.x, point.y) not in corners:
            errors.append(f"point {name} is not on a parcel corner")

    for road_name, road in roads:
        for block_name, block in blocks.items():
            if road.intersects(block) and road.intersection(block).area > AREA_TOLERANCE:
                errors.append(f"road {road_name} overlaps block {block_name}")

    if errors:
        print("\n".join(errors[:30]))
        print(f"{len(errors)} problems")
        return 1
    print(f"encroaching={encroaching} courtyards={courtyards} parcels={len(parcels)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
