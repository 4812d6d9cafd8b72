"""Independent check of a sketch run: reads the project drawing, the
project database and the sketch files with sqlite3 and shapely (not with
kroki) and checks that every sheet got its sketch and that every parcel
lying in a sheet appears in that sheet's sketch by name.

usage: sketch_oracle.py DRAWING.ncz PROJECT.kdb SKETCH_FOLDER
Prints one line per fault and exits 1 when there is any.
"""
import os
import sqlite3
import struct
import sys

from shapely.geometry import Polygon


def rings(blob):
    """The outer rings of a geometry blob as lists of (y, x)."""
    if not blob:
        return []
    outer, holes = struct.unpack_from("<ii", blob, 0)
    pos = 8
    found = []
    for k in range(outer + holes):
        _flags, count = struct.unpack_from("<ii", blob, pos)
        pos += 8
        points = []
        for _ in range(count):
            x, y, _z = struct.unpack_from("<ddd", blob, pos)
            pos += 24
            points.append((y, x))
        if k < outer:
            found.append(points)
    return found


def areas_on(drawing, layer):
    rows = drawing.execute(
        "SELECT o.name, o.giskey, o.geometry FROM objects o JOIN layers l ON l.idx = o.layer "
        "WHERE o.type = 7 AND l.name = ?", (layer,))
    return [(name, key, rings(blob)) for name, key, blob in rows]


def main(drawing_path, database_path, folder):
    drawing = sqlite3.connect(drawing_path)
    database = sqlite3.connect(database_path)
    parcel_layer = database.execute(
        "SELECT LAYER_NAME FROM LAYERINFO WHERE PARSEL_ALAN <> 0 ORDER BY ID LIMIT 1").fetchone()[0]
    parcels = [(name, Polygon(r[0])) for name, _key, r in areas_on(drawing, parcel_layer) if r and len(r[0]) >= 3]
    faults = []
    sheets = [row[0] for row in database.execute("SELECT giscode FROM parselkume")]
    for name, key, outline_rings in areas_on(drawing, "PARSELKUME"):
        if not outline_rings:
            continue
        outline = Polygon(outline_rings[0]).buffer(0.05)
        path = os.path.join(folder, key + ".ncz")
        if not os.path.exists(path):
            faults.append(f"{key}: no sketch file")
            continue
        sketch = sqlite3.connect(path)
        names = {row[0] for row in sketch.execute(
            "SELECT o.name FROM objects o JOIN layers l ON l.idx = o.layer WHERE o.type = 7 AND l.name = ?",
            (parcel_layer,))}
        for parcel, shape in parcels:
            if outline.contains(shape.representative_point()) and parcel not in names:
                faults.append(f"{key}: parcel {parcel} is not in its sketch")
    if len(sheets) == 0:
        faults.append("no sheets")
    for fault in faults:
        print(fault)
    print(f"{len(sheets)} sheets checked")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
