/*
 * Tries whole-grad turns of an outline to find the angle whose bounding box best matches a wanted
 * side ratio, and derives the scale that fits an extent to a given diagonal. DecideRotation reads
 * the profile switches first and starts the search when the sketch is to be turned freely.
 * FitScale shares no state with it.
 */
#include "sketch/rotation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "host/host_math.h"
#include "sketch/sketch_error.h"
#include "sketch/sketch_names.h"

namespace kroki::sketch {

using host::HostCoord;
using host::HostPolyline;

namespace {

constexpr int kTrials = 100;
constexpr double kNoDifference = 9999.0;

double GradsToRadians(double grads) { return grads * std::numbers::pi / 200.0; }

}  // namespace

std::optional<double> SketchRotationAngle(const HostPolyline& outline, double eb_oran) {
  const host::HostMath math;
  const HostCoord centre = outline.Centroid();
  // A flat box gives an infinite or undefined ratio, which fails the comparison below and leaves
  // candidate empty.
  double best = kNoDifference;
  std::optional<double> candidate;
  for (int i = 1; i <= kTrials; ++i) {
    for (const int a : {i, -i}) {
      host::HostWorldType box;
      for (const HostCoord& v : outline.Vertices()) box.Include(math.RotatePoint(centre, v, GradsToRadians(a)));
      const HostCoord& lower = box.LowerCorner();
      const HostCoord& upper = box.UpperCorner();
      // X runs north here, so width is the box's side along Y and height its side along X.
      const double width = math.Distance(lower, HostCoord(lower.X(), upper.Y()));
      const double height = math.Distance(lower, HostCoord(upper.X(), lower.Y()));
      const double ratio = std::nearbyint(std::max(width, height) / std::min(width, height) * 1000.0) / 1000.0;
      const double difference = std::fabs(eb_oran - ratio);
      if (difference < best) {
        best = difference;
        candidate = height >= width ? a + 100.0 : static_cast<double>(a);
      }
    }
  }
  if (!candidate) return std::nullopt;
  // For example, trial 30 with a high box gives 130, which becomes 330 grads; trial -20 gives 80
  // and stays.
  const double g = std::nearbyint(*candidate);
  if (g >= 101.0 && g <= 200.0) {
    *candidate += 200.0;
  } else if (g >= 201.0 && g <= 300.0) {
    *candidate -= 200.0;
  }
  return GradsToRadians(*candidate);
}

Rotation DecideRotation(const db::Profile& profile, const HostPolyline& outline, double previous) {
  Rotation rotation{false, previous};
  if (!profile.Flag(setting::kKrokiDondur)) return rotation;
  if (profile.Flag(setting::kDikDondur)) {
    const host::HostWorldType box = outline.Extent();
    if (box.Height() > box.Width()) rotation = {true, -std::numbers::pi / 2.0};
    return rotation;
  }
  rotation.rotated = true;
  // When the search finds nothing, the result still counts as rotated and carries the previous
  // angle.
  if (const std::optional<double> angle = SketchRotationAngle(outline, profile.EBOran())) rotation.angle = *angle;
  return rotation;
}

double FitScale(double kosegen, const host::HostWorldType& neighbourhood_extent) {
  // The negated test also rejects a diagonal that is not a number. With kosegen 0.5 and a diagonal
  // of 250 the scale is 2 per mille.
  if (!(neighbourhood_extent.Diagonal() > 0.0)) {
    throw SketchError("the sheet's neighbourhood has no extent, so no scale fits it onto the sketch");
  }
  return kosegen / neighbourhood_extent.Diagonal() * 1000.0;
}

}  // namespace kroki::sketch
