#include "host/geos_ops.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "host/errors.h"
#include "host/text_metrics.h"

namespace kroki::host::geos_ops {
namespace {

void OnGeosMessage(const char* format, ...) {
  // GEOS reports problems of invalid input here; the callers see a null
  // result and fall back, so the text itself is not needed.
  (void)format;
}

// One GEOS context per thread, made on first use.
GEOSContextHandle_t Context() {
  struct Holder {
    GEOSContextHandle_t handle;
    Holder() : handle(GEOS_init_r()) {
      GEOSContext_setNoticeHandler_r(handle, OnGeosMessage);
      GEOSContext_setErrorHandler_r(handle, OnGeosMessage);
    }
    ~Holder() { GEOS_finish_r(handle); }
  };
  thread_local Holder holder;
  return holder.handle;
}

struct GeomDeleter {
  void operator()(GEOSGeometry* g) const {
    if (g) GEOSGeom_destroy_r(Context(), g);
  }
};
using Geom = std::unique_ptr<GEOSGeometry, GeomDeleter>;

GEOSCoordSequence* MakeSequence(const std::vector<HostCoord>& points, bool close) {
  const bool add_closing = close && !points.empty() && !points.front().SameAs(points.back());
  const unsigned n = static_cast<unsigned>(points.size() + (add_closing ? 1 : 0));
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(Context(), n, 2);
  for (unsigned i = 0; i < points.size(); ++i) GEOSCoordSeq_setXY_r(Context(), seq, i, points[i].X(), points[i].Y());
  if (add_closing) GEOSCoordSeq_setXY_r(Context(), seq, n - 1, points.front().X(), points.front().Y());
  if (close && !add_closing && !points.empty()) {
    // Make the closing vertex exactly equal to the first one.
    GEOSCoordSeq_setXY_r(Context(), seq, n - 1, points.front().X(), points.front().Y());
  }
  return seq;
}

// Distinct consecutive vertices, enough for a ring or a line.
int DistinctCount(const std::vector<HostCoord>& points) {
  int n = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i == 0 || !(points[i] == points[i - 1])) ++n;
  }
  return n;
}

GEOSGeometry* MakeRing(const HostPolyline& ring) {
  if (DistinctCount(ring.Vertices()) < 3) return nullptr;
  return GEOSGeom_createLinearRing_r(Context(), MakeSequence(ring.Vertices(), true));
}

Geom MakePolygon(const HostPolyline& outer, const std::vector<const HostPolyline*>& holes) {
  GEOSGeometry* shell = MakeRing(outer);
  if (!shell) return nullptr;
  std::vector<GEOSGeometry*> hole_rings;
  for (const HostPolyline* h : holes) {
    if (GEOSGeometry* r = MakeRing(*h)) hole_rings.push_back(r);
  }
  return Geom(GEOSGeom_createPolygon_r(Context(), shell, hole_rings.data(), static_cast<unsigned>(hole_rings.size())));
}

Geom MakeLine(const std::vector<HostCoord>& points) {
  if (DistinctCount(points) < 2) {
    if (points.empty()) return nullptr;
    GEOSCoordSequence* seq = MakeSequence({points.front()}, false);
    return Geom(GEOSGeom_createPoint_r(Context(), seq));
  }
  return Geom(GEOSGeom_createLineString_r(Context(), MakeSequence(points, false)));
}

Geom MakePoint(const HostCoord& p) { return Geom(GEOSGeom_createPointFromXY_r(Context(), p.X(), p.Y())); }

Geom Collect(std::vector<Geom> parts, int type) {
  std::vector<GEOSGeometry*> raw;
  for (auto& g : parts) {
    if (g) raw.push_back(g.release());
  }
  if (raw.empty()) return nullptr;
  if (raw.size() == 1) return Geom(raw.front());
  return Geom(GEOSGeom_createCollection_r(Context(), type, raw.data(), static_cast<unsigned>(raw.size())));
}

Geom MakeValidIfNeeded(Geom g) {
  if (!g) return g;
  if (GEOSisValid_r(Context(), g.get()) == 1) return g;
  Geom valid(GEOSMakeValid_r(Context(), g.get()));
  return valid ? std::move(valid) : std::move(g);
}

