// Where the drawing sits in the view: a centre and a scale over a widget
// of a given size.
#pragma once

#include "cadhost/render/painter.h"
#include "host/coord.h"
#include "host/world_type.h"

namespace kroki::hostapp {

// North up, east to the right, one scale both ways. Sizes are in the
// widget's logical pixels.
class ViewGeometry {
 public:
  ViewGeometry() = default;
  ViewGeometry(const host::HostCoord& centre, double pixels_per_unit, int width, int height);

  // The geometry that shows all of window, centred, with margin_fraction
  // of the view's size left free all round. A null or flat window keeps
  // the scale that a 100 m square would get.
  static ViewGeometry Fit(const host::HostWorldType& window, int width, int height, double margin_fraction = 0.03);

  const host::HostCoord& Centre() const { return centre_; }
  double PixelsPerUnit() const { return pixels_per_unit_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }

  cadhost::render::PagePoint ToScreen(const host::HostCoord& p) const;
  host::HostCoord ToWorld(double x, double y) const;
  // The part of the drawing the whole view shows.
  host::HostWorldType VisibleWorld() const;
  // The page frame that paints this view; units_per_mm as the screen has.
  cadhost::render::PageFrame Frame(double units_per_mm) const;

  // The same view of another size, centred on the same point.
  ViewGeometry Resized(int width, int height) const;
  // Zoomed by factor (>1 nearer) so that the world point under the screen
  // point (x, y) stays there.
  ViewGeometry ZoomedAt(double factor, double x, double y) const;
  // Moved so that the drawing follows the cursor by (dx, dy) pixels.
  ViewGeometry Panned(double dx, double dy) const;

  friend bool operator==(const ViewGeometry&, const ViewGeometry&) = default;

 private:
  host::HostCoord centre_;
  double pixels_per_unit_ = 1.0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace kroki::hostapp
