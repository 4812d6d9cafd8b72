"""Independent check of a sketch run: reads the project drawing, the
project database and the sketch files with sqlite3 and shapely (not with
kroki) and checks that every sheet got its sketch and that every parcel
lying in a sheet appears in that sheet's sketch by name. When the profile
writes parcel labels (Malik_Nitelik), every parcel of the sheet must also
have its number written once, with its land use and owner from ParselGeo
standing below it.

usage: sketch_oracle.py DRAWING.ncz PROJECT.kdb SKETCH_FOLDER
Prints one line per fault and exits 1 when there is any.
"""
import math
import os
import sqlite3
import struct
import sys

from shapely.geometry import Polygon


def rings(blob, holes=False):
    """The outer rings of a geometry blob (with holes: every ring) as lists of (y, x)."""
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
        if holes or k < outer:
            found.append(points)
    return found


def areas_on(drawing, layer):
    rows = drawing.execute(
        "SELECT o.name, o.giskey, o.geometry FROM objects o JOIN layers l ON l.idx = o.layer "
        "WHERE o.type = 7 AND l.name = ?", (layer,))
    return [(name, key, rings(blob)) for name, key, blob in rows]


def role_layer(database, flag):
    row = database.execute(
        f"SELECT LAYER_NAME FROM LAYERINFO WHERE {flag} <> 0 ORDER BY ID LIMIT 1").fetchone()
    return row[0] if row else None


def profile_flag(database, column):
    current = database.execute("SELECT value FROM kroki_meta WHERE key = 'current_profile'").fetchone()
    if current:
        row = database.execute(f"SELECT {column} FROM FIRMA WHERE ID = ?", (current[0],)).fetchone()
    else:
        row = database.execute(f"SELECT {column} FROM FIRMA ORDER BY ID LIMIT 1").fetchone()
    return bool(row and row[0])


def texts_on(sketch, layer):
    """(text, x, y, angle, giskey) of the texts of a layer."""
    return sketch.execute(
        "SELECT o.text, o.x1, o.y1, o.angle, o.giskey FROM objects o JOIN layers l ON l.idx = o.layer "
        "WHERE o.type = 5 AND l.name = ?", (layer,)).fetchall()


class LabelCheck:
    """The labels of the sheet's parcels: the number once (not a neighbour's
    number), the land use 3.5 below it (6.0 when an old number stands
    between) and the owner 2.5 below the land use, along the text angle."""

    def __init__(self, database):
        self.database = database
        self.number_layer = role_layer(database, "PARSELNO")
        self.owner_layer = role_layer(database, "MALIK")
        self.quality_layer = role_layer(database, "NITELIK")
        self.split_owner = profile_flag(database, "MalikBol")

    def faults(self, key, sketch, parcel):
        block, _, number = parcel.partition("/")
        row = self.database.execute(
            "SELECT MALIK, NITELIK FROM ParselGeo WHERE ADA = ? AND PARSEL = ?", (block, number)).fetchone()
        if row is None:
            return []
        owner, land_use = row
        numbers = [t for t in texts_on(sketch, self.number_layer) if t[0] == number and t[4] != "komsu"]
        if len(numbers) != 1:
            return [f"{key}: parcel {parcel} has its number written {len(numbers)} times"]
        _text, x, y, angle, _key = numbers[0]
        angle = angle or 0.0

        def below(distance):
            return (x - distance * math.cos(angle), y + distance * math.sin(angle))

        def stands(layer, value, distance):
            bx, by = below(distance)
            return any(t[0] == value and abs(t[1] - bx) < 1e-6 and abs(t[2] - by) < 1e-6
                       for t in texts_on(sketch, layer))

        faults = []
        first_owner = owner.split(":")[0] if self.split_owner and ":" in owner else owner
        offsets = [m for m in (3.5, 6.0) if stands(self.quality_layer, land_use, m)]
        if land_use and not offsets:
            faults.append(f"{key}: parcel {parcel} lacks its land use {land_use!r} below its number")
        elif owner and not any(stands(self.owner_layer, first_owner, m + 2.5) for m in offsets or [3.5, 6.0]):
            faults.append(f"{key}: parcel {parcel} lacks its owner {first_owner!r} below its land use")
        return faults


def main(drawing_path, database_path, folder):
    drawing = sqlite3.connect(drawing_path)
    database = sqlite3.connect(database_path)
    parcel_layer = database.execute(
        "SELECT LAYER_NAME FROM LAYERINFO WHERE PARSEL_ALAN <> 0 ORDER BY ID LIMIT 1").fetchone()[0]
    parcels = [(name, Polygon(r[0])) for name, _key, r in areas_on(drawing, parcel_layer) if r and len(r[0]) >= 3]
    faults = []
    labels = LabelCheck(database) if profile_flag(database, "Malik_Nitelik") else None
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
        # Every placeholder of the template was filled or consumed.
        for (text,) in sketch.execute("SELECT text FROM objects WHERE type = 5 AND text LIKE '$%'"):
            faults.append(f"{key}: the placeholder {text} was left in the sketch")
        names = {row[0] for row in sketch.execute(
            "SELECT o.name FROM objects o JOIN layers l ON l.idx = o.layer WHERE o.type = 7 AND l.name = ?",
            (parcel_layer,))}
        for parcel, shape in parcels:
            if not outline.contains(shape.representative_point()):
                continue
            if parcel not in names:
                faults.append(f"{key}: parcel {parcel} is not in its sketch")
            elif labels:
                faults.extend(labels.faults(key, sketch, parcel))
    if len(sheets) == 0:
        faults.append("no sheets")
    for fault in faults:
        print(fault)
    print(f"{len(sheets)} sheets checked")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