// An area of one outer ring: the holes that start inside it cut it.
Geom MakeSingleArea(const HostComplexPoly& area) {
  const HostPolyline& outer = area.OuterRings().front();
  std::vector<const HostPolyline*> holes;
  for (const HostPolyline& hole : area.Holes()) {
    if (hole.VertexCount() > 0 && outer.ContainsPoint(hole.Vertex(0))) holes.push_back(&hole);
  }
  return MakePolygon(outer, holes);
}

// An area of several outer rings: the union of the outer rings, each cut
// by every hole that does not hold it (an island drawn in a courtyard is
// not cut by the courtyard), so that overlapping outer rings count once.
Geom MakeUnitedArea(const HostComplexPoly& area) {
  std::vector<Geom> holes;
  for (const HostPolyline& hole : area.Holes()) holes.push_back(MakeValidIfNeeded(MakePolygon(hole, {})));
  std::vector<Geom> pieces;
  for (const HostPolyline& ring : area.OuterRings()) {
    Geom piece = MakeValidIfNeeded(MakePolygon(ring, {}));
    if (!piece) continue;
    for (const Geom& hole : holes) {
      if (!hole || GEOSCovers_r(Context(), hole.get(), piece.get()) == 1) continue;
      if (GEOSIntersects_r(Context(), hole.get(), piece.get()) != 1) continue;
      Geom cut(GEOSDifference_r(Context(), piece.get(), hole.get()));
      if (cut) piece = std::move(cut);
    }
    pieces.push_back(std::move(piece));
  }
  Geom collected = Collect(std::move(pieces), GEOS_GEOMETRYCOLLECTION);
  if (!collected) return nullptr;
  Geom united(GEOSUnaryUnion_r(Context(), collected.get()));
  return united ? std::move(united) : std::move(collected);
}

Geom MakeArea(const HostComplexPoly& area) {
  if (area.OuterRings().empty()) return nullptr;
  if (area.OuterRings().size() == 1) return MakeSingleArea(area);
  return MakeUnitedArea(area);
}

Geom ObjectGeometry(const HostObject& object) {
  switch (object.TypeCode()) {
    case kTypePoint:
    case kTypeSymbol:
      return MakePoint(object.Point1());
    case kTypeLine:
      return MakeLine({object.Point1(), object.Point2()});
    case kTypeCircle: {
      std::vector<HostCoord> ring;
      constexpr int kSegments = 72;
      for (int i = 0; i < kSegments; ++i) {
        const double t = 2.0 * std::numbers::pi * i / kSegments;
        ring.emplace_back(object.Point1().X() + object.Radius() * std::cos(t),
                          object.Point1().Y() + object.Radius() * std::sin(t));
      }
      return MakePolygon(HostPolyline(ring, true), {});
    }
    case kTypeText:
      return MakePolygon(TextOutline(object), {});
    case kTypePolyline:
      if (object.IsRing()) return MakeValidIfNeeded(MakeArea(object.ComplexPolygon()));
      return MakeLine(object.Polyline().Vertices());
    default:
      return nullptr;
  }
}

std::vector<HostCoord> SequencePoints(const GEOSGeometry* line_or_ring) {
  std::vector<HostCoord> points;
  const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(Context(), line_or_ring);
  unsigned n = 0;
  if (!seq || !GEOSCoordSeq_getSize_r(Context(), seq, &n)) return points;
  points.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    double x = 0.0;
    double y = 0.0;
    GEOSCoordSeq_getXY_r(Context(), seq, i, &x, &y);
    points.emplace_back(x, y);
  }
  return points;
}

// A ring of a GEOS polygon as a closed polyline, without the repeated
// closing vertex.
HostPolyline RingOf(const GEOSGeometry* ring) {
  std::vector<HostCoord> points = SequencePoints(ring);
  if (points.size() > 1 && points.front() == points.back()) points.pop_back();
  return HostPolyline(std::move(points), true);
}

