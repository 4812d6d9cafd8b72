#include "cadhost/render/painter.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cadhost/render/aci_colour.h"
#include "cadhost/render/gui_application.h"
#include "host/errors.h"
#include "host/object.h"
#include "host/polyline.h"
#include "host/text_metrics.h"

namespace kroki::cadhost::render {

PageFrame::PageFrame(const host::HostWorldType& window, double page_width, double page_height, double units_per_mm)
    : window_(window), page_width_(page_width), page_height_(page_height), units_per_mm_(units_per_mm) {
  if (window.IsNull() || !(window.Width() > 0.0) || !(window.Height() > 0.0)) {
    throw host::HostError("cannot draw a window without width or height");
  }
  if (!(page_width > 0.0) || !(page_height > 0.0) || !(units_per_mm > 0.0)) {
    throw host::HostError("cannot draw on a page without width or height");
  }
  scale_ = std::min(page_width / window.Width(), page_height / window.Height());
  offset_x_ = (page_width - window.Width() * scale_) / 2.0;
  offset_y_ = (page_height - window.Height() * scale_) / 2.0;
}

PagePoint PageFrame::ToPage(const host::HostCoord& p) const {
  return {offset_x_ + (p.Y() - window_.LowerCorner().Y()) * scale_,
          offset_y_ + (window_.UpperCorner().X() - p.X()) * scale_};
}

host::HostCoord PageFrame::ToWorld(const PagePoint& p) const {
  return {window_.UpperCorner().X() - (p.y - offset_y_) / scale_,
          window_.LowerCorner().Y() + (p.x - offset_x_) / scale_};
}

host::HostWorldType PageFrame::VisibleWorld() const {
  return host::HostWorldType(ToWorld({0.0, 0.0}), ToWorld({page_width_, page_height_}));
}

namespace {

// Texts are shaped at this pixel size and scaled onto the page, so that one
// font serves every height and hinting never changes the advances.
constexpr int kReferencePixels = 256;

// The drawing font at the reference size, unhinted so that its advances
// are the font's own.
QFont ReferenceFont(const std::string& family) {
  QFont font(QString::fromStdString(family.empty() ? DrawingFontFamily() : family));
  font.setPixelSize(kReferencePixels);
  font.setHintingPreference(QFont::PreferNoHinting);
  // host::TextWidth sums plain advances, so the glyphs are placed the same way.
  font.setKerning(false);
  return font;
}

struct LayerStyle {
  bool visible = false;
  int colour = 7;
};

// Paints one object after another, changing the pen only when the colour
// or width changes.
class ObjectPainter {
 public:
  ObjectPainter(QPainter& painter, const PageFrame& frame, const PaintDetail& detail)
      : painter_(painter),
        frame_(frame),
        detail_(detail),
        base_transform_(painter.transform()),
        font_(ReferenceFont(detail.font_family)),
        metrics_(font_, painter.device()) {
    host::HostWorldType visible = frame.VisibleWorld();
    guard_ = visible;
    guard_.Grow(visible.Width(), visible.Height());
    painter_.setFont(font_);
    painter_.setBrush(Qt::NoBrush);
  }

