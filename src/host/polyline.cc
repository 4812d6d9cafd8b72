/*
 * Measures rings, tests points against them and combines them into areas with holes. Point tests
 * come in two parts: OnBoundary settles points within the tolerance of an edge, and
 * InsideByCrossings settles the rest, so callers ask for the boundary first. HostComplexPoly
 * builds its answers from those of its outer rings and holes. Overlays, and the cases that simple
 * sums or vertex tests cannot settle, go to geos_ops.
 */
#include "host/polyline.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/errors.h"
#include "host/geos_ops.h"
#include "host/prepared_ring.h"
#include "host/ring_predicates.h"

namespace kroki::host {
namespace {

// Crossing-number test of p against the ring; the boundary is not decided
// here.
bool InsideByCrossings(const std::vector<HostCoord>& ring, const HostCoord& p) {
  bool inside = false;
  const std::size_t n = ring.size();
  // j trails i by one and starts at the last vertex, so the closing edge is tested whatever the
  // closed flag says. An empty ring never enters the loop, so the wrapped n - 1 is not used.
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    if (ring::CrossesRay(ring[i], ring[j], p)) inside = !inside;
  }
  return inside;
}

// True when p lies within HostCoord::kSameTolerance of the chain.
bool OnBoundary(const std::vector<HostCoord>& chain, bool closed, const HostCoord& p) {
  const std::size_t n = chain.size();
  if (n == 0) return false;
  // A single vertex is tested as a segment of no length.
  if (n == 1) return ring::NearSegment(p, chain[0], chain[0]);
  // Four vertices give four segments when closed and three when open; the modulo below wraps only
  // for the closing one.
  const std::size_t segments = closed ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    if (ring::NearSegment(p, chain[i], chain[(i + 1) % n])) return true;
  }
  return false;
}

// True when every vertex of inner lies inside outer or on its boundary:
// an outer ring drawn inside a hole (an island) is not cut by that hole.
bool RingWithin(const std::vector<HostCoord>& inner, const std::vector<HostCoord>& outer) {
  if (inner.empty() || outer.size() < 3) return false;
  for (const HostCoord& v : inner) {
    if (!OnBoundary(outer, true, v) && !InsideByCrossings(outer, v)) return false;
  }
  return true;
}

// True when the boxes of two rings share more than an edge.
bool BoxesOverlap(const HostPolyline& a, const HostPolyline& b) {
  const HostWorldType ba = a.Extent();
  const HostWorldType bb = b.Extent();
  if (ba.IsNull() || bb.IsNull()) return false;
  // The comparisons are strict, so boxes spanning X 0 to 10 and X 10 to 20 do not overlap.
  return ba.LowerCorner().X() < bb.UpperCorner().X() && bb.LowerCorner().X() < ba.UpperCorner().X() &&
         ba.LowerCorner().Y() < bb.UpperCorner().Y() && bb.LowerCorner().Y() < ba.UpperCorner().Y();
}

}  // namespace

bool HostPolyline::IsRing() const {
  // Four vertices are the least that can spell a triangle with its first vertex repeated; a path
  // going out and back, A-B-A, must not count as a ring.
  return closed_ || (vertices_.size() >= 4 && vertices_.back().SameAs(vertices_.front()));
}

const HostCoord& HostPolyline::Vertex(int i) const {
  if (i < 0 || i >= VertexCount()) {
    throw HostError("vertex " + std::to_string(i) + " out of range (the polyline has " + std::to_string(VertexCount()) +
                    ")");
  }
  return vertices_[static_cast<std::size_t>(i)];
}

void HostPolyline::SetVertex(int i, const HostCoord& p) {
  Vertex(i);  // range check
  vertices_[static_cast<std::size_t>(i)] = p;
}

void HostPolyline::Reverse() { std::reverse(vertices_.begin(), vertices_.end()); }

HostWorldType HostPolyline::Extent() const {
  HostWorldType box;
  for (const HostCoord& p : vertices_) box.Include(p);
  return box;
}

