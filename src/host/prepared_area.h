// PreparedArea: an area made ready for many common parts.
#pragma once

#include <memory>
#include <vector>

#include "host/polyline.h"

namespace kroki::host {

namespace geos_ops {
class AreaGeometry;
}  // namespace geos_ops

// An area (HostComplexPoly) made into the geometry engine's form once, for
// its common parts with several others: Intersect gives exactly what
// HostComplexPoly::Intersect gives, without making a parcel of a million
// vertices anew (and checking it valid) for each neighbour it meets.
class PreparedArea {
 public:
  explicit PreparedArea(const HostComplexPoly& area);
  ~PreparedArea();
  PreparedArea(const PreparedArea&) = delete;
  PreparedArea& operator=(const PreparedArea&) = delete;

  // HostComplexPoly::Intersect of this area and other, in that order.
  // Throws HostError when the geometry engine fails on the two areas.
  std::vector<HostComplexPoly> Intersect(const PreparedArea& other) const;
  // Intersect, less common parts that lie within a micrometre of the
  // boundary of the area with fewer vertices: nothing for areas that only
  // touch, even where their shared sides meet only up to rounding. Quick
  // for such neighbours whatever their vertex counts (the areas keep an
  // index of themselves for it).
  std::vector<HostComplexPoly> Overlap(const PreparedArea& other) const;

 private:
  std::unique_ptr<geos_ops::AreaGeometry> geometry_;
};

}  // namespace kroki::host
