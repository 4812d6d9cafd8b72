/*
 * Converts between world coordinates and widget pixels from a centre, a scale and a size. World Y
 * runs to the right and world X upwards, so the axes swap and the vertical one flips. ToScreen and
 * ToWorld are inverses; the other methods build on them or return a new geometry, leaving the
 * current one unchanged. The constructor clamps the scale, which keeps the divisions here away
 * from zero.
 */
#include "hostapp/view_geometry.h"

#include <algorithm>

namespace kroki::hostapp {

namespace {
// Scales beyond these make no sense for a drawing in metres and would
// overflow the painter's coordinates.
constexpr double kMinPixelsPerUnit = 1e-6;
constexpr double kMaxPixelsPerUnit = 1e6;
}  // namespace

ViewGeometry::ViewGeometry(const host::HostCoord& centre, double pixels_per_unit, int width, int height)
    : centre_(centre),
      pixels_per_unit_(std::clamp(pixels_per_unit, kMinPixelsPerUnit, kMaxPixelsPerUnit)),
      width_(width),
      height_(height) {}

// The tighter direction sets the scale. For a 1000 by 500 view with margin 0.03, w is 940 and h is
// 470; a 100 by 100 window gives min(9.4, 4.7) = 4.7.
ViewGeometry ViewGeometry::Fit(const host::HostWorldType& window, int width, int height, double margin_fraction) {
  const double usable = std::max(0.0, 1.0 - 2.0 * margin_fraction);
  const double w = std::max(width, 1) * usable;
  const double h = std::max(height, 1) * usable;
  if (window.IsNull()) return ViewGeometry(host::HostCoord(), std::min(w, h) / 100.0, width, height);
  double span_y = window.Width();
  double span_x = window.Height();
  // Only a window without extent in both directions gets the 100 unit square. With one positive
  // span, that span alone decides, as the other offers the maximum scale to min.
  if (!(span_y > 0.0) && !(span_x > 0.0)) span_y = span_x = 100.0;
  double scale = std::min(span_y > 0.0 ? w / span_y : kMaxPixelsPerUnit, span_x > 0.0 ? h / span_x : kMaxPixelsPerUnit);
  return ViewGeometry(window.Centre(), scale, width, height);
}

// With centre X 100, Y 200, scale 2 and an 800 by 600 view, the point X 110, Y 205 lands at (410,
// 280).
cadhost::render::PagePoint ViewGeometry::ToScreen(const host::HostCoord& p) const {
  return {width_ / 2.0 + (p.Y() - centre_.Y()) * pixels_per_unit_,
          height_ / 2.0 - (p.X() - centre_.X()) * pixels_per_unit_};
}

host::HostCoord ViewGeometry::ToWorld(double x, double y) const {
  return {centre_.X() - (y - height_ / 2.0) / pixels_per_unit_, centre_.Y() + (x - width_ / 2.0) / pixels_per_unit_};
}

host::HostWorldType ViewGeometry::VisibleWorld() const {
  return host::HostWorldType(ToWorld(0.0, 0.0), ToWorld(std::max(width_, 1), std::max(height_, 1)));
}

cadhost::render::PageFrame ViewGeometry::Frame(double units_per_mm) const {
  return cadhost::render::PageFrame(VisibleWorld(), std::max(width_, 1), std::max(height_, 1), units_per_mm);
}

ViewGeometry ViewGeometry::Resized(int width, int height) const {
  return ViewGeometry(centre_, pixels_per_unit_, width, height);
}

ViewGeometry ViewGeometry::ZoomedAt(double factor, double x, double y) const {
  const host::HostCoord anchor = ToWorld(x, y);
  // Clamped before the centre is computed, so the anchor also holds at the scale limits.
  const double scale = std::clamp(pixels_per_unit_ * factor, kMinPixelsPerUnit, kMaxPixelsPerUnit);
  // The new centre keeps anchor under (x, y).
  host::HostCoord centre(anchor.X() + (y - height_ / 2.0) / scale, anchor.Y() - (x - width_ / 2.0) / scale);
  return ViewGeometry(centre, scale, width_, height_);
}

ViewGeometry ViewGeometry::Panned(double dx, double dy) const {
  // Dragging 10 pixels right at scale 2 lowers the centre's Y by 5, which draws the content 10
  // pixels further right.
  host::HostCoord centre(centre_.X() + dy / pixels_per_unit_, centre_.Y() - dx / pixels_per_unit_);
  return ViewGeometry(centre, pixels_per_unit_, width_, height_);
}

}  // namespace kroki::hostapp
