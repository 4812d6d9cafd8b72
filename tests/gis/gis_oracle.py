"""Fixtures and independent figures for the GIS import tests.

Run with Debian's python3 (GDAL's bindings, ezdxf):
  gis_oracle.py parcels OUT.geojson LON LAT [BAD]  a WGS84 parcel layer: two
      blocks (101, 102) of three parcels each, south-west corner at LON LAT;
      BAD adds the bad features named in tests (comma-separated):
      bowtie, spike, nonnumeric, nogeometry
  gis_oracle.py areas SOURCE EPSG   "name area" per polygon of SOURCE after
      reprojection to EPSG with osgeo.osr, name = ada/parsel
  gis_oracle.py dxf OUT.dxf         the same parcels in the national grid as
      a DXF of another program: outlines on PARSEL_SINIR and ADA_SINIR,
      number texts on PNO and ADA_NO, one parcel without its text, one
      building
  gis_oracle.py owners OUT.dxf VERSION CODEPAGE OWNER...  block 101 of
      one parcel per owner in the national grid, as ezdxf writes a DXF of
      that version (R2000, R2018, ...) and $DWGCODEPAGE (ANSI_1254, ...;
      DOS857 is ANSI_1254 recoded): outlines on PARSEL_SINIR and
      ADA_SINIR, numbers on PNO and ADA_NO, owners on MALIK, and a line on
      the layer ŞERİT
  gis_oracle.py gpkg SOURCE         "name area key" per parcel of a
      GeoPackage written by kroki export
  gis_oracle.py points SOURCE       "name easting northing" per point of it
  gis_oracle.py viewgpkg OUT.gpkg QUERY  the WGS84 parcels as the layer
      "parsel" of a GeoPackage, with a view "parsel_gorunum" made of QUERY
      and listed as a second feature layer
"""
import json
import os
import sqlite3
import sys
import tempfile

from osgeo import ogr, osr

STEP = 0.0002  # degrees: parcels of about 17 m x 22 m


def parcels(out, lon, lat, bad):
    features = []
    for b in range(2):
        for p in range(3):
            x = lon + b * 0.001 + p * STEP
            ring = [[x, lat], [x + STEP, lat], [x + STEP, lat + STEP], [x, lat + STEP], [x, lat]]
            features.append({"type": "Feature",
                             "properties": {"ada": 101 + b, "parsel": p + 1, "malik": "Ayşe Yılmaz",
                                            "nitelik": "Arsa"},
                             "geometry": {"type": "Polygon", "coordinates": [ring]}})
    y = lat + 0.001
    if "bowtie" in bad:
        ring = [[lon, y], [lon + STEP, y + STEP], [lon + STEP, y], [lon, y + STEP], [lon, y]]
        features.append({"type": "Feature", "properties": {"ada": 103, "parsel": 1},
                         "geometry": {"type": "Polygon", "coordinates": [ring]}})
    if "spike" in bad:
        # A square with a spike going out and back along one edge: invalid,
        # and make-valid gives the square alone.
        x = lon + 0.0005
        ring = [[x, y], [x + STEP, y], [x + STEP, y + STEP], [x + STEP / 2, y + STEP],
                [x + STEP / 2, y + 2 * STEP], [x + STEP / 2, y + STEP], [x, y + STEP], [x, y]]
        features.append({"type": "Feature", "properties": {"ada": 103, "parsel": 2},
                         "geometry": {"type": "Polygon", "coordinates": [ring]}})
    if "nonnumeric" in bad:
        x = lon + 0.0010
        ring = [[x, y], [x + STEP, y], [x + STEP, y + STEP], [x, y + STEP], [x, y]]
        features.append({"type": "Feature", "properties": {"ada": 103, "parsel": "üç"},
                         "geometry": {"type": "Polygon", "coordinates": [ring]}})
    if "nogeometry" in bad:
        features.append({"type": "Feature", "properties": {"ada": 103, "parsel": 4}, "geometry": None})
    with open(out, "w", encoding="utf-8") as f:
        json.dump({"type": "FeatureCollection", "features": features}, f, ensure_ascii=False)


def areas(source, epsg):
    target = osr.SpatialReference()
    target.ImportFromEPSG(int(epsg))
    target.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    ds = ogr.Open(source)
    layer = ds.GetLayer(0)
    wgs = layer.GetSpatialRef()
    wgs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    transform = osr.CoordinateTransformation(wgs, target)
    for feature in layer:
        g = feature.GetGeometryRef()
        if g is None or not g.IsValid():
            continue
        g = g.Clone()
        g.Transform(transform)
        print("%s/%s %.6f" % (feature.GetField("ada"), feature.GetField("parsel"), g.GetArea()))


