// The arithmetic of the ring predicates, shared by HostPolyline and
// PreparedRing so that both decide every point alike, to the last bit.
// Private to the host library.
#pragma once

#include <algorithm>

#include "host/coord.h"

namespace kroki::host::ring {

// Squared distance from p to the segment a-b.
inline double SegmentDistanceSquared(const HostCoord& p, const HostCoord& a, const HostCoord& b) {
  const double dx = b.X() - a.X();
  const double dy = b.Y() - a.Y();
  const double len2 = dx * dx + dy * dy;
  double t = 0.0;
  if (len2 > 0.0) t = std::clamp(((p.X() - a.X()) * dx + (p.Y() - a.Y()) * dy) / len2, 0.0, 1.0);
  const double ex = a.X() + t * dx - p.X();
  const double ey = a.Y() + t * dy - p.Y();
  return ex * ex + ey * ey;
}

// True when p lies within HostCoord::kSameTolerance of the segment a-b.
inline bool NearSegment(const HostCoord& p, const HostCoord& a, const HostCoord& b) {
  return SegmentDistanceSquared(p, a, b) <= HostCoord::kSameTolerance * HostCoord::kSameTolerance;
}

// True when the edge from a to b crosses the ray from p towards +X: a
// crossing of the crossing-number test. The edge counts when exactly one
// end lies beyond p in Y (one end at p's Y counts as below), so a vertex
// on the ray is counted once.
inline bool CrossesRay(const HostCoord& a, const HostCoord& b, const HostCoord& p) {
  if ((a.Y() > p.Y()) == (b.Y() > p.Y())) return false;
  const double x = a.X() + (p.Y() - a.Y()) * (b.X() - a.X()) / (b.Y() - a.Y());
  return p.X() < x;
}

}  // namespace kroki::host::ring
