"""Independent oracle for the DXF tests, run with Debian's python3 (ezdxf).

  dxf_oracle.py dump FILE
      Audits FILE with ezdxf and prints, one per line: the audit error count,
      the layers, every model-space entity with its main values, and the
      KROKI XDATA strings of entities and layers.
  dxf_oracle.py check FILE
      Reads FILE as a strict reader would, with ezdxf's recover mode and its
      auditor, and prints the header's $INSUNITS ("insunits=N", -1 when it
      is missing), "recover errors=N fixes=M" and one line per error or fix.
  dxf_oracle.py make VERSION CODEPAGE FILE
      Writes a drawing with ezdxf (VERSION like R12, R2000, R2018; CODEPAGE
      like ANSI_1254 or "-" for ezdxf's default) holding the content the
      C++ test expects.
"""
import sys

import ezdxf

TURKISH = "ĞÜŞİÖÇğüşıöç"


def fmt(v):
    return "%.6f" % v


def kroki_xdata(entity):
    try:
        tags = entity.get_xdata("KROKI")
    except Exception:
        return None
    return "|".join(str(t.value) for t in tags if t.code == 1000)


def dump(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("audit errors=%d" % len(auditor.errors))
    for error in auditor.errors:
        print("audit error %s %s" % (error.code, error.message))
    print("encoding=%s" % doc.encoding)
    for layer in doc.layers:
        print("layer %s color=%d on=%d locked=%d" % (
            layer.dxf.name, layer.color, int(layer.is_on()), int(layer.is_locked())))
        x = kroki_xdata(layer)
        if x is not None:
            print("layer-xdata %s %s" % (layer.dxf.name, x))
    for e in doc.modelspace():
        t = e.dxftype()
        head = "%s layer=%s color=%d" % (t, e.dxf.layer, e.dxf.get("color", 256))
        if t == "POINT":
            p = e.dxf.location
            print("%s x=%s y=%s" % (head, fmt(p.x), fmt(p.y)))
        elif t == "LINE":
            print("%s x1=%s y1=%s x2=%s y2=%s" % (head, fmt(e.dxf.start.x), fmt(e.dxf.start.y),
                                                   fmt(e.dxf.end.x), fmt(e.dxf.end.y)))
        elif t == "CIRCLE":
            print("%s x=%s y=%s r=%s" % (head, fmt(e.dxf.center.x), fmt(e.dxf.center.y), fmt(e.dxf.radius)))
        elif t == "TEXT":
            print("%s text=%s height=%s h=%d v=%d" % (head, e.dxf.text, fmt(e.dxf.height),
                                                       e.dxf.get("halign", 0), e.dxf.get("valign", 0)))
        elif t == "INSERT":
            print("%s block=%s x=%s y=%s scale=%s angle=%s" % (
                head, e.dxf.name, fmt(e.dxf.insert.x), fmt(e.dxf.insert.y), fmt(e.dxf.get("xscale", 1.0)),
                fmt(e.dxf.get("rotation", 0.0))))
        elif t == "LWPOLYLINE":
            pts = " ".join("%s,%s" % (fmt(p[0]), fmt(p[1])) for p in e.get_points("xy"))
            print("%s closed=%d points=%s" % (head, int(e.closed), pts))
        else:
            print(head)
        x = kroki_xdata(e)
        if x is not None:
            print("xdata %s %s" % (t, x))


def check(path):
    from ezdxf import recover

    doc, auditor = recover.readfile(path)
    print("insunits=%d" % doc.header.get("$INSUNITS", -1))
    print("recover errors=%d fixes=%d" % (len(auditor.errors), len(auditor.fixes)))
    for error in auditor.errors:
        print("recover error %s %s" % (error.code, error.message))
    for fix in auditor.fixes:
        print("recover fix %s %s" % (fix.code, fix.message))


def make(version, codepage, path):
    doc = ezdxf.new(version)
    if codepage != "-":
        doc.header["$DWGCODEPAGE"] = codepage
    doc.layers.add("PARSEL", color=3)
    doc.layers.add("YAZI", color=1)
    off = doc.layers.add("KAPALI", color=5)
    off.off()
    locked = doc.layers.add("KİLİTLİ", color=2)
    locked.lock()
    doc.appids.add("KROKI")
    block = doc.blocks.new(name="12")
    block.add_circle((0, 0), 0.5)
    msp = doc.modelspace()
    msp.add_line((100.0, 200.0), (110.0, 205.0), dxfattribs={"layer": "PARSEL"})
    square = [(100.0, 200.0), (120.0, 200.0), (120.0, 230.0), (100.0, 230.0)]
    if version == "R12":
        poly = msp.add_polyline2d(square, close=True, dxfattribs={"layer": "PARSEL", "color": 4})
    else:
        poly = msp.add_lwpolyline(square, close=True, dxfattribs={"layer": "PARSEL", "color": 4})
    poly.set_xdata("KROKI", [(1000, "NAME=101/5"), (1000, "TALAN=600.25")])
    msp.add_point((105.5, 210.25), dxfattribs={"layer": "0"})
    text = msp.add_text(TURKISH, dxfattribs={"layer": "YAZI", "height": 2.5, "rotation": 90.0})
    text.set_placement((101.0, 202.0), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    msp.add_circle((150.0, 250.0), 3.0, dxfattribs={"layer": "KAPALI"})
    msp.add_arc((0.0, 0.0), 10.0, 0.0, 90.0, dxfattribs={"layer": "KİLİTLİ"})
    msp.add_blockref("12", (50.0, 60.0), dxfattribs={"xscale": 2.0, "yscale": 2.0, "rotation": 30.0})
    if version != "R12":
        mtext = msp.add_mtext("{\\fArial|b1;Ada} 12\\PParsel " + TURKISH, dxfattribs={"layer": "YAZI",
                                                                                  "char_height": 1.5})
        mtext.dxf.insert = (70.0, 80.0)
        mtext.dxf.attachment_point = 9
    doc.saveas(path)


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
    elif sys.argv[1] == "check":
        check(sys.argv[2])
    elif sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit("unknown command " + sys.argv[1])