// The sign tells the direction: with X north and Y east, a ring running clockwise on screen is
// positive. The closing edge is always included, and a repeated first vertex adds nothing.
double HostPolyline::SignedArea() const {
  const std::size_t n = vertices_.size();
  if (n < 3) return 0.0;
  // Relative to the first vertex, so that grid coordinates near 4,500,000
  // keep their precision.
  const double ox = vertices_[0].X();
  const double oy = vertices_[0].Y();
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const HostCoord& a = vertices_[i];
    const HostCoord& b = vertices_[(i + 1) % n];
    sum += (a.X() - ox) * (b.Y() - oy) - (b.X() - ox) * (a.Y() - oy);
  }
  return sum / 2.0;
}

double HostPolyline::Length(bool closed) const {
  double length = 0.0;
  for (std::size_t i = 1; i < vertices_.size(); ++i) {
    length += std::hypot(vertices_[i].X() - vertices_[i - 1].X(), vertices_[i].Y() - vertices_[i - 1].Y());
  }
  // With two vertices the closing segment would count the same stretch twice. The path (0, 0), (3,
  // 0), (3, 4) measures 7 open and 12 closed.
  if (closed && vertices_.size() > 2) {
    length += std::hypot(vertices_.front().X() - vertices_.back().X(), vertices_.front().Y() - vertices_.back().Y());
  }
  return length;
}

// Weights each edge by its cross product, relative to the first vertex to keep precision. The
// square (0, 0), (2, 0), (2, 2), (0, 2) gives a2 = 8 and cx = cy = 24, hence 24 / (3 * 8) = 1 for
// both. The ring's direction does not matter, since a2, cx and cy change sign together.
HostCoord HostPolyline::Centroid() const {
  const std::size_t n = vertices_.size();
  if (n == 0) return {};
  const double ox = vertices_[0].X();
  const double oy = vertices_[0].Y();
  double a2 = 0.0;
  double cx = 0.0;
  double cy = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x0 = vertices_[i].X() - ox;
    const double y0 = vertices_[i].Y() - oy;
    const double x1 = vertices_[(i + 1) % n].X() - ox;
    const double y1 = vertices_[(i + 1) % n].Y() - oy;
    const double cross = x0 * y1 - x1 * y0;
    a2 += cross;
    cx += (x0 + x1) * cross;
    cy += (y0 + y1) * cross;
  }
  // a2 is twice the area. A ring without area, such as a straight line, would divide by almost
  // zero, so the mean of the vertices is used.
  if (std::fabs(a2) < 1e-12) {
    double sx = 0.0;
    double sy = 0.0;
    for (const HostCoord& p : vertices_) {
      sx += p.X() - ox;
      sy += p.Y() - oy;
    }
    return HostCoord(ox + sx / static_cast<double>(n), oy + sy / static_cast<double>(n));
  }
  return HostCoord(ox + cx / (3.0 * a2), oy + cy / (3.0 * a2));
}

// Respects the closed flag: a point on the missing last edge of an open polyline does not touch
// it.
bool HostPolyline::TouchesPoint(const HostCoord& p) const { return OnBoundary(vertices_, closed_, p); }

bool HostPolyline::ContainsPoint(const HostCoord& p) const {
  // Fewer than three vertices enclose nothing, so only points on the chain count. From three on,
  // the ring is taken as closed even when its flag says open.
  if (vertices_.size() < 3) return OnBoundary(vertices_, false, p);
  return OnBoundary(vertices_, true, p) || InsideByCrossings(vertices_, p);
}

bool HostPolyline::Contains(const HostPolyline& other) const {
  // A long ring asked about many vertices indexes its edges first: the
  // same answers, without asking every edge for every vertex.
  constexpr int kManyVertices = 32;
  if (VertexCount() >= PreparedRing::kIndexedFrom && other.VertexCount() >= kManyVertices) {
    return PreparedRing(*this).Contains(other);
  }
  if (vertices_.size() < 3 || other.vertices_.empty()) return false;
  // Quick rejection by boxes and vertices before asking GEOS.
  HostWorldType mine = Extent();
  // Grown by the tolerance so that vertices which ContainsPoint would still accept on the boundary
  // are not rejected here.
  mine.Grow(HostCoord::kSameTolerance, HostCoord::kSameTolerance);
  const HostWorldType theirs = other.Extent();
  if (!mine.ContainsPoint(theirs.LowerCorner()) || !mine.ContainsPoint(theirs.UpperCorner())) return false;
  for (const HostCoord& v : other.vertices_) {
    if (!ContainsPoint(v)) return false;
  }
  if (other.vertices_.size() == 1) return true;
  // Vertices inside are not enough: in a U-shaped ring an edge from one arm to the other has both
  // ends inside but crosses the gap.
  return geos_ops::Covers(*this, other);
}

