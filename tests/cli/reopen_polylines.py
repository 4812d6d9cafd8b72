#!/usr/bin/python3
"""Rewrites every closed polyline of a DXF file the way many CAD programs
draw a closed outline: open, with its first vertex repeated at the end.

  reopen_polylines.py IN OUT     writes OUT, prints the number rewritten
  reopen_polylines.py --check F  prints the number of open polylines of F
                                 that end on their first vertex, and of
                                 closed ones
"""
import sys

import ezdxf


def points_of(entity):
    if entity.dxftype() == "LWPOLYLINE":
        return [tuple(p) for p in entity.get_points("xyb")]
    return [(v.dxf.location.x, v.dxf.location.y, v.dxf.bulge) for v in entity.vertices]


def same(a, b):
    return abs(a[0] - b[0]) < 1e-6 and abs(a[1] - b[1]) < 1e-6


def main():
    if sys.argv[1] == "--check":
        doc = ezdxf.readfile(sys.argv[2])
        reopened = closed = 0
        for e in doc.modelspace().query("LWPOLYLINE POLYLINE"):
            pts = points_of(e)
            if e.closed:
                closed += 1
            elif len(pts) >= 4 and same(pts[0], pts[-1]):
                reopened += 1
        print(reopened, closed)
        return
    doc = ezdxf.readfile(sys.argv[1])
    count = 0
    for e in doc.modelspace().query("LWPOLYLINE POLYLINE"):
        if not e.closed:
            continue
        pts = points_of(e)
        if e.dxftype() == "LWPOLYLINE":
            e.set_points(pts + [pts[0]], format="xyb")
        else:
            first = e.vertices[0]
            e.append_vertex((first.dxf.location.x, first.dxf.location.y, first.dxf.location.z))
        e.close(False)
        count += 1
    doc.saveas(sys.argv[2])
    print(count)


main()
