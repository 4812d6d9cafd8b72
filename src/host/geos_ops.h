// Boolean operations and predicates on GEOS, behind plain host values.
// Private to the host library: callers use HostPolyline and HostApp.
#pragma once

#include <memory>
#include <vector>

#include "host/host_app.h"
#include "host/polyline.h"

namespace kroki::host::geos_ops {

// Pieces of the boolean operation of two rings taken as areas: the exterior
// rings of the resulting polygons.
int BooleanOp(const HostPolyline& a, const HostPolyline& b, BoolOp op, HostPolyList& pieces);
// Area of a complex polygon (see HostComplexPoly): the outer rings united,
// each cut by the holes that do not hold it.
double AreaOf(const HostComplexPoly& area);
// Common part of two complex polygons taken as areas (see HostComplexPoly::
// Intersect).
std::vector<HostComplexPoly> CommonAreas(const HostComplexPoly& a, const HostComplexPoly& b);
// An area made into a GEOS geometry (valid, as CommonAreas makes it) once,
// for several common parts.
class AreaGeometry {
 public:
  explicit AreaGeometry(const HostComplexPoly& area);
  ~AreaGeometry();
  AreaGeometry(const AreaGeometry&) = delete;
  AreaGeometry& operator=(const AreaGeometry&) = delete;

  struct State;
  const State& Get() const { return *state_; }

 private:
  std::unique_ptr<State> state_;
};
// CommonAreas of the two areas.
std::vector<HostComplexPoly> CommonAreas(const AreaGeometry& a, const AreaGeometry& b);
// CommonAreas of the two areas where more than their boundaries meet:
// nothing when all they have in common lies within a micrometre of the
// boundary of the one with fewer vertices (areas that only touch, up to the
// rounding of their coordinates). The areas keep what this learns of them,
// so one area is not to be asked about from several threads at once.
std::vector<HostComplexPoly> OverlapAreas(const AreaGeometry& a, const AreaGeometry& b);
// True when b (an area when it is a ring, a line otherwise) lies inside a or on
// its boundary.
bool Covers(const HostPolyline& a, const HostPolyline& b);
// Covers of one ring asked about many others, with the same answers: the
// ring is made into a GEOS area once, when first needed, and prepared
// (indexed) for the questions. A ring of the same vertices is answered
// without it: a ring's area covers itself, valid or repaired (GEOS's
// repair of a ring of at least three distinct vertices is never empty and
// covers itself: lines for a ring that folds onto itself), so a parcel
// asked about itself costs no validity check of its million vertices. The
// ring must outlive the object and stay unchanged.
class RingCovers {
 public:
  explicit RingCovers(const HostPolyline& a);
  ~RingCovers();
  RingCovers(const RingCovers&) = delete;
  RingCovers& operator=(const RingCovers&) = delete;
  bool Covers(const HostPolyline& b) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
// Common part of two objects (see HostApp::IntersectObjects).
Intersection Intersect(const HostObject& a, const HostObject& b);

}  // namespace kroki::host::geos_ops
