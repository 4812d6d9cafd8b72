"""Writes a drawing as another CAD program would: one block 600 m long
and 40 m wide, turned 30°, cut into 20 parcels, with a numbered point at
every corner. Much longer than a sheet, so that every sheet's sketch
meets the block's outline running far past its own part.

usage: long_block.py OUT.dxf
"""
import math
import sys

import ezdxf

doc = ezdxf.new()
msp = doc.modelspace()
for name in ["ADA", "PARSEL", "ADANO", "PARSELNO", "NOKTA"]:
    doc.layers.add(name)
E0, N0 = 500000.0, 4500000.0
TURN = math.radians(30)


def at(u, v):  # u along the block, v across it; DXF x is the easting
    return (E0 + u * math.cos(TURN) - v * math.sin(TURN), N0 + u * math.sin(TURN) + v * math.cos(TURN))


LENGTH, WIDTH, PARCELS = 600.0, 40.0, 20
msp.add_lwpolyline([at(0, 0), at(LENGTH, 0), at(LENGTH, WIDTH), at(0, WIDTH)], close=True,
                   dxfattribs={"layer": "ADA"})
msp.add_text("101", dxfattribs={"layer": "ADANO", "height": 3}).set_placement(at(LENGTH / 2, WIDTH / 2 + 8))
for i in range(PARCELS):
    u0, u1 = i * LENGTH / PARCELS, (i + 1) * LENGTH / PARCELS
    msp.add_lwpolyline([at(u0, 0), at(u1, 0), at(u1, WIDTH), at(u0, WIDTH)], close=True,
                       dxfattribs={"layer": "PARSEL"})
    msp.add_text(str(i + 1), dxfattribs={"layer": "PARSELNO", "height": 2}).set_placement(at((u0 + u1) / 2, WIDTH / 2))
number = 1
for i in range(PARCELS + 1):
    for v in (0, WIDTH):
        x, y = at(i * LENGTH / PARCELS, v)
        msp.add_point((x, y), dxfattribs={"layer": "NOKTA"})
        msp.add_text(f"101{number:03d}", dxfattribs={"layer": "NOKTA", "height": 1}).set_placement((x + 0.4, y + 0.4))
        number += 1
doc.saveas(sys.argv[1])