HostPolyline ExteriorRing(const GEOSGeometry* polygon) { return RingOf(GEOSGetExteriorRing_r(Context(), polygon)); }

// Calls visit for every simple part (point, line, polygon) of g.
template <typename Visit>
void ForEachPart(const GEOSGeometry* g, Visit&& visit) {
  const int n = GEOSGetNumGeometries_r(Context(), g);
  for (int i = 0; i < n; ++i) {
    const GEOSGeometry* part = GEOSGetGeometryN_r(Context(), g, i);
    const int type = GEOSGeomTypeId_r(Context(), part);
    if (type == GEOS_MULTIPOINT || type == GEOS_MULTILINESTRING || type == GEOS_MULTIPOLYGON ||
        type == GEOS_GEOMETRYCOLLECTION) {
      if (part != g) ForEachPart(part, visit);
    } else if (GEOSisEmpty_r(Context(), part) != 1) {
      visit(part, type);
    }
  }
}

Geom Overlay(const GEOSGeometry* a, const GEOSGeometry* b, BoolOp op) {
  switch (op) {
    case BoolOp::kIntersection:
      return Geom(GEOSIntersection_r(Context(), a, b));
    case BoolOp::kDifference:
      return Geom(GEOSDifference_r(Context(), a, b));
    case BoolOp::kUnion:
      return Geom(GEOSUnion_r(Context(), a, b));
  }
  throw HostError("unknown boolean operation " + std::to_string(static_cast<int>(op)));
}

HostWorldType BoxOf(const GEOSGeometry* g) {
  double min_x = 0.0, min_y = 0.0, max_x = 0.0, max_y = 0.0;
  GEOSGeom_getXMin_r(Context(), g, &min_x);
  GEOSGeom_getYMin_r(Context(), g, &min_y);
  GEOSGeom_getXMax_r(Context(), g, &max_x);
  GEOSGeom_getYMax_r(Context(), g, &max_y);
  return HostWorldType(HostCoord(min_x, min_y), HostCoord(max_x, max_y));
}

bool Holds(const HostWorldType& outer, const HostWorldType& inner) {
  return outer.ContainsPoint(inner.LowerCorner()) && outer.ContainsPoint(inner.UpperCorner());
}

// The margin of the window of a common part, as a share of its size.
constexpr double kWindowMargin = 0.05;
// Areas of up to this many coordinates go to the overlay whole.
constexpr int kCutAbove = 2000;

}  // namespace

int BooleanOp(const HostPolyline& a, const HostPolyline& b, BoolOp op, HostPolyList& pieces) {
  if (op != BoolOp::kIntersection && op != BoolOp::kDifference && op != BoolOp::kUnion) {
    throw HostError("unknown boolean operation " + std::to_string(static_cast<int>(op)));
  }
  Geom ga = MakePolygon(a, {});
  Geom gb = MakePolygon(b, {});
  if (!ga || !gb) {
    // A degenerate ring adds nothing to a union and removes nothing from a
    // difference; an intersection with it is empty.
    const HostPolyline* kept = nullptr;
    if (op == BoolOp::kUnion) kept = ga ? &a : (gb ? &b : nullptr);
    if (op == BoolOp::kDifference && ga) kept = &a;
    if (!kept) return 0;
    HostPolyline copy = *kept;
    copy.SetClosed(true);
    pieces.Add(std::move(copy));
    return 1;
  }
  Geom result = Overlay(ga.get(), gb.get(), op);
  if (!result) {
    // Invalid input (a self-touching ring): repair both and try again.
    ga = MakeValidIfNeeded(std::move(ga));
    gb = MakeValidIfNeeded(std::move(gb));
    result = Overlay(ga.get(), gb.get(), op);
    if (!result) throw HostError("boolean operation failed on invalid rings");
  }
  int added = 0;
  ForEachPart(result.get(), [&](const GEOSGeometry* part, int type) {
    if (type != GEOS_POLYGON) return;
    pieces.Add(ExteriorRing(part));
    ++added;
  });
  return added;
}

