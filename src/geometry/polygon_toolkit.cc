/*
 * Turns host polylines into integer paths, hands them to Clipper for union, difference,
 * intersection and offset, and turns the result back into polylines; bearing helpers and an
 * integer sort stand beside this. The outline operations truncate coordinates at the scale that
 * scale_ gives, OffsetArea rounds at that same scale, and IntersectAreas rounds at a fixed one.
 * Scale() is asked again by each conversion, so scale_ has to give the same value from the start
 * of an operation to its end, or the result comes back at another size.
 */
#include "geometry/polygon_toolkit.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

namespace kroki::geometry {

using host::HostComplexPoly;
using host::HostCoord;
using host::HostObject;
using host::HostPolyline;

namespace {

// IntersectAreas uses this in both directions, so its result does not depend on the profile's
// scale and a bad setting there cannot make it throw.
constexpr std::int64_t kFixedScale = 1000000;

ClipperLib::Path ToClipper(const IntPath& path) {
  ClipperLib::Path out;
  out.reserve(path.size());
  for (const IntPoint& p : path) out.emplace_back(p.x, p.y);
  return out;
}

IntPath FromClipper(const ClipperLib::Path& path) {
  IntPath out;
  out.reserve(path.size());
  for (const ClipperLib::IntPoint& p : path) out.push_back({p.X, p.Y});
  return out;
}

// For an unknown kind, false is returned and `join` stays unset. The callers then add no path to
// the offset, which leaves its result empty.
bool JoinTypeOf(int join_kind, ClipperLib::JoinType& join) {
  switch (join_kind) {
    case kJoinRound:
      join = ClipperLib::jtRound;
      return true;
    case kJoinMiter:
      join = ClipperLib::jtMiter;
      return true;
    case kJoinSquare:
      join = ClipperLib::jtSquare;
      return true;
    default:
      return false;
  }
}

// A ring of the fixed-scale form: counter-clockwise as Clipper counts
// (positive signed area), without a repeated closing vertex.
ClipperLib::Path FixedScaleRing(HostPolyline ring) {
  if (ring.SignedArea() < 0.0) ring.Reverse();
  std::vector<HostCoord> vertices = ring.Vertices();
  // Clipper closes a polygon path by itself, so a last vertex that repeats the first is dropped.
  if (vertices.size() > 1 && vertices.back().SameAs(vertices.front())) vertices.pop_back();
  ClipperLib::Path path;
  path.reserve(vertices.size());
  for (const HostCoord& v : vertices) path.emplace_back(Rounded(v.X(), kFixedScale), Rounded(v.Y(), kFixedScale));
  return path;
}

HostPolyline FixedScaleBack(const ClipperLib::Path& path) {
  HostPolyline out;
  for (const ClipperLib::IntPoint& p : path) {
    out.AddVertex(HostCoord(static_cast<double>(p.X) / kFixedScale, static_cast<double>(p.Y) / kFixedScale));
  }
  return out;
}

}  // namespace

// The cast cuts off the fraction, so a product just under a whole number loses a unit: 0.29 at k =
// 100 is 28.999... in a double and gives 28, where Rounded gives 29. Negative values move up
// toward zero.
std::int64_t Truncated(double value, std::int64_t k) {
  return static_cast<std::int64_t>(value * static_cast<double>(k));
}

std::int64_t Rounded(double value, std::int64_t k) {
  // nearbyint rounds halves to even in the default rounding mode.
  return static_cast<std::int64_t>(std::nearbyint(value * static_cast<double>(k)));
}

// A scale of 0 would put every coordinate on 0 and make FromPath divide by zero, so it is refused
// here, before any conversion.
std::int64_t PolygonToolkit::Scale() const {
  const std::int64_t k = scale_();
  if (k < 1) {
    throw ToolkitError(
        "Koor. Digit (Koor_digit) must be a whole number of at least 1 to turn coordinates into "
        "whole numbers; the profile holds " +
        std::to_string(k));
  }
  return k;
}

IntPath PolygonToolkit::ToPathTruncated(const HostPolyline& outline, bool skip_repeated) const {
  const std::int64_t k = Scale();
  IntPath path;
  path.reserve(static_cast<std::size_t>(outline.VertexCount()));
  for (int i = 0; i < outline.VertexCount(); ++i) {
    const HostCoord& v = outline.Vertex(i);
    // Compared with the vertex before it in the outline, ahead of truncation. Different vertices
    // can therefore still land on the same grid point, and a closing vertex equal to the first one
    // stays in.
    if (skip_repeated && i > 0 && v.SameAs(outline.Vertex(i - 1))) continue;
    path.push_back({Truncated(v.X(), k), Truncated(v.Y(), k)});
  }
  return path;
}

// The path must have been made at the scale in force now: 1234 at k = 100 becomes 12.34. The
// polyline is not marked closed here; AreaRings does that for its own rings.
HostPolyline PolygonToolkit::FromPath(const IntPath& path) const {
  const std::int64_t k = Scale();
  HostPolyline out = app_.NewPolyline();
  for (const IntPoint& p : path) {
    HostCoord c = app_.NewCoord(0, 0, 0);
    c.SetX(static_cast<double>(p.x) / static_cast<double>(k));
    c.SetY(static_cast<double>(p.y) / static_cast<double>(k));
    out.AddVertex(c);
  }
  return out;
}

HostPolyline PolygonToolkit::OffsetOutline(const HostPolyline& outline, int join_kind, double distance) const {
  const IntPath path = ToPathTruncated(outline, false);
  // Miter limit 2.0 and arc tolerance 0.25. The tolerance counts in grid units, so the fineness of
  // round corners follows the scale.
  ClipperLib::ClipperOffset offset(2.0, 0.25);
  ClipperLib::JoinType join;
  if (JoinTypeOf(join_kind, join)) offset.AddPath(ToClipper(path), join, ClipperLib::etClosedPolygon);
  ClipperLib::Paths result;
  // The distance has to be in grid units like the path: 2.5 metres at k = 100 is 250.
  offset.Execute(result, distance * static_cast<double>(Scale()));
  if (result.empty()) return app_.NewPolyline();
  return FromPath(FromClipper(result.front()));
}

namespace {

// Runs a boolean operation of closed paths with the non-zero rule and
// collects the points of every ring, ring after ring.
IntPath RunAndConcatenate(const ClipperLib::Paths& subjects, const ClipperLib::Paths& clips, ClipperLib::ClipType type,
                          bool clean) {
  ClipperLib::Clipper clipper;
  for (const ClipperLib::Path& p : subjects) clipper.AddPath(p, ClipperLib::ptSubject, true);
  for (const ClipperLib::Path& p : clips) clipper.AddPath(p, ClipperLib::ptClip, true);
  ClipperLib::Paths result;
  if (!clipper.Execute(type, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero)) result.clear();
  // 1.415 grid units is just over the diagonal of one grid cell, so the cleaning takes out
  // vertices that lie a single grid step from their neighbour, diagonal steps included.
  if (clean) ClipperLib::CleanPolygons(result, 1.415);
  // The borders between rings are lost here: two separate squares come back as one run of eight
  // points. Callers that need the rings apart use UnionRings or SubtractRings.
  IntPath points;
  for (const ClipperLib::Path& ring : result) {
    for (const ClipperLib::IntPoint& p : ring) points.push_back({p.X, p.Y});
  }
  return points;
}

}  // namespace

HostPolyline PolygonToolkit::UnionOutlines(const HostPolyline& a, const HostPolyline& b) const {
  const ClipperLib::Path pa = ToClipper(ToPathTruncated(a, true));
  const ClipperLib::Path pb = ToClipper(ToPathTruncated(b, true));
  // b is the subject and a the clip. A union covers the same area either way, unlike
  // SubtractOutline, where a has to be the subject.
  return FromPath(RunAndConcatenate({pb}, {pa}, ClipperLib::ctUnion, false));
}

HostPolyline PolygonToolkit::UnionOutlineSet(const std::vector<HostObject>& picked) const {
  ClipperLib::Paths subjects;
  for (const HostObject& object : picked) subjects.push_back(ToClipper(ToPathTruncated(object.Polyline(), true)));
  return FromPath(RunAndConcatenate(subjects, {}, ClipperLib::ctUnion, true));
}

HostPolyline PolygonToolkit::SubtractOutline(const HostPolyline& a, const HostPolyline& b) const {
  const ClipperLib::Path pa = ToClipper(ToPathTruncated(a, true));
  const ClipperLib::Path pb = ToClipper(ToPathTruncated(b, true));
  return FromPath(RunAndConcatenate({pa}, {pb}, ClipperLib::ctDifference, false));
}

namespace {

// The rings of a result that are areas, not slivers, largest first.
std::vector<HostPolyline> AreaRings(const PolygonToolkit& toolkit, ClipperLib::Paths result) {
  // Compared with twice the area over the perimeter, which for a long strip is nearly its width. A
  // strip of 1000 by 4 units gives 8000 / 2008 = 3.98 and is dropped; 1000 by 6 gives 5.96 and
  // stays. Exactly 5.0, as for a square of 10 by 10, also stays.
  const double sliver_width = 5.0;  // grid units
  std::vector<std::pair<double, ClipperLib::Path>> kept;
  for (ClipperLib::Path& ring : result) {
    if (ring.size() < 3) continue;
    // Clipper gives holes a negative area. With the sign removed, a hole is measured and ranked
    // like an outer ring, so an area with a hole yields more than one polyline.
    const double area = std::fabs(ClipperLib::Area(ring));
    double perimeter = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const ClipperLib::IntPoint& a = ring[i];
      const ClipperLib::IntPoint& b = ring[(i + 1) % ring.size()];
      perimeter += std::hypot(static_cast<double>(b.X - a.X), static_cast<double>(b.Y - a.Y));
    }
    if (perimeter <= 0.0 || 2.0 * area / perimeter < sliver_width) continue;
    kept.emplace_back(area, std::move(ring));
  }
  // Stable, so rings of equal area keep the order in which Clipper returned them.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<HostPolyline> rings;
  for (const auto& [area, ring] : kept) {
    HostPolyline outline = toolkit.FromPath(FromClipper(ring));
    outline.SetClosed(true);
    rings.push_back(std::move(outline));
  }
  return rings;
}

}  // namespace

