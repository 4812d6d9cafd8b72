/*
 * Measures how far a point lies from an object's drawn shape and uses that distance to decide
 * which object a click means. ObjectAt queries the document around the click, drops objects whose
 * layer or type does not qualify, and tracks two winners in one pass: the nearest drawn shape and
 * the smallest circle or ring around the point. The second answers only when the first is empty.
 */
#include "cadhost/object_hit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "host/polyline.h"
#include "host/text_metrics.h"
#include "host/world_type.h"

namespace kroki::cadhost {
namespace {

using host::HostCoord;
using host::HostObject;

constexpr double kFar = std::numeric_limits<double>::infinity();

double PointDistance(const HostCoord& a, const HostCoord& b) { return std::hypot(a.X() - b.X(), a.Y() - b.Y()); }

double SegmentDistance(const HostCoord& p, const HostCoord& a, const HostCoord& b) {
  const double dx = b.X() - a.X();
  const double dy = b.Y() - a.Y();
  const double length2 = dx * dx + dy * dy;
  // A zero-length segment would divide by zero below, so it is measured as a point.
  if (length2 <= 0.0) return PointDistance(p, a);
  // Clamping keeps the foot of the perpendicular on the segment. For a (0,0), b (10,0) and p
  // (13,4), t is 1.3, cut to 1, and the distance is 5, measured from b.
  const double t = std::clamp(((p.X() - a.X()) * dx + (p.Y() - a.Y()) * dy) / length2, 0.0, 1.0);
  return PointDistance(p, HostCoord(a.X() + t * dx, a.Y() + t * dy));
}

double ChainDistance(const host::HostPolyline& chain, const HostCoord& p, bool closed) {
  const std::vector<HostCoord>& v = chain.Vertices();
  // Infinity loses to any real distance in the callers' std::min and fails a finite tolerance.
  if (v.empty()) return kFar;
  if (v.size() == 1) return PointDistance(p, v[0]);
  double best = kFar;
  for (std::size_t i = 0; i + 1 < v.size(); ++i) best = std::min(best, SegmentDistance(p, v[i], v[i + 1]));
  if (closed) best = std::min(best, SegmentDistance(p, v.back(), v.front()));
  return best;
}

bool HoldsPoint(const HostObject& object, const HostCoord& p) {
  if (object.TypeCode() == host::kTypeCircle) return object.ContainsPoint(p);
  return object.TypeCode() == host::kTypePolyline && object.IsRing() && object.ContainsPoint(p);
}

}  // namespace

double DistanceToObject(const HostObject& object, const HostCoord& p) {
  switch (object.TypeCode()) {
    case host::kTypePoint:
      return PointDistance(p, object.Point1());
    case host::kTypeLine:
      return SegmentDistance(p, object.Point1(), object.Point2());
    case host::kTypeCircle:
      // Measured to the rim, so the centre of a circle of radius 5 is 5 away; clicks well inside
      // are left to HoldsPoint.
      return std::fabs(PointDistance(p, object.Point1()) - object.Radius());
    case host::kTypeSymbol:
      return std::max(0.0, PointDistance(p, object.Point1()) - object.SymbolSize() / 2.0);
    case host::kTypeText: {
      if (object.TextValue().empty()) return PointDistance(p, object.Point1());
      host::HostPolyline outline = host::TextOutline(object);
      if (outline.VertexCount() >= 3 && outline.ContainsPoint(p)) return 0.0;
      return ChainDistance(outline, p, true);
    }
    case host::kTypePolyline: {
      const host::HostComplexPoly& area = object.ComplexPolygon();
      double best = kFar;
      for (const host::HostPolyline& ring : area.OuterRings())
        best = std::min(best, ChainDistance(ring, p, ring.IsClosed()));
      for (const host::HostPolyline& hole : area.Holes()) best = std::min(best, ChainDistance(hole, p, true));
      return best;
    }
    default:
      return kFar;
  }
}

std::optional<int> ObjectAt(const Document& document, const HostCoord& p, double tolerance,
                            const host::HostEnumSet& types) {
  host::HostWorldType box(HostCoord(p.X() - tolerance, p.Y() - tolerance),
                          HostCoord(p.X() + tolerance, p.Y() + tolerance));
  std::optional<int> nearest;
  double nearest_distance = kFar;
  std::optional<int> holder;
  double holder_area = kFar;
  for (int index : document.Query(box)) {
    const HostObject& object = document.Get(index);
    const int layer = object.LayerIndex();
    if (!document.LayerExists(layer)) continue;
    const cadhost::Layer& style = document.LayerAt(layer);
    if (!style.on || style.locked || !types.Matches(object.TypeCode())) continue;
    // Indices come in ascending order, so <= lets the later drawn win.
    const double distance = DistanceToObject(object, p);
    // The query box is a square, so its corners reach past the tolerance: with tolerance 2, a
    // point object offset by (1.9, 1.9) lies in the box but about 2.69 away.
    if (distance <= tolerance && distance <= nearest_distance) {
      nearest = index;
      nearest_distance = distance;
    }
    if (HoldsPoint(object, p)) {
      const double area = object.TypeCode() == host::kTypeCircle ? object.Radius() * object.Radius() * 3.14159265358979
                                                                 : std::fabs(object.Area());
      // Circle and ring areas compete directly: a circle of radius 10 (about 314) beats a 20 by 20
      // ring (400). The absolute value keeps the sign of Area() out of the comparison.
      if (area <= holder_area) {
        holder = index;
        holder_area = area;
      }
    }
  }
  return nearest ? nearest : holder;
}

}  // namespace kroki::cadhost
