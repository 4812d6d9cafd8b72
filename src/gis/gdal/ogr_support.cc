#include "gis/gdal/ogr_support.h"

#include <mutex>

#include <cpl_error.h>

namespace kroki::gis::ogr {
namespace {

host::HostPolyline RingToHost(const OGRLinearRing& ring) {
  host::HostPolyline line;
  const int count = ring.getNumPoints();
  line.MutableVertices().reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) line.AddVertex(ToHost(ring.getX(i), ring.getY(i)));
  // Our closed polylines do not repeat their first vertex.
  if (line.VertexCount() > 1 && line.Vertex(0).SameAs(line.Vertex(line.VertexCount() - 1))) {
    line.MutableVertices().pop_back();
  }
  line.SetClosed(true);
  return line;
}

OGRLinearRing* RingToOgr(const host::HostPolyline& ring) {
  auto* out = new OGRLinearRing();
  for (const host::HostCoord& p : ring.Vertices()) out->addPoint(p.Y(), p.X());
  out->closeRings();
  return out;
}

void AddPolygon(const OGRPolygon& polygon, host::HostComplexPoly& area) {
  const OGRLinearRing* exterior = polygon.getExteriorRing();
  if (!exterior || exterior->getNumPoints() < 4) return;
  area.AddOuterRing(RingToHost(*exterior));
  for (int i = 0; i < polygon.getNumInteriorRings(); ++i) area.AddHole(RingToHost(*polygon.getInteriorRing(i)));
}

}  // namespace

void EnsureGdal() {
  static std::once_flag once;
  std::call_once(once, [] {
    GDALAllRegister();
    CPLSetErrorHandler(CPLQuietErrorHandler);
  });
}

std::string LastError() {
  const char* message = CPLGetLastErrorMsg();
  return message ? std::string(message) : std::string();
}

GeometryPtr ToOgr(const host::HostComplexPoly& area) {
  auto* multi = new OGRMultiPolygon();
  GeometryPtr result(multi);
  std::vector<OGRPolygon*> polygons;
  for (const host::HostPolyline& outer : area.OuterRings()) {
    auto* polygon = new OGRPolygon();
    polygon->addRingDirectly(RingToOgr(outer));
    multi->addGeometryDirectly(polygon);
  }
  for (const host::HostPolyline& hole : area.Holes()) {
    if (hole.VertexCount() == 0) continue;
    for (int i = 0; i < multi->getNumGeometries(); ++i) {
      auto* polygon = multi->getGeometryRef(i);
      host::HostPolyline outer = area.OuterRings()[static_cast<std::size_t>(i)];
      if (outer.ContainsPoint(hole.Vertex(0))) {
        polygon->addRingDirectly(RingToOgr(hole));
        break;
      }
    }
  }
  if (multi->getNumGeometries() == 1) {
    return GeometryPtr(multi->getGeometryRef(0)->clone());
  }
  return result;
}

host::HostComplexPoly ToHostArea(const OGRGeometry& geometry) {
  host::HostComplexPoly area;
  switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPolygon:
      AddPolygon(*geometry.toPolygon(), area);
      break;
    case wkbMultiPolygon:
      for (const OGRPolygon* polygon : *geometry.toMultiPolygon()) AddPolygon(*polygon, area);
      break;
    default:
      break;
  }
  return area;
}

}  // namespace kroki::gis::ogr
