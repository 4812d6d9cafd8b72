// PreparedRing: a ring made ready for many containment questions.
#pragma once

#include <memory>

#include "host/polyline.h"
#include "host/world_type.h"

namespace kroki::host {

namespace geos_ops {
class RingCovers;
}  // namespace geos_ops

// A ring with an index of its edges, for asking many times which points
// and polylines lie in it. The answers are exactly those of
// HostPolyline::ContainsPoint and HostPolyline::Contains for the same ring
// (the same arithmetic decides each edge), but a point costs the logarithm
// of the vertex count and the edges near it, not every edge. Rings of few
// vertices are asked directly, and so are the first few questions of a
// ring of many (the index is made at the question after them). A ring
// asked whether it contains itself (the same vertices) is answered
// without the index: reading a parcel of a million vertices asks that.
// The ring is referred to, not copied: it must outlive the PreparedRing
// and stay unchanged.
class PreparedRing {
 public:
  explicit PreparedRing(const HostPolyline& ring);
  ~PreparedRing();
  PreparedRing(const PreparedRing&) = delete;
  PreparedRing& operator=(const PreparedRing&) = delete;

  const HostPolyline& Ring() const { return ring_; }
  // HostPolyline::ContainsPoint of the ring.
  bool ContainsPoint(const HostCoord& p) const;
  // HostPolyline::Contains of the ring. Throws what the geometry engine
  // throws there.
  bool Contains(const HostPolyline& other) const;
  // False only when no edge of the ring comes within box (each edge's box
  // is asked): then box lies wholly inside the ring or wholly outside it.
  bool BoundaryMeets(const HostWorldType& box) const;

  // Vertex count from which a ring gets an index.
  static constexpr int kIndexedFrom = 64;
  // Questions asked directly before the index is made.
  static constexpr int kDirectQuestions = 64;

 private:
  class EdgeIndex;
  // Makes the index when it is due; whether there is one.
  bool Indexed() const;
  bool IsItself(const HostPolyline& other) const;
  bool OnBoundary(const HostCoord& p) const;
  bool InsideByCrossings(const HostCoord& p) const;

  const HostPolyline& ring_;
  HostWorldType grown_extent_;                // the ring's box grown by the tolerance
  mutable std::unique_ptr<EdgeIndex> index_;  // made by Indexed
  mutable int direct_questions_ = 0;
  // The ring as a prepared GEOS area, made when a polyline first gets past
  // the vertex test.
  mutable std::unique_ptr<geos_ops::RingCovers> covers_;
};

}  // namespace kroki::host
