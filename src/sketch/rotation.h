// Whether and by which angle a sketch is turned, and the scale it is drawn
// at.
#pragma once

#include <optional>

#include "db/profile.h"
#include "host/polyline.h"
#include "host/world_type.h"

namespace kroki::sketch {

// The rotation of one sketch. The angle is radians, counter-clockwise; it
// only counts when rotated is true. The run keeps the angle from sketch to
// sketch (a search that finds nothing leaves it as it stands).
struct Rotation {
  bool rotated = false;
  double angle = 0.0;

  friend bool operator==(const Rotation&, const Rotation&) = default;
};

// The angle (radians) that turns the outline so that its box's long side
// over its short side comes closest to eb_oran (the template's width to
// height ratio, EBOran). Trials turn the outline about its centroid by
// +1, −1, +2, −2, … +100, −100 grads; the ratio is rounded to three
// decimals (halves to even); ties keep the earlier trial. The candidate is
// the trial a, or a + 100 when the turned box is at least as high (along
// X) as wide; a candidate that rounds to 101..200 grads grows by 200, one
// that rounds to 201..300 shrinks by 200. Nothing when no trial gives a
// ratio (an outline without extent).
std::optional<double> SketchRotationAngle(const host::HostPolyline& outline, double eb_oran);

// The fit mode's decision, from the profile's KrokiDondur, DikDondur and
// EBOran: not turned without KrokiDondur; with DikDondur, a quarter turn
// clockwise (−π/2) when the outline's box is higher (north–south) than
// wide, else not turned; otherwise turned by SketchRotationAngle.
// `previous` is the angle the run holds: it stands when the search finds
// nothing, and is the result's angle whenever it is not turned.
Rotation DecideRotation(const db::Profile& profile, const host::HostPolyline& outline, double previous);

// The fit mode's scale value (per mille, as HostApp::SetTransform takes
// it): Kosegen ÷ the diagonal of the neighbourhood's extent × 1000.
// Throws SketchError when the extent has no diagonal.
double FitScale(double kosegen, const host::HostWorldType& neighbourhood_extent);

// The keep-coordinates mode's scale value for moving the template onto
// the sheet.
inline constexpr double kKeepCoordinatesScale = 5000.0;

}  // namespace kroki::sketch