bool Covers(const HostPolyline& a, const HostPolyline& b) {
  Geom ga = MakeValidIfNeeded(MakePolygon(a, {}));
  if (!ga) return false;
  Geom gb =
      b.IsRing() && DistinctCount(b.Vertices()) >= 3 ? MakeValidIfNeeded(MakePolygon(b, {})) : MakeLine(b.Vertices());
  if (!gb) return false;
  return GEOSCovers_r(Context(), ga.get(), gb.get()) == 1;
}

struct RingCovers::State {
  explicit State(const HostPolyline& a) : ring(a), has_area(DistinctCount(a.Vertices()) >= 3) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (prepared) GEOSPreparedGeom_destroy_r(Context(), prepared);
  }

  // Makes the ring's area as Covers makes it: valid when it is a valid
  // geometry that is not empty, and then prepared.
  void Make() {
    made = true;
    Geom made_area = MakePolygon(ring, {});
    if (!made_area) return;
    // MakeValidIfNeeded, keeping what it learns of the validity.
    if (GEOSisValid_r(Context(), made_area.get()) == 1) {
      valid = true;
    } else if (Geom repaired{GEOSMakeValid_r(Context(), made_area.get())}) {
      made_area = std::move(repaired);
      valid = GEOSisValid_r(Context(), made_area.get()) == 1;
    }
    area = std::move(made_area);
    if (valid && GEOSisEmpty_r(Context(), area.get()) != 0) valid = false;
    if (valid) prepared = GEOSPrepare_r(Context(), area.get());
  }

  const HostPolyline& ring;
  const bool has_area;  // MakePolygon gives an area
  bool made = false;
  Geom area;
  bool valid = false;
  const GEOSPreparedGeometry* prepared = nullptr;
};

RingCovers::RingCovers(const HostPolyline& a) : state_(std::make_unique<State>(a)) {}

RingCovers::~RingCovers() = default;

bool RingCovers::Covers(const HostPolyline& b) const {
  if (!state_->has_area) return false;
  const bool b_is_area = b.IsRing() && DistinctCount(b.Vertices()) >= 3;
  if (b_is_area && b.Vertices() == state_->ring.Vertices()) return true;
  if (!state_->made) state_->Make();
  if (!state_->area) return false;
  Geom gb = b_is_area ? MakeValidIfNeeded(MakePolygon(b, {})) : MakeLine(b.Vertices());
  if (!gb) return false;
  if (state_->prepared) return GEOSPreparedCovers_r(Context(), state_->prepared, gb.get()) == 1;
  return GEOSCovers_r(Context(), state_->area.get(), gb.get()) == 1;
}

double AreaOf(const HostComplexPoly& area) {
  Geom g = MakeValidIfNeeded(MakeArea(area));
  double result = 0.0;
  if (!g || GEOSArea_r(Context(), g.get(), &result) != 1) return 0.0;
  return result;
}

struct AreaGeometry::State {
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (prepared) GEOSPreparedGeom_destroy_r(Context(), prepared);
  }

  Geom geometry;
  int points = 0;     // coordinates of the geometry
  HostWorldType box;  // its extent
  // Made when first asked for by OverlapAreas: the geometry indexed for
  // questions, and the area less a band along its boundary.
  mutable const GEOSPreparedGeometry* prepared = nullptr;
  mutable Geom shrunk;
  mutable bool shrunk_made = false;
};

AreaGeometry::AreaGeometry(const HostComplexPoly& area) : state_(std::make_unique<State>()) {
  state_->geometry = MakeValidIfNeeded(MakeArea(area));
  if (const GEOSGeometry* g = state_->geometry.get(); g && GEOSisEmpty_r(Context(), g) != 1) {
    state_->points = GEOSGetNumCoordinates_r(Context(), g);
    state_->box = BoxOf(g);
  }
}

AreaGeometry::~AreaGeometry() = default;

std::vector<HostComplexPoly> CommonAreas(const HostComplexPoly& a, const HostComplexPoly& b) {
  return CommonAreas(AreaGeometry(a), AreaGeometry(b));
}

