// HostPolyline, HostPolyList and HostComplexPoly: the host's geometry values.
#pragma once

#include <cstddef>
#include <vector>

#include "host/coord.h"
#include "host/world_type.h"

namespace kroki::host {

class HostPolyList;

// Boolean operation codes of HostPolyline::BooleanOp.
enum class BoolOp : int { kIntersection = 0, kDifference = 1, kUnion = 2 };

// A chain of vertices, open or closed. A closed polyline does not repeat
// its first vertex at the end; the closing segment is implied. Vertices are
// kept exactly as given (repeated vertices included), and so is the closed
// flag: many CAD programs close an outline by repeating its first vertex
// instead, which IsRing() recognises.
class HostPolyline {
 public:
  HostPolyline() = default;
  explicit HostPolyline(std::vector<HostCoord> vertices, bool closed = false)
      : vertices_(std::move(vertices)), closed_(closed) {}

  int VertexCount() const { return static_cast<int>(vertices_.size()); }
  // 0-based; throws HostError when i is out of range.
  const HostCoord& Vertex(int i) const;
  void SetVertex(int i, const HostCoord& p);
  void AddVertex(const HostCoord& p) { vertices_.push_back(p); }
  void Clear() { vertices_.clear(); }
  void Reverse();
  // The closed flag as given (what a file writes back).
  bool IsClosed() const { return closed_; }
  void SetClosed(bool closed) { closed_ = closed; }
  // True when the polyline bounds an area: it is closed, or it ends on its
  // first vertex (within HostCoord::kSameTolerance) after at least two
  // others. Every operation that takes a polyline as an area asks this,
  // not IsClosed().
  bool IsRing() const;
  const std::vector<HostCoord>& Vertices() const { return vertices_; }
  std::vector<HostCoord>& MutableVertices() { return vertices_; }

  HostWorldType Extent() const;
  // Shoelace sum over (X, Y) as stored, halved: positive when the ring runs
  // clockwise on screen (X up, Y right), the sign Clipper's Area gives the
  // same path. Open or not, the ring is taken as closed.
  double SignedArea() const;
  // Length along the vertices; with closed (default: the polyline's own
  // flag) the closing segment counts too.
  double Length() const { return Length(closed_); }
  double Length(bool closed) const;
  // Area centroid of the ring; for a degenerate ring (area 0) the mean of
  // the vertices; for an empty polyline (0, 0).
  HostCoord Centroid() const;

  // Point in the ring taken as closed; the boundary counts as inside
  // (within HostCoord::kSameTolerance).
  bool ContainsPoint(const HostCoord& p) const;
  // True when p lies on the boundary (within HostCoord::kSameTolerance).
  bool TouchesPoint(const HostCoord& p) const;
  // True when every point of other (taken as an area when it is a ring, as
  // a line otherwise) lies inside this ring or on its boundary.
  bool Contains(const HostPolyline& other) const;
  // Boolean operation of the two rings as areas. The exterior ring of every
  // resulting polygon goes into pieces as a closed polyline (holes of the
  // result are not kept); returns the number of pieces added.
  int BooleanOp(const HostPolyline& other, BoolOp op, HostPolyList& pieces) const;
  int BooleanOp(const HostPolyline& other, int op, HostPolyList& pieces) const {
    return BooleanOp(other, static_cast<BoolOp>(op), pieces);
  }

  friend bool operator==(const HostPolyline&, const HostPolyline&) = default;

 private:
  std::vector<HostCoord> vertices_;
  bool closed_ = false;
};

// An ordered list of polylines (results of boolean operations, pieces).
class HostPolyList {
 public:
  void Add(HostPolyline p) { items_.push_back(std::move(p)); }
  int Count() const { return static_cast<int>(items_.size()); }
  // 0-based; throws HostError when i is out of range.
  const HostPolyline& Item(int i) const;
  void Clear() { items_.clear(); }
  const std::vector<HostPolyline>& Items() const { return items_; }

  friend bool operator==(const HostPolyList&, const HostPolyList&) = default;

 private:
  std::vector<HostPolyline> items_;
};

// An area with one or more outer rings and any number of holes. The area
// is the union of the outer rings minus the holes, where a hole cuts every
// outer ring but one that lies within the hole (an island in a courtyard
// stays): outer rings that overlap count once, and a hole is a hole also
// where two outer rings overlap.
class HostComplexPoly {
 public:
  HostComplexPoly() = default;
  HostComplexPoly(std::vector<HostPolyline> outer, std::vector<HostPolyline> holes)
      : outer_(std::move(outer)), holes_(std::move(holes)) {}

  const std::vector<HostPolyline>& OuterRings() const { return outer_; }
  const std::vector<HostPolyline>& Holes() const { return holes_; }
  std::vector<HostPolyline>& MutableOuterRings() { return outer_; }
  std::vector<HostPolyline>& MutableHoles() { return holes_; }
  void AddOuterRing(HostPolyline ring);
  void AddHole(HostPolyline ring);
  bool Empty() const { return outer_.empty(); }

  HostWorldType Extent() const;
  // The area as described above; the plain sum of the outer rings'
  // absolute areas minus the holes' when no two rings' boxes overlap but
  // a hole's within an outer ring's.
  double Area() const;
  // Boundary counts as inside; a point strictly inside a hole is outside.
  bool ContainsPoint(const HostCoord& p) const;
  bool TouchesPoint(const HostCoord& p) const;
  // The common part of this area and other, both taken as areas as
  // described above: one piece per polygon of the result, with one outer
  // ring and the holes of that piece (a hole of either area that lies
  // inside the other stays a hole). Where the two only touch along edges
  // or at corners there is no piece. An area without an outer ring of
  // three distinct vertices has no common part. Throws HostError when the
  // geometry engine fails on the two areas.
  std::vector<HostComplexPoly> Intersect(const HostComplexPoly& other) const;

  friend bool operator==(const HostComplexPoly&, const HostComplexPoly&) = default;

 private:
  std::vector<HostPolyline> outer_;
  std::vector<HostPolyline> holes_;
};

}  // namespace kroki::host
