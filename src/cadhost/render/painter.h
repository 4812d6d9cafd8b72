// Painting a document onto any Qt paint device (image, PDF, SVG, widget).
#pragma once

#include <string>
#include <vector>

#include "cadhost/document.h"
#include "cadhost/render/aci_colour.h"
#include "host/coord.h"
#include "host/object.h"
#include "host/world_type.h"

class QPainter;

namespace kroki::cadhost::render {

// A point on the page in device units: x to the right, y down.
struct PagePoint {
  double x = 0.0;
  double y = 0.0;
};

// How a window of the drawing sits on a page: the drawing's X (northing)
// points up the page and Y (easting) to the right, at one scale in both
// directions (the aspect ratio is kept) and centred, so that the whole
// window shows and the page may show more of the drawing on two sides.
class PageFrame {
 public:
  // page_width and page_height are in device units; units_per_mm is the
  // number of device units per millimetre of paper (line widths and point
  // marks are given on paper). Throws host::HostError when the window is
  // null or flat or a size is not positive.
  PageFrame(const host::HostWorldType& window, double page_width, double page_height, double units_per_mm);

  const host::HostWorldType& Window() const { return window_; }
  double PageWidth() const { return page_width_; }
  double PageHeight() const { return page_height_; }
  double UnitsPerMm() const { return units_per_mm_; }
  // Device units per drawing unit.
  double Scale() const { return scale_; }
  // The part of the drawing the whole page shows (the window and, where
  // the aspect ratios differ, a strip on two sides).
  host::HostWorldType VisibleWorld() const;

  // The thinnest line drawn, in device units. 0 (the default) draws every
  // line at its width, which suits vector output; raster output sets 1 so
  // that thin lines do not fade to nothing.
  double MinLineWidth() const { return min_line_width_; }
  void SetMinLineWidth(double width) { min_line_width_ = width; }

  PagePoint ToPage(const host::HostCoord& p) const;
  host::HostCoord ToWorld(const PagePoint& p) const;

 private:
  host::HostWorldType window_;
  double page_width_;
  double page_height_;
  double units_per_mm_;
  double scale_ = 1.0;
  double offset_x_ = 0.0;  // page position of the window's west edge
  double offset_y_ = 0.0;  // page position of the window's north edge
  double min_line_width_ = 0.0;
};

// Line width of objects without one, millimetres on paper.
inline constexpr double kDefaultLineWidthMm = 0.18;
// Size of the cross marking a point, millimetres on paper.
inline constexpr double kPointMarkMm = 1.0;
// Diameter of a symbol without a size, millimetres on paper.
inline constexpr double kDefaultSymbolMm = 2.0;

// Paints the objects of document that show on frame's page, in ascending
// drawing index, onto painter, whose coordinates (after its current
// transform) are frame's device units. Objects on layers that are off are
// left out; areas are drawn as outlines; texts in the drawing font, placed
// on their host::TextOutline. The background is not painted, and the
// painter's state is restored afterwards. Calls EnsureGuiApplication (text
// needs it) and may throw what it throws.
void PaintDocument(const Document& document, QPainter& painter, const PageFrame& frame);

// What a screen view leaves out so that a large drawing stays quick to
// draw when it is seen whole. The defaults leave out nothing.
struct PaintDetail {
  // Texts whose cap height comes to less than this many device units are
  // left out (they could not be read).
  double min_text_height = 0.0;
  // Lines, polylines, areas and circles whose box spans less than this
  // many device units both ways are left out.
  double min_object_size = 0.0;
  // Point crosses are left out when the page shows fewer device units per
  // drawing unit than this (the points would merge into a grey carpet).
  double min_point_scale = 0.0;
  // No line is drawn wider than this many device units (0: no limit).
  double max_line_width = 0.0;
  bool antialiasing = true;
  // The page is dark: colour 7 is drawn white instead of black.
  bool dark_background = false;
  // The family texts are drawn in; empty: the drawing font
  // (DrawingFontFamily). PDFs take PdfFontFamily.
  std::string font_family;
};

// PaintDocument with the level of detail of `detail`.
void PaintDocument(const Document& document, QPainter& painter, const PageFrame& frame, const PaintDetail& detail);

// Paints the objects at the given drawing indices (those that exist and
// show on the page), whatever their layers say, in one colour with lines
// `width` device units wide; areas are also filled with the colour at a
// quarter of its strength. For marking objects over a drawn view.
void PaintMarked(const Document& document, const std::vector<int>& indices, QPainter& painter, const PageFrame& frame,
                 RgbColour colour, double width);
// The same for objects that are not (yet) in a drawing, such as the
// preview of a place being picked.
void PaintMarkedObjects(const std::vector<host::HostObject>& objects, QPainter& painter, const PageFrame& frame,
                        RgbColour colour, double width);

}  // namespace kroki::cadhost::render