namespace {

// The part of a large valid area within window, when cutting it there is
// worth it and gives a valid area; null when the whole area is to be used.
Geom NearPart(const AreaGeometry::State& area, const HostWorldType& window) {
  if (area.points <= kCutAbove || Holds(window, area.box)) return nullptr;
  const HostCoord& low = window.LowerCorner();
  const HostCoord& high = window.UpperCorner();
  Geom near(GEOSClipByRect_r(Context(), area.geometry.get(), low.X(), low.Y(), high.X(), high.Y()));
  if (!near) return nullptr;
  // Cutting is quick but not robust: a cut that leaves most of the area, or
  // that is not a valid area (a ring that touches the window's edge), is
  // not used.
  if (GEOSGetNumCoordinates_r(Context(), near.get()) > area.points / 4) return nullptr;
  if (GEOSisValid_r(Context(), near.get()) != 1) return nullptr;
  return near;
}

}  // namespace

std::vector<HostComplexPoly> CommonAreas(const AreaGeometry& a, const AreaGeometry& b) {
  std::vector<HostComplexPoly> pieces;
  const AreaGeometry::State& sa = a.Get();
  const AreaGeometry::State& sb = b.Get();
  const GEOSGeometry* ga = sa.geometry.get();
  const GEOSGeometry* gb = sb.geometry.get();
  if (!ga || !gb) return pieces;  // a degenerate area has no common part
  if (!sa.box.Intersects(sb.box)) return pieces;
  // The common part lies in both extents. A large area is cut to that
  // window (with a margin, so that no cut edge comes near the common part)
  // before the overlay: the overlay, and above all its retries with
  // snapping when nearly coinciding edges defeat the first try, cost the
  // whole size of their input, and a parcel of a million vertices meets
  // each small neighbour only along a few of them.
  const HostCoord& a_low = sa.box.LowerCorner();
  const HostCoord& a_high = sa.box.UpperCorner();
  const HostCoord& b_low = sb.box.LowerCorner();
  const HostCoord& b_high = sb.box.UpperCorner();
  HostWorldType window(HostCoord(std::max(a_low.X(), b_low.X()), std::max(a_low.Y(), b_low.Y())),
                       HostCoord(std::min(a_high.X(), b_high.X()), std::min(a_high.Y(), b_high.Y())));
  const double margin = kWindowMargin * std::max({window.Width(), window.Height(), 1.0});
  window.Grow(margin, margin);
  const Geom near_a = NearPart(sa, window);
  const Geom near_b = NearPart(sb, window);
  Geom common(GEOSIntersection_r(Context(), near_a ? near_a.get() : ga, near_b ? near_b.get() : gb));
  if (!common) throw HostError("the common part of two areas could not be computed");
  ForEachPart(common.get(), [&](const GEOSGeometry* part, int type) {
    if (type != GEOS_POLYGON) return;
    HostComplexPoly piece;
    piece.AddOuterRing(ExteriorRing(part));
    const int holes = GEOSGetNumInteriorRings_r(Context(), part);
    for (int i = 0; i < holes; ++i) piece.AddHole(RingOf(GEOSGetInteriorRingN_r(Context(), part, i)));
    pieces.push_back(std::move(piece));
  });
  return pieces;
}

namespace {

// The width of the band along an area's boundary that OverlapAreas does
// not count as overlapping: far below what a survey measures, and far
// above the rounding of coordinates in metres (about 1e-9 m at a northing
// of 4,500 km).
constexpr double kTouchBand = 1e-6;
// Segments per quarter circle where the band turns round a corner.
constexpr int kBandQuadrantSegments = 2;

const GEOSPreparedGeometry* PreparedOf(const AreaGeometry::State& area) {
  if (!area.prepared) area.prepared = GEOSPrepare_r(Context(), area.geometry.get());
  return area.prepared;
}

// The area less the band along its boundary; null when nothing is left.
const GEOSGeometry* ShrunkOf(const AreaGeometry::State& area) {
  if (!area.shrunk_made) {
    area.shrunk_made = true;
    Geom shrunk(GEOSBuffer_r(Context(), area.geometry.get(), -kTouchBand, kBandQuadrantSegments));
    if (shrunk && GEOSisEmpty_r(Context(), shrunk.get()) != 1) area.shrunk = std::move(shrunk);
  }
  return area.shrunk.get();
}

}  // namespace