std::vector<HostPolyline> PolygonToolkit::UnionRings(const std::vector<HostPolyline>& outlines) const {
  ClipperLib::Clipper clipper;
  for (const HostPolyline& outline : outlines) {
    clipper.AddPath(ToClipper(ToPathTruncated(outline, true)), ClipperLib::ptSubject, true);
  }
  ClipperLib::Paths result;
  if (!clipper.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero)) result.clear();
  // Cleaned before AreaRings measures, so that width and order are those of the final vertices. A
  // ring that the cleaning reduces below three points is dropped there.
  ClipperLib::CleanPolygons(result, 1.415);
  return AreaRings(*this, std::move(result));
}

std::vector<HostPolyline> PolygonToolkit::SubtractRings(const HostPolyline& a, const HostPolyline& b) const {
  ClipperLib::Clipper clipper;
  clipper.AddPath(ToClipper(ToPathTruncated(a, true)), ClipperLib::ptSubject, true);
  clipper.AddPath(ToClipper(ToPathTruncated(b, true)), ClipperLib::ptClip, true);
  ClipperLib::Paths result;
  if (!clipper.Execute(ClipperLib::ctDifference, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero)) {
    result.clear();
  }
  // There is no cleaning here; the thin strips that truncation leaves along shared sides are taken
  // out by the width test in AreaRings.
  return AreaRings(*this, std::move(result));
}

