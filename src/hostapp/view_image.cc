/*
 * Paints a document into a fresh image: size it in device pixels, fill the background, then draw
 * through the view's page frame.
 */
#include "hostapp/view_image.h"

#include <QPainter>

#include <algorithm>

namespace kroki::hostapp {

cadhost::render::PaintDetail ScreenDetail() {
  cadhost::render::PaintDetail detail;
  detail.min_text_height = 3.0;
  detail.min_object_size = 1.0;
  detail.min_point_scale = 1.0;
  detail.max_line_width = 4.0;
  return detail;
}

QImage PaintViewImage(const cadhost::Document& document, const ViewGeometry& view, double device_pixel_ratio,
                      const cadhost::render::PaintDetail& detail, double units_per_mm) {
  const double ratio = std::max(device_pixel_ratio, 0.1);
  // At least one pixel each way, since a QImage of zero size is null and cannot be painted on.
  QImage image(std::max(1, static_cast<int>(view.Width() * ratio)),
               std::max(1, static_cast<int>(view.Height() * ratio)), QImage::Format_ARGB32_Premultiplied);
  // Lets the painter keep logical coordinates: an 800 wide view at ratio 2 has 1600 pixels but is
  // still drawn as 800.
  image.setDevicePixelRatio(ratio);
  image.fill(detail.dark_background ? QColor(kDarkBackground) : QColor(Qt::white));
  if (view.IsEmpty()) return image;
  QPainter painter(&image);
  cadhost::render::PageFrame frame = view.Frame(units_per_mm);
  frame.SetMinLineWidth(1.0);
  cadhost::render::PaintDocument(document, painter, frame, detail);
  return image;
}

}  // namespace kroki::hostapp
