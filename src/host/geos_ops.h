// Boolean operations and predicates on GEOS, behind plain host values.
// Private to the host library: callers use HostPolyline and HostApp.
#pragma once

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
// True when b (an area when it is a ring, a line otherwise) lies inside a or on
// its boundary.
bool Covers(const HostPolyline& a, const HostPolyline& b);
// Common part of two objects (see HostApp::IntersectObjects).
Intersection Intersect(const HostObject& a, const HostObject& b);

}  // namespace kroki::host::geos_ops