std::vector<HostComplexPoly> OverlapAreas(const AreaGeometry& a, const AreaGeometry& b) {
  const AreaGeometry::State& sa = a.Get();
  const AreaGeometry::State& sb = b.Get();
  if (!sa.geometry || !sb.geometry || !sa.box.Intersects(sb.box)) return {};
  // Neighbouring parcels share their sides, and a side digitised with many
  // vertices lies on its neighbour's only up to rounding: those nearly
  // coinciding edges are the overlay's hardest case (it fails, then
  // retries with snapping, at a cost that grows with every vertex of the
  // side). Whether anything beyond the band is common is a quick indexed
  // question instead: the smaller area, less its band, against the larger.
  const bool a_smaller = sa.points <= sb.points;
  const AreaGeometry::State& smaller = a_smaller ? sa : sb;
  const AreaGeometry::State& larger = a_smaller ? sb : sa;
  const GEOSGeometry* inner = ShrunkOf(smaller);
  const GEOSPreparedGeometry* indexed = PreparedOf(larger);
  if (inner && indexed && GEOSPreparedIntersects_r(Context(), indexed, inner) == 0) return {};
  return CommonAreas(a, b);
}

Intersection Intersect(const HostObject& a, const HostObject& b) {
  Intersection result;
  Geom ga = ObjectGeometry(a);
  Geom gb = ObjectGeometry(b);
  if (!ga || !gb) return result;
  Geom common(GEOSIntersection_r(Context(), ga.get(), gb.get()));
  if (!common || GEOSisEmpty_r(Context(), common.get()) == 1) return result;

  // Lines of the common part are merged first, so that a border shared
  // along several edges comes out as one piece.
  std::vector<GEOSGeometry*> lines;
  std::vector<const GEOSGeometry*> polygons;
  std::vector<const GEOSGeometry*> points;
  ForEachPart(common.get(), [&](const GEOSGeometry* part, int type) {
    if (type == GEOS_POLYGON) {
      polygons.push_back(part);
    } else if (type == GEOS_LINESTRING || type == GEOS_LINEARRING) {
      lines.push_back(GEOSGeom_clone_r(Context(), part));
    } else if (type == GEOS_POINT) {
      points.push_back(part);
    }
  });
  Geom merged;
  if (!lines.empty()) {
    Geom multi(GEOSGeom_createCollection_r(Context(), GEOS_MULTILINESTRING, lines.data(),
                                           static_cast<unsigned>(lines.size())));
    merged.reset(GEOSLineMerge_r(Context(), multi.get()));
  }
  std::vector<const GEOSGeometry*> merged_lines;
  if (merged) {
    ForEachPart(merged.get(), [&](const GEOSGeometry* part, int type) {
      if (type == GEOS_LINESTRING) merged_lines.push_back(part);
    });
  }
  result.count = static_cast<int>(polygons.size() + merged_lines.size() + points.size());

  // Longest piece: areas before lines before points; among areas the
  // largest, among lines the longest.
  double best = -1.0;
  for (const GEOSGeometry* p : polygons) {
    double area = 0.0;
    GEOSArea_r(Context(), p, &area);
    if (area > best) {
      best = area;
      result.longest = ExteriorRing(p);
    }
  }
  if (!polygons.empty()) return result;
  for (const GEOSGeometry* l : merged_lines) {
    double length = 0.0;
    GEOSLength_r(Context(), l, &length);
    if (length > best) {
      best = length;
      result.longest = HostPolyline(SequencePoints(l), false);
    }
  }
  if (!merged_lines.empty()) return result;
  if (!points.empty()) {
    double x = 0.0;
    double y = 0.0;
    GEOSGeomGetX_r(Context(), points.front(), &x);
    GEOSGeomGetY_r(Context(), points.front(), &y);
    result.longest = HostPolyline({HostCoord(x, y)}, false);
  }
  return result;
}

}  // namespace kroki::host::geos_ops
