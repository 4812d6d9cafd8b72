/*
 * Starts GDAL and carries areas between host rings and OGR polygons. Host rings are closed by a
 * flag and keep the northing as X, OGR rings repeat their first point and keep the easting as x;
 * the ring helpers make both changes, one for each direction. InsidePoint and Dissolve each try a
 * quick way first and turn to a slower one when its result does not hold. The driver list and the
 * error handler belong to the whole process, so EnsureGdal has to run before a dataset is opened.
 */
#include "gis/gdal/ogr_support.h"

#include <cmath>
#include <mutex>
#include <utility>

#include <geos_c.h>
#include <ogr_api.h>

#include <cpl_conv.h>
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
    // A square arrives as five points and is kept as four.
    line.MutableVertices().pop_back();
  }
  line.SetClosed(true);
  return line;
}

OGRLinearRing* RingToOgr(const host::HostPolyline& ring) {
  auto* out = new OGRLinearRing();
  // The host's Y is the easting and so becomes OGR's x.
  for (const host::HostCoord& p : ring.Vertices()) out->addPoint(p.Y(), p.X());
  out->closeRings();
  return out;
}

void AddPolygon(const OGRPolygon& polygon, host::HostComplexPoly& area) {
  const OGRLinearRing* exterior = polygon.getExteriorRing();
  // A triangle with its first point repeated has four points, the least that encloses an area.
  // Without a usable outline the holes are dropped too.
  if (!exterior || exterior->getNumPoints() < 4) return;
  area.AddOuterRing(RingToHost(*exterior));
  for (int i = 0; i < polygon.getNumInteriorRings(); ++i) area.AddHole(RingToHost(*polygon.getInteriorRing(i)));
}

}  // namespace

void EnsureGdal() {
  static std::once_flag once;
  std::call_once(once, [] {
    GDALAllRegister();
    // The quiet handler only stops the printing; GDAL still records the message that LastError
    // reads.
    CPLSetErrorHandler(CPLQuietErrorHandler);
  });
}

std::string LastError() {
  const char* message = CPLGetLastErrorMsg();
  return message ? std::string(message) : std::string();
}

ScopedThreadConfigOption::ScopedThreadConfigOption(std::string key, const std::string& value) : key_(std::move(key)) {
  // The former value is copied because the pointer belongs to GDAL and the next call replaces the
  // option.
  if (const char* previous = CPLGetThreadLocalConfigOption(key_.c_str(), nullptr)) previous_ = previous;
  CPLSetThreadLocalConfigOption(key_.c_str(), value.c_str());
}

ScopedThreadConfigOption::~ScopedThreadConfigOption() {
  // A null value removes the thread's option, so one that was not set before does not come back as
  // an empty string.
  CPLSetThreadLocalConfigOption(key_.c_str(), previous_ ? previous_->c_str() : nullptr);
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
    // Only the hole's first vertex is tested, and the first outer ring that contains it takes the
    // hole. A hole that lies in none is left out.
    for (int i = 0; i < multi->getNumGeometries(); ++i) {
      auto* polygon = multi->getGeometryRef(i);
      // Polygon i was built from outer ring i, so one index serves both lists.
      host::HostPolyline outer = area.OuterRings()[static_cast<std::size_t>(i)];
      if (outer.ContainsPoint(hole.Vertex(0))) {
        polygon->addRingDirectly(RingToOgr(hole));
        break;
      }
    }
  }
  if (multi->getNumGeometries() == 1) {
    // A single outer ring gives a plain polygon. It is cloned because the multipolygon still owns
    // its member and is destroyed on return.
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

host::HostCoord InsidePoint(const OGRGeometry& polygon, const host::HostComplexPoly& area) {
  // The area must have at least one outer ring, as front() needs one; AddArea checks this before
  // it calls.
  const host::HostCoord centroid = area.OuterRings().front().Centroid();
  // The centroid of a C-shaped parcel can fall in its notch, or exactly on the border, and is then
  // refused.
  if (area.ContainsPoint(centroid) && !area.TouchesPoint(centroid)) return centroid;
  GeometryPtr inside(
      OGRGeometry::FromHandle(OGR_G_PointOnSurface(OGRGeometry::ToHandle(const_cast<OGRGeometry*>(&polygon)))));
  if (inside && wkbFlatten(inside->getGeometryType()) == wkbPoint) {
    return ToHost(inside->toPoint()->getX(), inside->toPoint()->getY());
  }
  return centroid;
}

GeometryPtr Dissolve(const OGRGeometry& parts) {
  double total = 0.0;
  for (const OGRGeometry* part : *parts.toGeometryCollection()) {
    if (OGR_GT_IsSurface(wkbFlatten(part->getGeometryType()))) total += part->toSurface()->get_Area();
  }
  GEOSContextHandle_t context = OGRGeometry::createGEOSContext();
  GeometryPtr result;
  if (GEOSGeometry* input = parts.exportToGEOS(context)) {
    if (GEOSGeometry* united = GEOSCoverageUnion_r(context, input)) {
      double area = 0.0;
      const bool one_area =
          GEOSGeomTypeId_r(context, united) == GEOS_POLYGON ||
          (GEOSGeomTypeId_r(context, united) == GEOS_MULTIPOLYGON && GEOSGetNumGeometries_r(context, united) >= 1);
      // The area check finds overlaps, which total counts twice and a union once. For parts of
      // 10,000 in all the tolerance is 0.00001 + 0.000001 = 0.000011. The GEOS calls are compared
      // with 1 because isValid reports an exception as 2.
      if (one_area && GEOSisValid_r(context, united) == 1 && GEOSArea_r(context, united, &area) == 1 &&
          std::fabs(area - total) <= 1e-9 * total + 1e-6) {
        result.reset(OGRGeometryFactory::createFromGEOS(context, united));
      }
      GEOSGeom_destroy_r(context, united);
    }
    GEOSGeom_destroy_r(context, input);
  }
  OGRGeometry::freeGEOSContext(context);
  if (!result) result.reset(parts.UnionCascaded());
  return result;
}

}  // namespace kroki::gis::ogr
