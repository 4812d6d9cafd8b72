/*
 * Converts an area once on construction, then hands the stored forms of two areas to geos_ops for
 * each query.
 */
#include "host/prepared_area.h"

#include "host/geos_ops.h"

namespace kroki::host {

PreparedArea::PreparedArea(const HostComplexPoly& area) : geometry_(std::make_unique<geos_ops::AreaGeometry>(area)) {}

// Defaulted here because unique_ptr can delete AreaGeometry only where that type is complete.
PreparedArea::~PreparedArea() = default;

std::vector<HostComplexPoly> PreparedArea::Intersect(const PreparedArea& other) const {
  return geos_ops::CommonAreas(*geometry_, *other.geometry_);
}

std::vector<HostComplexPoly> PreparedArea::Overlap(const PreparedArea& other) const {
  return geos_ops::OverlapAreas(*geometry_, *other.geometry_);
}

}  // namespace kroki::host
