#!/usr/bin/python3
"""How well the point names and frontages of a sketch run are placed,
read from the sketch files with sqlite3 and shapely (not with kroki).

  label_quality.py [--estimate] SKETCH_FOLDER

Text boxes come from the text, its height, justification and angle: their
width is the sum of the advances of the text's glyphs in the drawing font
(DejaVu Sans, read with Pillow) over the font's cap height, times the
height; with --estimate, or without Pillow or the font, it is estimated
at 0.87 × height per character (the advance of the font's digits over its
cap height, wider than most letters). Prints, over every sketch of the
folder:
  * point labels ("nadi") whose box overlaps another text's box, and
    those crossed by a line of the sketch;
  * sheet points ("in", on the point layer) that got a label;
  * frontage texts (layer CEPHE) whose box overlaps another text's box.
"""
import glob
import math
import os
import sqlite3
import sys
import warnings

from shapely.geometry import LineString, Polygon
from shapely.strtree import STRtree

CHAR_WIDTH = 0.87
FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
warnings.filterwarnings("ignore")


class Advances:
    """Text widths in the drawing font, in cap heights."""

    def __init__(self):
        from PIL import ImageFont
        self.font = ImageFont.truetype(FONT_PATH, 2048)
        top, bottom = self.font.getbbox("H")[1], self.font.getbbox("H")[3]
        self.cap = float(bottom - top)
        self.cache = {}

    def __call__(self, text):
        if text not in self.cache:
            self.cache[text] = self.font.getlength(text) / self.cap
        return self.cache[text]


def estimated(text):
    return CHAR_WIDTH * max(len(text), 1)


width_of = estimated


class Index:
    """Shapes found by box, as positions in the list given (the STRtree of
    Shapely 1.8 answers with the shapes themselves)."""

    def __init__(self, shapes):
        self.tree = STRtree(shapes) if shapes else None
        self.position = {id(shape): i for i, shape in enumerate(shapes)}

    def query(self, shape):
        return [self.position[id(found)] for found in self.tree.query(shape)] if self.tree else []


def text_box(text, x, y, height, angle, justification):
    """The box of a text as a polygon in (easting, northing)."""
    width = width_of(text) * height
    u = {"L": 0.0, "C": -width / 2, "R": -width}
    v = {"B": 0.0, "M": -height / 2, "T": -height}
    if justification == "M":
        du, dv = -width / 2, -height / 2
    elif len(justification or "") == 2:
        du, dv = u.get(justification[1], 0.0), v.get(justification[0], 0.0)
    else:
        du, dv = u.get(justification or "L", 0.0), 0.0
    c, s = math.cos(angle or 0.0), math.sin(angle or 0.0)

    def at(a, b):  # a along the baseline, b up; easting = Y, northing = X
        return (y + a * c - b * s, x + a * s + b * c)

    return Polygon([at(du, dv), at(du + width, dv), at(du + width, dv + height), at(du, dv + height)])


def measure(path, totals):
    sketch = sqlite3.connect(path)
    layers = dict(sketch.execute("SELECT idx, name FROM layers"))
    texts = []
    for idx, layer, tag, giskey, text, x, y, h, angle, just in sketch.execute(
            "SELECT idx, layer, tag, giskey, text, x1, y1, height, angle, justification FROM objects "
            "WHERE type = 5 AND text <> '' AND height > 0"):
        texts.append((idx, layers.get(layer, ""), tag, giskey, text, text_box(text, x, y, h, angle, just), x, y))
    lines = [LineString([(y1, x1), (y2, x2)]) for x1, y1, x2, y2 in sketch.execute(
        "SELECT x1, y1, x2, y2 FROM objects WHERE type = 2")]
    text_tree = Index([t[5] for t in texts])
    line_tree = Index(lines)

    def overlaps_text(i):
        box = texts[i][5]
        return any(j != i and texts[j][5].intersects(box) for j in text_tree.query(box))

    for i, (_idx, layer, tag, _key, _text, box, _x, _y) in enumerate(texts):
        if tag == "nadi":
            totals["labels"] += 1
            totals["labels_on_text"] += overlaps_text(i)
            totals["labels_on_line"] += any(lines[j].intersects(box) for j in line_tree.query(box))
        elif layer == "CEPHE":
            totals["frontages"] += 1
            totals["frontages_on_text"] += overlaps_text(i)
    labels = [(t[6], t[7]) for t in texts if t[2] == "nadi"]
    for name, x, y in sketch.execute(
            "SELECT o.name, o.x1, o.y1 FROM objects o JOIN layers l ON l.idx = o.layer "
            "WHERE o.type = 1 AND o.giskey = 'in' AND l.name = 'NOKTA' AND o.name NOT LIKE 'P%'"):
        totals["points"] += 1
        totals["points_labelled"] += any(math.hypot(lx - x, ly - y) < 5.0 for lx, ly in labels)


def main(folder, estimate):
    global width_of
    measure_name = "estimated, 0.87 × height per character"
    if not estimate:
        try:
            width_of = Advances()
            measure_name = "glyph advances of DejaVu Sans"
        except (ImportError, OSError):
            pass
    totals = dict.fromkeys(["labels", "labels_on_text", "labels_on_line", "points", "points_labelled",
                            "frontages", "frontages_on_text"], 0)
    files = sorted(glob.glob(os.path.join(folder, "*.ncz")))
    for path in files:
        measure(path, totals)

    def share(part, whole):
        return f"{100.0 * totals[part] / totals[whole]:.1f} %" if totals[whole] else "-"

    print(f"text widths                      {measure_name}")
    print(f"sketches                         {len(files)}")
    print(f"point labels                     {totals['labels']}")
    print(f"  overlapping another text       {share('labels_on_text', 'labels')}")
    print(f"  crossed by a line              {share('labels_on_line', 'labels')}")
    print(f"sheet points labelled            {share('points_labelled', 'points')} of {totals['points']}")
    print(f"frontage texts                   {totals['frontages']}")
    print(f"  overlapping another text       {share('frontages_on_text', 'frontages')}")


if __name__ == "__main__":
    arguments = [a for a in sys.argv[1:] if a != "--estimate"]
    if len(arguments) != 1:
        sys.exit("usage: label_quality.py [--estimate] SKETCH_FOLDER")
    main(arguments[0], "--estimate" in sys.argv[1:])