  // Every object in one colour at one width, areas filled faintly.
  void MarkWith(RgbColour colour, double width) {
    QColor pen_colour(colour.red, colour.green, colour.blue);
    painter_.setPen(QPen(pen_colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QColor fill = pen_colour;
    fill.setAlphaF(0.25);
    painter_.setBrush(fill);
    marking_ = true;
  }

  // False when the level of detail leaves the object out.
  bool Shows(const host::HostObject& object) const {
    switch (object.TypeCode()) {
      case host::kTypePoint:
        return frame_.Scale() >= detail_.min_point_scale;
      case host::kTypeText:
        return object.TextHeight() * frame_.Scale() >= detail_.min_text_height;
      case host::kTypeSymbol:
        return true;
      default: {
        if (detail_.min_object_size <= 0.0) return true;
        host::HostWorldType extent = object.Extent();
        return std::max(extent.Width(), extent.Height()) * frame_.Scale() >= detail_.min_object_size;
      }
    }
  }

  void Paint(const host::HostObject& object, int aci) {
    if (!marking_) SetPen(aci, object.LineWidth());
    switch (object.TypeCode()) {
      case host::kTypePoint:
        PaintPoint(object);
        break;
      case host::kTypeLine:
        PaintSegments({object.Point1(), object.Point2()}, false, object.Extent());
        break;
      case host::kTypeCircle:
        PaintCircle(object.Point1(), object.Radius());
        break;
      case host::kTypeText:
        PaintText(object);
        break;
      case host::kTypeSymbol:
        PaintSymbol(object);
        break;
      case host::kTypePolyline:
        PaintRings(object);
        break;
      default:
        break;
    }
  }

 private:
  QPointF Page(const host::HostCoord& p) const {
    PagePoint q = frame_.ToPage(p);
    return {q.x, q.y};
  }

  void SetPen(int aci, double width_mm) {
    double width = (width_mm > 0.0 ? width_mm : kDefaultLineWidthMm) * frame_.UnitsPerMm();
    width = std::max(width, frame_.MinLineWidth());
    if (detail_.max_line_width > 0.0) width = std::min(width, detail_.max_line_width);
    if (has_pen_ && aci == pen_aci_ && width == pen_width_) return;
    RgbColour rgb = AciToRgb(aci);
    // On a dark ground, 7 (and 255) are white, as in a CAD program's view.
    if (detail_.dark_background && (aci == 7 || aci == 255)) rgb = {255, 255, 255};
    painter_.setPen(QPen(QColor(rgb.red, rgb.green, rgb.blue), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    has_pen_ = true;
    pen_aci_ = aci;
    pen_width_ = width;
  }

  void PaintPoint(const host::HostObject& object) {
    QPointF centre = Page(object.Point1());
    double half = kPointMarkMm * frame_.UnitsPerMm() / 2.0;
    const QLineF cross[2] = {QLineF(centre.x() - half, centre.y(), centre.x() + half, centre.y()),
                             QLineF(centre.x(), centre.y() - half, centre.x(), centre.y() + half)};
    painter_.drawLines(cross, 2);
  }

  // A chain of vertices. Inside the guard box (the visible part and as much
  // again around it) it is drawn as one path; beyond it each segment is
  // clipped first, which keeps page coordinates small when a window shows
  // a small part of a large object.
  void PaintSegments(const std::vector<host::HostCoord>& vertices, bool closed, const host::HostWorldType& extent) {
    if (vertices.empty()) return;
    bool inside = guard_.ContainsPoint(extent.LowerCorner()) && guard_.ContainsPoint(extent.UpperCorner());
    if (inside) {
      polygon_.clear();
      polygon_.reserve(static_cast<qsizetype>(vertices.size()));
      for (const host::HostCoord& v : vertices) polygon_.append(Page(v));
      if (closed && polygon_.size() > 2) {
        painter_.drawPolygon(polygon_);
      } else {
        painter_.drawPolyline(polygon_);
      }
      return;
    }
    std::size_t count = closed ? vertices.size() : vertices.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
      host::HostCoord a = vertices[i];
      host::HostCoord b = vertices[(i + 1) % vertices.size()];
      if (guard_.ClipSegment(a, b)) painter_.drawLine(QLineF(Page(a), Page(b)));
    }
  }

  void PaintRings(const host::HostObject& object) {
    const host::HostComplexPoly& area = object.ComplexPolygon();
    host::HostWorldType extent = object.Extent();
    if (marking_ && object.IsRing()) {
      // The fill leaves the holes open; the outlines follow unfilled.
      QPainterPath path;
      path.setFillRule(Qt::OddEvenFill);
      auto add = [&](const host::HostPolyline& ring) {
        QPolygonF polygon;
        for (const host::HostCoord& v : ring.Vertices()) polygon.append(Page(v));
        path.addPolygon(polygon);
        path.closeSubpath();
      };
      for (const host::HostPolyline& ring : area.OuterRings()) add(ring);
      for (const host::HostPolyline& hole : area.Holes()) add(hole);
      QBrush fill = painter_.brush();
      painter_.fillPath(path, fill);
      painter_.setBrush(Qt::NoBrush);
      for (const host::HostPolyline& ring : area.OuterRings()) PaintSegments(ring.Vertices(), true, extent);
      for (const host::HostPolyline& hole : area.Holes()) PaintSegments(hole.Vertices(), true, extent);
      painter_.setBrush(fill);
      return;
    }
    for (const host::HostPolyline& ring : area.OuterRings()) PaintSegments(ring.Vertices(), ring.IsClosed(), extent);
    for (const host::HostPolyline& hole : area.Holes()) PaintSegments(hole.Vertices(), true, extent);
  }

  void PaintCircle(const host::HostCoord& centre, double radius) {
    if (!(radius > 0.0)) return;
    host::HostWorldType extent(host::HostCoord(centre.X() - radius, centre.Y() - radius),
                               host::HostCoord(centre.X() + radius, centre.Y() + radius));
    if (guard_.ContainsPoint(extent.LowerCorner()) && guard_.ContainsPoint(extent.UpperCorner())) {
      double r = radius * frame_.Scale();
      painter_.drawEllipse(Page(centre), r, r);
      return;
    }
    // A circle much larger than the page: a chain fine enough that its
    // chords stay within a tenth of a device unit of the arc, clipped.
    double r = radius * frame_.Scale();
    double step = 2.0 * std::acos(std::max(0.0, 1.0 - 0.1 / r));
    int segments = std::clamp(static_cast<int>(std::ceil(2.0 * std::numbers::pi / std::max(step, 1e-9))), 64, 200000);
    std::vector<host::HostCoord> ring;
    ring.reserve(static_cast<std::size_t>(segments));
    for (int i = 0; i < segments; ++i) {
      double angle = 2.0 * std::numbers::pi * i / segments;
      ring.emplace_back(centre.X() + radius * std::sin(angle), centre.Y() + radius * std::cos(angle));
    }
    PaintSegments(ring, true, extent);
  }

  void PaintSymbol(const host::HostObject& object) {
    QPointF centre = Page(object.Point1());
    double diameter =
        object.SymbolSize() > 0.0 ? object.SymbolSize() * frame_.Scale() : kDefaultSymbolMm * frame_.UnitsPerMm();
    double r = diameter / 2.0;
    painter_.drawEllipse(centre, r, r);
    // A tick from the centre along the symbol's angle shows its turn.
    double angle = object.SymbolAngle();
    painter_.drawLine(QLineF(centre, QPointF(centre.x() + r * std::cos(angle), centre.y() - r * std::sin(angle))));
  }

  // The text is laid on its outline as the host measures it: the baseline
  // runs from vertex 0 to vertex 1, the cap height from vertex 0 to
  // vertex 3. The em size is the cap height over the font's cap height
  // ratio; the width is stretched to the measured width (a factor within
  // rounding of 1, as both measure DejaVu Sans advances).
  void PaintText(const host::HostObject& object) {
    if (object.TextValue().empty()) return;
    host::HostPolyline outline = host::TextOutline(object);
    if (outline.VertexCount() < 4) return;
    QPointF start = Page(outline.Vertex(0));
    QPointF end = Page(outline.Vertex(1));
    QPointF top = Page(outline.Vertex(3));
    double width = std::hypot(end.x() - start.x(), end.y() - start.y());
    double cap = std::hypot(top.x() - start.x(), top.y() - start.y());
    if (!(cap > 0.0)) return;
    QString text = QString::fromStdString(object.TextValue());
    double advance = metrics_.horizontalAdvance(text);
    double scale_y = cap / host::DefaultFontFacts().cap_height / kReferencePixels;
    double scale_x = advance > 0.0 && width > 0.0 ? width / advance : scale_y;
    // Page y runs down, so counter-clockwise on the page is a negative turn.
    double angle = width > 0.0 ? std::atan2(end.y() - start.y(), end.x() - start.x()) : -object.TextAngle();
    QTransform place;
    place.translate(start.x(), start.y());
    place.rotateRadians(angle);
    place.scale(scale_x, scale_y);
    painter_.setTransform(place * base_transform_);
    painter_.drawText(QPointF(0.0, 0.0), text);
    painter_.setTransform(base_transform_);
  }

  QPainter& painter_;
  const PageFrame& frame_;
  PaintDetail detail_;
  bool marking_ = false;
  QTransform base_transform_;
  QFont font_;
  QFontMetricsF metrics_;
  host::HostWorldType guard_;
  QPolygonF polygon_;
  bool has_pen_ = false;
  int pen_aci_ = 0;
  double pen_width_ = 0.0;
};

}  // namespace

void PaintDocument(const Document& document, QPainter& painter, const PageFrame& frame) {
  PaintDocument(document, painter, frame, PaintDetail{});
}

void PaintDocument(const Document& document, QPainter& painter, const PageFrame& frame, const PaintDetail& detail) {
  std::vector<LayerStyle> layers(static_cast<std::size_t>(std::max(document.LayerSlots(), 0)));
  for (int index : document.LayerIndices()) {
    const Layer& layer = document.LayerAt(index);
    layers[static_cast<std::size_t>(index)] = {layer.on, layer.colour};
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, detail.antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  ObjectPainter object_painter(painter, frame, detail);
  for (int index : document.Query(frame.VisibleWorld())) {
    const host::HostObject& object = document.Get(index);
    int layer = object.LayerIndex();
    if (layer < 0 || layer >= static_cast<int>(layers.size())) continue;
    const LayerStyle& style = layers[static_cast<std::size_t>(layer)];
    if (!style.visible || !object_painter.Shows(object)) continue;
    object_painter.Paint(object, EffectiveAci(object.Colour(), style.colour));
  }
  painter.restore();
}

namespace {

void PaintMarkedList(const std::vector<const host::HostObject*>& objects, QPainter& painter, const PageFrame& frame,
                     RgbColour colour, double width) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  ObjectPainter object_painter(painter, frame, PaintDetail{});
  object_painter.MarkWith(colour, width);
  host::HostWorldType visible = frame.VisibleWorld();
  for (const host::HostObject* object : objects) {
    if (object->Extent().Intersects(visible)) object_painter.Paint(*object, 7);
  }
  painter.restore();
}

}  // namespace

void PaintMarked(const Document& document, const std::vector<int>& indices, QPainter& painter, const PageFrame& frame,
                 RgbColour colour, double width) {
  std::vector<const host::HostObject*> objects;
  for (int index : indices) {
    if (document.Exists(index)) objects.push_back(&document.Get(index));
  }
  PaintMarkedList(objects, painter, frame, colour, width);
}

void PaintMarkedObjects(const std::vector<host::HostObject>& objects, QPainter& painter, const PageFrame& frame,
                        RgbColour colour, double width) {
  std::vector<const host::HostObject*> pointers;
  for (const host::HostObject& object : objects) pointers.push_back(&object);
  PaintMarkedList(pointers, painter, frame, colour, width);
}

}  // namespace kroki::cadhost::render
