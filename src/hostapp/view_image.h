// The drawing as the view shows it, painted into an image.
#pragma once

#include <QImage>

#include "cadhost/document.h"
#include "cadhost/render/painter.h"
#include "hostapp/view_geometry.h"

namespace kroki::hostapp {

// The ground of the dark view (a near black, as CAD programs use).
inline constexpr unsigned kDarkBackground = 0xFF1E1E1E;

// Device units per millimetre of a 96 dpi screen.
inline constexpr double kScreenUnitsPerMm = 96.0 / 25.4;

// The level of detail of the view: texts under 3 pixels, objects under a
// pixel and point crosses closer than a pixel per metre are left out, and
// no line is wider than 4 pixels.
cadhost::render::PaintDetail ScreenDetail();

// Paints what the view shows of document into a new image of the view's
// size times device_pixel_ratio, on white (black when detail asks for a
// dark background): every layer that is on, at the level of detail
// `detail`.
QImage PaintViewImage(const cadhost::Document& document, const ViewGeometry& view, double device_pixel_ratio = 1.0,
                      const cadhost::render::PaintDetail& detail = ScreenDetail(),
                      double units_per_mm = kScreenUnitsPerMm);

}  // namespace kroki::hostapp