def dxf(out):
    import ezdxf
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for name in ("PARSEL_SINIR", "ADA_SINIR", "PNO", "ADA_NO", "BINA"):
        doc.layers.add(name)
    e0, n0 = 487000.0, 4420000.0
    w, h = 20.0, 25.0
    for b in range(2):
        bx = e0 + b * 100.0
        msp.add_lwpolyline([(bx, n0), (bx + 3 * w, n0), (bx + 3 * w, n0 + h), (bx, n0 + h)], close=True,
                           dxfattribs={"layer": "ADA_SINIR"})
        msp.add_text(str(101 + b), height=3.0, dxfattribs={"layer": "ADA_NO"}).set_placement(
            (bx + 1.5 * w, n0 + h * 0.8), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
        for p in range(3):
            x = bx + p * w
            msp.add_lwpolyline([(x, n0), (x + w, n0), (x + w, n0 + h), (x, n0 + h)], close=True,
                               dxfattribs={"layer": "PARSEL_SINIR"})
            if b == 1 and p == 2:
                continue  # 102's third parcel has no number text
            msp.add_text(str(p + 1), height=2.0, dxfattribs={"layer": "PNO"}).set_placement(
                (x + w / 2, n0 + h / 2), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    msp.add_lwpolyline([(e0 + 2, n0 + 2), (e0 + 12, n0 + 2), (e0 + 12, n0 + 9), (e0 + 2, n0 + 9)], close=True,
                       dxfattribs={"layer": "BINA"})
    doc.saveas(out)


def owners(out, version, codepage, names):
    import io
    import ezdxf
    from ezdxf.tools.codepage import toencoding
    doc = ezdxf.new(version)
    dos857 = codepage == "DOS857"
    # ezdxf writes $DWGCODEPAGE after the encoding it writes R2004 and
    # older files in (R2007 and later in UTF-8).
    doc.encoding = toencoding("ANSI_1254" if dos857 else codepage)
    msp = doc.modelspace()
    for name in ("PARSEL_SINIR", "ADA_SINIR", "PNO", "ADA_NO", "MALIK", "ŞERİT"):
        doc.layers.add(name)
    e0, n0 = 487000.0, 4420000.0
    w, h = 20.0, 25.0
    middle = ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER
    msp.add_lwpolyline([(e0, n0), (e0 + len(names) * w, n0), (e0 + len(names) * w, n0 + h), (e0, n0 + h)],
                       close=True, dxfattribs={"layer": "ADA_SINIR"})
    msp.add_text("101", height=3.0, dxfattribs={"layer": "ADA_NO"}).set_placement((e0 + w / 2, n0 + h * 0.85),
                                                                                   align=middle)
    for p, owner in enumerate(names):
        x = e0 + p * w
        msp.add_lwpolyline([(x, n0), (x + w, n0), (x + w, n0 + h), (x, n0 + h)], close=True,
                           dxfattribs={"layer": "PARSEL_SINIR"})
        msp.add_text(str(p + 1), height=2.0, dxfattribs={"layer": "PNO"}).set_placement((x + w / 2, n0 + h / 2),
                                                                                         align=middle)
        msp.add_text(owner, height=1.0, dxfattribs={"layer": "MALIK"}).set_placement((x + w / 2, n0 + h / 4),
                                                                                      align=middle)
    msp.add_line((e0, n0 - 5), (e0 + len(names) * w, n0 - 5), dxfattribs={"layer": "ŞERİT"})
    if not dos857:
        doc.saveas(out)
        return
    # ezdxf writes no DOS code page: the same drawing in CP1254, recoded.
    stream = io.StringIO()
    doc.write(stream)
    text = stream.getvalue().replace("ANSI_1254", "DOS857", 1)
    with open(out, "wb") as f:
        f.write(text.encode("cp857", errors="dxfreplace"))  # \U+nnnn for what CP857 lacks


def gpkg(source):
    ds = ogr.Open(source)
    layer = ds.GetLayerByName("parsel")
    for feature in layer:
        print("%s %.6f %s" % (feature.GetField("ad"), feature.GetGeometryRef().GetArea(), feature.GetField("kroki")))


def sheets(source):
    ds = ogr.Open(source)
    for feature in ds.GetLayerByName("kroki"):
        print("%s %s %s" % (feature.GetField("ad"), feature.GetField("anahtar"), feature.GetField("pafta") or "-"))


def points(source):
    ds = ogr.Open(source)
    for feature in ds.GetLayerByName("nokta"):
        g = feature.GetGeometryRef()
        print("%s %.3f %.3f" % (feature.GetField("ad"), g.GetX(), g.GetY()))


def viewgpkg(out, query):
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "parsel.geojson")
        parcels(source, 32.85, 39.92, [])
        gdal_source = ogr.Open(source)
        target = ogr.GetDriverByName("GPKG").CreateDataSource(out)
        target.CopyLayer(gdal_source.GetLayer(0), "parsel")
        target = None
    db = sqlite3.connect(out)
    db.execute("CREATE VIEW parsel_gorunum AS " + query)
    db.execute("INSERT INTO gpkg_contents (table_name, data_type, identifier, srs_id) "
               "VALUES ('parsel_gorunum', 'features', 'parsel_gorunum', 4326)")
    db.execute("INSERT INTO gpkg_geometry_columns (table_name, column_name, geometry_type_name, srs_id, z, m) "
               "VALUES ('parsel_gorunum', 'geom', 'POLYGON', 4326, 0, 0)")
    db.commit()
    db.close()


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "parcels":
        parcels(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), sys.argv[5].split(",") if len(sys.argv) > 5 else [])
    elif command == "areas":
        areas(sys.argv[2], sys.argv[3])
    elif command == "dxf":
        dxf(sys.argv[2])
    elif command == "owners":
        owners(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    elif command == "gpkg":
        gpkg(sys.argv[2])
    elif command == "sheets":
        sheets(sys.argv[2])
    elif command == "points":
        points(sys.argv[2])
    elif command == "viewgpkg":
        viewgpkg(sys.argv[2], sys.argv[3])
    else:
        sys.exit("unknown command " + command)