HostComplexPoly PolygonToolkit::IntersectAreas(const HostObject& a, const HostObject& b) const {
  try {
    ClipperLib::Clipper clipper;
    const auto add_rings = [&](const HostComplexPoly& area, ClipperLib::PolyType type) {
      // FixedScaleRing gives outer rings and holes the same direction, so direction cannot mark a
      // hole. The even-odd rule does it instead: a point in a hole lies inside two rings and
      // counts as outside. With the non-zero rule the holes would be filled.
      for (const HostPolyline& ring : area.OuterRings()) clipper.AddPath(FixedScaleRing(ring), type, true);
      for (const HostPolyline& ring : area.Holes()) clipper.AddPath(FixedScaleRing(ring), type, true);
    };
    add_rings(a.ComplexPolygon(), ClipperLib::ptSubject);
    add_rings(b.ComplexPolygon(), ClipperLib::ptClip);
    ClipperLib::Paths result;
    if (!clipper.Execute(ClipperLib::ctIntersection, result, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd)) {
      return app_.NewComplexPoly();
    }
    HostComplexPoly out = app_.NewComplexPoly();
    for (const ClipperLib::Path& ring : result) {
      // In Clipper's result the sign of the area tells the rings apart: positive for an outer
      // ring, negative for a hole.
      if (ClipperLib::Area(ring) > 0.0) {
        out.AddOuterRing(FixedScaleBack(ring));
      } else {
        out.AddHole(FixedScaleBack(ring));
      }
    }
    return out;
  } catch (const std::exception&) {
    // Clipper throws for coordinates out of its range; the caller sees no
    // common part.
    return app_.NewComplexPoly();
  }
}

std::optional<HostPolyline> PolygonToolkit::CommonPart(const HostObject& a, const HostObject& b) const {
  // The arguments go to the host in swapped order. When it reports several common parts, just the
  // one in `longest` is returned.
  host::Intersection common = app_.IntersectObjects(b, a);
  if (common.count < 1) return std::nullopt;
  return std::move(common.longest);
}

