"""Independent check that nothing of a sheet runs past the free drawing
area of its sketch: reads the sketch files with sqlite3 and shapely (not
with kroki).

The free drawing area is the template's frame (the largest closed outline
on SABLON_CERCEVE) less its other closed outlines there (the title block)
and the boxes of what stands on KUZEY_OKU, LEJANT and KOOR. Every object on
another layer that reaches into the drawing area (the frame less the title
block), or lies outside the frame, must lie wholly in the free area: lines
and area outlines by their geometry, points and circles by their place,
texts by their anchor and their box (the width of their glyphs in the
drawing font, as bench/label_quality.py measures it, less a tolerance of
a tenth of their height at each end).

usage: frame_oracle.py SKETCH_FOLDER
Prints one line per fault and exits 1 when there is any (or when the
folder holds no sketch).
"""
import glob
import math
import os
import sqlite3
import sys

from shapely.geometry import LineString, Point, Polygon, box
from shapely.ops import unary_union

from sketch_oracle import rings

TEMPLATE_LAYERS = {"SABLON_CERCEVE", "SABLON_YAZI", "SABLON_ALAN", "LEJANT", "KUZEY_OKU", "KOOR"}
OBSTACLE_LAYERS = {"KUZEY_OKU", "LEJANT", "KOOR"}
FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
TOLERANCE = 1e-6


class Widths:
    def __init__(self):
        from PIL import ImageFont
        self.font = ImageFont.truetype(FONT_PATH, 2048)
        top, bottom = self.font.getbbox("H")[1], self.font.getbbox("H")[3]
        self.cap = float(bottom - top)

    def __call__(self, text):
        return self.font.getlength(text) / self.cap


def text_shape(width_of, text, x, y, height, angle, justification):
    """The text's box shrunk by the tolerance, as a polygon in (y, x)."""
    width = width_of(text) * height
    trim = 0.1 * height
    if justification == "M":
        du, dv = -width / 2, -height / 2
    elif len(justification or "") == 2:
        du = {"L": 0.0, "C": -width / 2, "R": -width}.get(justification[1], 0.0)
        dv = {"B": 0.0, "M": -height / 2, "T": -height}.get(justification[0], 0.0)
    else:
        du, dv = {"L": 0.0, "C": -width / 2, "R": -width}.get(justification or "L", 0.0), 0.0
    c, s = math.cos(angle or 0.0), math.sin(angle or 0.0)

    def at(a, b):
        return (y + a * c - b * s, x + a * s + b * c)

    u0, u1 = du + trim, du + width - trim
    v0, v1 = dv + trim, dv + height - trim
    if u1 <= u0 or v1 <= v0:
        return Point(y, x)
    return Polygon([at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)])


def check(path, width_of):
    faults = []
    sketch = sqlite3.connect(path)
    layers = dict(sketch.execute("SELECT idx, name FROM layers"))
    frame_layer = [i for i, n in layers.items() if n == "SABLON_CERCEVE"]
    outlines = []
    for (blob,) in sketch.execute("SELECT geometry FROM objects WHERE type = 7 AND layer = ?", frame_layer[:1] or [-1]):
        for ring in rings(blob, holes=True)[:1]:
            if len(ring) >= 3 and Polygon(ring).area > 0:
                outlines.append(Polygon(ring))
    if not outlines:
        return [f"{path}: no frame"]
    outlines.sort(key=lambda p: p.area, reverse=True)
    frame = outlines[0]
    drawing_area = frame.difference(unary_union(outlines[1:])) if len(outlines) > 1 else frame
    obstacles = []
    for idx, name in layers.items():
        if name not in OBSTACLE_LAYERS:
            continue
        shapes = []
        for typ, x1, y1, x2, y2, blob in sketch.execute(
                "SELECT type, x1, y1, x2, y2, geometry FROM objects WHERE layer = ?", (idx,)):
            if typ == 7:
                shapes += [Polygon(r) if len(r) >= 3 else LineString(r) for r in rings(blob, holes=True) if len(r) >= 2]
            elif typ == 2:
                shapes.append(LineString([(y1, x1), (y2, x2)]))
            else:
                shapes.append(Point(y1, x1))
        if shapes:
            obstacles.append(box(*unary_union(shapes).bounds))
    free = drawing_area.difference(unary_union(obstacles)) if obstacles else drawing_area
    free = free.buffer(TOLERANCE)
    inner = drawing_area.buffer(-TOLERANCE)
    for idx, layer, typ, name, text, x1, y1, x2, y2, h, angle, just, blob in sketch.execute(
            "SELECT idx, layer, type, name, text, x1, y1, x2, y2, height, angle, justification, geometry "
            "FROM objects"):
        layer_name = layers.get(layer, "")
        if layer_name in TEMPLATE_LAYERS:
            continue
        if typ == 2:
            shape = LineString([(y1, x1), (y2, x2)])
        elif typ == 7:
            parts = [LineString(r + r[:1]) for r in rings(blob, holes=True) if len(r) >= 2]
            if not parts:
                continue
            shape = unary_union(parts)
        elif typ == 5:
            if not text or not h or h <= 0:
                continue
            shape = text_shape(width_of, text, x1, y1, h, angle, just)
        else:
            shape = Point(y1, x1)
        if shape.within(free):
            continue
        if shape.intersects(inner) or not shape.within(frame.buffer(TOLERANCE)):
            what = {2: "line", 7: "area", 5: f"text {text!r}", 1: f"point {name!r}"}.get(typ, f"type {typ}")
            faults.append(f"{os.path.basename(path)}: {what} on {layer_name} (object {idx}) leaves the free area")
    return faults


def main(folder):
    files = sorted(glob.glob(os.path.join(folder, "*.ncz")))
    if not files:
        print(f"{folder}: no sketch")
        return 1
    width_of = Widths()
    faults = []
    for path in files:
        faults += check(path, width_of)
    for fault in faults:
        print(fault)
    print(f"{len(files)} sketches, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
