// Integer-path helpers of the sheet outlines, on Clipper.
#pragma once

#include <vector>

#include "geometry/polygon_toolkit.h"

namespace kroki::sheets {

// Clipper's signed area of a closed path (integer units squared): positive
// for the orientation Clipper takes as outer.
double PathArea(const geometry::IntPath& path);

// The path turned so that its area is not negative (reversed when it is).
geometry::IntPath Oriented(geometry::IntPath path);

// Union of closed paths (all subjects, non-zero rule) and the first ring
// of the result in Clipper's order; empty when nothing is left. Further
// rings (pieces that do not touch, holes) are dropped: a sheet outline is
// one ring.
geometry::IntPath UnionFirstRing(const std::vector<geometry::IntPath>& paths);

}  // namespace kroki::sheets