PolygonSet PolygonToolkit::OffsetArea(const HostObject& area, int join_kind, double distance) const {
  // Read once, so that vertices and distance share one scale. The returned paths stay in these
  // units, and the caller has to divide by the same k to get metres.
  const std::int64_t k = Scale();
  ClipperLib::Paths paths;
  const auto add = [&](HostPolyline ring) {
    if (ring.SignedArea() < 0.0) ring.Reverse();
    std::vector<HostCoord> vertices = ring.Vertices();
    if (vertices.size() > 1 && vertices.back().SameAs(vertices.front())) vertices.pop_back();
    ClipperLib::Path path;
    for (const HostCoord& v : vertices) path.emplace_back(Rounded(v.X(), k), Rounded(v.Y(), k));
    paths.push_back(std::move(path));
  };
  const HostComplexPoly& geometry = area.ComplexPolygon();
  for (const HostPolyline& ring : geometry.OuterRings()) add(ring);
  for (const HostPolyline& ring : geometry.Holes()) add(ring);
  ClipperLib::ClipperOffset offset(2.0, 0.25);
  ClipperLib::JoinType join;
  if (JoinTypeOf(join_kind, join)) offset.AddPaths(paths, join, ClipperLib::etClosedPolygon);
  ClipperLib::Paths result;
  offset.Execute(result, distance * static_cast<double>(k));
  PolygonSet out;
  for (const ClipperLib::Path& p : result) out.push_back(FromClipper(p));
  return out;
}

// Uses the half-angle formula, which needs no quadrant cases: dx = 0, dy = 1 gives 2 * atan(-1) =
// -100 grads, plus 200 is 100. The denominator is zero for a direction along +X and for two equal
// points; both return 0.
double BearingGrads(double dx, double dy) {
  const double s = std::sqrt(dx * dx + dy * dy);
  const double denominator = dx - s;
  if (denominator == 0.0) return 0.0;
  double result = 2.0 * std::atan(dy / denominator) * 200.0 / std::numbers::pi + 200.0;
  // Just below the +X axis the sum can round up to a full circle, which would leave the range [0,
  // 400).
  if (result == 400.0) result = 0.0;
  return result;
}

double QuadrantBearing(double dx, double dy) {
  // The axes come first because dx = 0 would divide by zero below. Two zero differences give 0.
  if (dx == 0.0 || dy == 0.0) {
    if (dy == 0.0) return dx < 0.0 ? 200.0 : 0.0;
    return dy > 0.0 ? 100.0 : 300.0;
  }
  // The acute angle to the X axis, between 0 and 100 grads, which the signs then place: dx = -1,
  // dy = 1 has e = 50 and gives 150; dx = 1, dy = -1 gives 350.
  const double e = std::atan(std::fabs(dy / dx)) * 200.0 / std::numbers::pi;
  if (dy > 0.0 && dx > 0.0) return e;
  if (dy > 0.0 && dx < 0.0) return 200.0 - e;
  if (dy < 0.0 && dx < 0.0) return 200.0 + e;
  return 400.0 - e;
}

// The reverse of the bearing functions: the first coordinate takes the cosine because 0 grads
// points along +X. Bearing 100 and distance 5 add 5 to Y and, up to rounding, nothing to X.
HostCoord PolarPoint(const HostCoord& origin, double bearing, double distance) {
  const double t = bearing * std::numbers::pi / 200.0;
  return HostCoord(origin.X() + distance * std::cos(t), origin.Y() + distance * std::sin(t));
}

namespace {

// Both bounds are inclusive and must be valid indexes. The left part is sorted by recursion and
// the right part by the next turn of the loop.
void QuickSort(std::vector<int>& values, int low, int high) {
  while (low < high) {
    // Middle pivot; the halving is done on unsigned values so that it
    // never overflows.
    const int pivot = values[static_cast<std::size_t>((static_cast<unsigned>(low) + static_cast<unsigned>(high)) / 2u)];
    int i = low;
    int j = high;
    while (i <= j) {
      // Compared directly: a difference of two ints may overflow.
      while (values[static_cast<std::size_t>(i)] < pivot) ++i;
      while (values[static_cast<std::size_t>(j)] > pivot) --j;
      // Values equal to the pivot are swapped too, since both indexes must move on; otherwise two
      // equal values would hold the loop forever.
      if (i <= j) {
        std::swap(values[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(j)]);
        ++i;
        --j;
      }
    }
    if (low < j) QuickSort(values, low, j);
    // After the partition j is below i, and anything between them equals the pivot and is already
    // in place, so the rest starts at i.
    low = i;
  }
}

}  // namespace

// `high` is the last index to sort, not a count: {5, 3, 9, 1} with high = 1 becomes {3, 5, 9, 1}.
// With high = 10 it is cut to 3 and the whole array is sorted.
void SortIntegers(std::vector<int>& values, int high) {
  if (values.empty() || high < 1) return;
  high = std::min<int>(high, static_cast<int>(values.size()) - 1);
  QuickSort(values, 0, high);
}

}  // namespace kroki::geometry
