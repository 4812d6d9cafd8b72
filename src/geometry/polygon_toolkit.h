// The polygon toolkit: integer polygon work on Clipper at the profile's
// coordinate scale, and direction-angle helpers in grads.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "host/host_app.h"

namespace kroki::geometry {

// A point of an integer path: coordinates times the scale k.
struct IntPoint {
  std::int64_t x = 0;  // from HostCoord::X (northing)
  std::int64_t y = 0;  // from HostCoord::Y (easting)
  friend bool operator==(const IntPoint&, const IntPoint&) = default;
};
using IntPath = std::vector<IntPoint>;
using PolygonSet = std::vector<IntPath>;

// Join kinds of the offsets.
enum JoinKind : int { kJoinRound = 1, kJoinMiter = 2, kJoinSquare = 3 };

// A setting the toolkit cannot work with (a scale below 1).
class ToolkitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Integer conversions of one coordinate at scale k.
std::int64_t Truncated(double value, std::int64_t k);  // value * k toward zero
std::int64_t Rounded(double value, std::int64_t k);    // value * k to nearest, halves to even

// The operations that convert coordinates. The scale k (the profile's
// Koor_digit) is asked from `scale` at every conversion, so a changed
// setting applies from the next call. A scale below 1 throws ToolkitError.
class PolygonToolkit {
 public:
  using ScaleSource = std::function<std::int64_t()>;

  PolygonToolkit(host::HostApp& app, ScaleSource scale) : app_(app), scale_(std::move(scale)) {}

  // Buffer of one outline (truncating form): the first ring of the offset
  // by distance metres (positive grows); empty when nothing is left or the
  // join kind is unknown.
  host::HostPolyline OffsetOutline(const host::HostPolyline& outline, int join_kind, double distance) const;
  // Union of two outlines; the points of every result ring, ring after
  // ring, in one polyline.
  host::HostPolyline UnionOutlines(const host::HostPolyline& a, const host::HostPolyline& b) const;
  // Union of the outlines of many area objects, cleaned with distance 1.415.
  host::HostPolyline UnionOutlineSet(const std::vector<host::HostObject>& picked) const;
  // a minus b.
  host::HostPolyline SubtractOutline(const host::HostPolyline& a, const host::HostPolyline& b) const;
  // The rings of the union of outlines (cleaned as UnionOutlineSet), or of
  // a minus b, each its own closed polyline, the largest first. Slivers are
  // left out: rings whose mean width (twice the area over the perimeter)
  // is under five units of the grid, the rounding of shared sides. Only a
  // result of one ring is one sheet outline.
  std::vector<host::HostPolyline> UnionRings(const std::vector<host::HostPolyline>& outlines) const;
  std::vector<host::HostPolyline> SubtractRings(const host::HostPolyline& a, const host::HostPolyline& b) const;
  // Intersection of two areas with holes, at the fixed scale 1,000,000
  // (even-odd). Any failure gives an empty area.
  host::HostComplexPoly IntersectAreas(const host::HostObject& a, const host::HostObject& b) const;
  // The common part of two areas as the host gives it (b first); nothing
  // when they have nothing in common.
  std::optional<host::HostPolyline> CommonPart(const host::HostObject& a, const host::HostObject& b) const;
  // Offset of an area with holes (rounding form), as integer paths at
  // scale k.
  PolygonSet OffsetArea(const host::HostObject& area, int join_kind, double distance) const;

  // The current scale; throws ToolkitError below 1.
  std::int64_t Scale() const;
  // Conversions at the current scale.
  IntPath ToPathTruncated(const host::HostPolyline& outline, bool skip_repeated) const;
  host::HostPolyline FromPath(const IntPath& path) const;

 private:
  host::HostApp& app_;
  ScaleSource scale_;
};

// Direction from the differences of the first (dX) and second (dY)
// coordinates, grads clockwise from +X, in [0, 400): the half-angle form.
double BearingGrads(double dx, double dy);
// The same by the axis table and quadrants.
double QuadrantBearing(double dx, double dy);
// The point at `distance` metres from origin in direction `bearing` grads.
host::HostCoord PolarPoint(const host::HostCoord& origin, double bearing, double distance);
// Sorts values[0..high] ascending in place (quicksort, middle pivot).
// high beyond the array is clamped; a negative high sorts nothing.
void SortIntegers(std::vector<int>& values, int high);

}  // namespace kroki::geometry