int HostPolyline::BooleanOp(const HostPolyline& other, BoolOp op, HostPolyList& pieces) const {
  return geos_ops::BooleanOp(*this, other, op, pieces);
}

const HostPolyline& HostPolyList::Item(int i) const {
  if (i < 0 || i >= Count()) {
    throw HostError("polyline list item " + std::to_string(i) + " out of range (the list has " +
                    std::to_string(Count()) + ")");
  }
  return items_[static_cast<std::size_t>(i)];
}

void HostComplexPoly::AddOuterRing(HostPolyline ring) {
  // The flag is set whatever the caller passed, so a ring added here always counts as closed.
  ring.SetClosed(true);
  outer_.push_back(std::move(ring));
}

void HostComplexPoly::AddHole(HostPolyline ring) {
  ring.SetClosed(true);
  holes_.push_back(std::move(ring));
}

HostWorldType HostComplexPoly::Extent() const {
  HostWorldType box;
  for (const HostPolyline& ring : outer_) box.Include(ring.Extent());
  for (const HostPolyline& ring : holes_) box.Include(ring.Extent());
  return box;
}

double HostComplexPoly::Area() const {
  // Rings that may overlap (two outer rings, or a hole reaching out of its
  // outer ring) are left to GEOS; the plain sum is right otherwise.
  bool plain = true;
  for (std::size_t i = 0; plain && i < outer_.size(); ++i) {
    for (std::size_t j = i + 1; plain && j < outer_.size(); ++j) plain = !BoxesOverlap(outer_[i], outer_[j]);
  }
  // Overlapping boxes do not prove that the rings overlap, but they are enough to rule out the
  // plain sum, which would count shared ground twice.
  if (!plain) return geos_ops::AreaOf(*this);
  double area = 0.0;
  // Rings may run in either direction, so the sign is dropped: an outer ring of 100 with a hole of
  // 10 gives 90 in every case.
  for (const HostPolyline& ring : outer_) area += std::fabs(ring.SignedArea());
  for (const HostPolyline& ring : holes_) area -= std::fabs(ring.SignedArea());
  return area;
}

std::vector<HostComplexPoly> HostComplexPoly::Intersect(const HostComplexPoly& other) const {
  return geos_ops::CommonAreas(*this, other);
}

bool HostComplexPoly::TouchesPoint(const HostCoord& p) const {
  for (const HostPolyline& ring : outer_) {
    if (OnBoundary(ring.Vertices(), true, p)) return true;
  }
  for (const HostPolyline& ring : holes_) {
    if (OnBoundary(ring.Vertices(), true, p)) return true;
  }
  return false;
}

bool HostComplexPoly::ContainsPoint(const HostCoord& p) const {
  // Settled first, so the edge of a hole still belongs to the area.
  if (TouchesPoint(p)) return true;
  for (const HostPolyline& ring : outer_) {
    if (ring.VertexCount() < 3 || !InsideByCrossings(ring.Vertices(), p)) continue;
    bool cut = false;
    for (const HostPolyline& hole : holes_) {
      // A hole cuts only the rings that are not inside it. Take an outer ring from 0 to 10, a hole
      // from 3 to 7 and an island from 4 to 6, all squares: the point (5, 5) is cut from the outer
      // ring but kept by the island, while (3.5, 5) is cut and lies in no island, so it is
      // outside.
      if (hole.VertexCount() >= 3 && InsideByCrossings(hole.Vertices(), p) &&
          !RingWithin(ring.Vertices(), hole.Vertices())) {
        cut = true;
        break;
      }
    }
    if (!cut) return true;
  }
  return false;
}

}  // namespace kroki::host
