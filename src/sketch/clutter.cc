/*
 * Measures how crowded the place of a text is, without changing the drawing. One measure is
 * coarse: it works on the text's extent and adds up lines and texts in a single scan. The others
 * use the extent only to pick candidates, then reduce texts and lines alike to lists of corners
 * that one convex overlap test compares, so a turned text is judged by its drawn box.
 */
#include "sketch/clutter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "host/text_metrics.h"
#include "sketch/sketch_names.h"

namespace kroki::sketch {

int ClutterCount(host::HostApp& host, const host::HostObject& text) {
  const host::HostWorldType window = text.Extent();
  int lines = 0;
  int texts = 0;
  bool labelled = false;
  host::HostScan scan = host.BeginScan(window, {}, {});
  while (scan.Next()) {
    const host::HostObject& object = scan.Current();
    if (object.TypeCode() == host::kTypeLine) {
      host::HostCoord a = object.Point1();
      host::HostCoord b = object.Point2();
      if (window.ClipSegment(a, b)) ++lines;
    } else if (object.TypeCode() == host::kTypeText && object.Extent().Intersects(window)) {
      ++texts;
      if (object.Tag() == tag::kPointName || object.Tag() == tag::kAdjoiningBlockPoint) labelled = true;
    }
  }
  // A label with either tag outranks the count: 3 lines and 2 texts give 5, but −1 once one of
  // those texts is tagged. Since −1 lies below the 0 of a free place, a search for the smallest
  // count must sort it out first.
  return labelled ? -1 : lines + texts;
}

namespace {

using host::HostCoord;
using host::HostObject;

// The corners of a text's drawn box, or the two ends of a line.
std::vector<HostCoord> ShapeOf(const HostObject& object) {
  if (object.TypeCode() == host::kTypeLine) return {object.Point1(), object.Point2()};
  std::vector<HostCoord> corners = host::TextOutline(object).Vertices();
  // A closed outline repeats its first corner at the end; GrownShapeOf grows only a list of
  // exactly four.
  if (corners.size() > 1 && corners.front().SameAs(corners.back())) corners.pop_back();
  return corners;
}

// A text's box grown by gap on every side.
std::vector<HostCoord> GrownShapeOf(const HostObject& text, double gap) {
  std::vector<HostCoord> corners = ShapeOf(text);
  if (corners.size() != 4 || !(gap > 0.0)) return corners;
  // Baseline start, baseline end, top end, top start: along is 0 to 1,
  // up is 0 to 3.
  const auto unit = [](const HostCoord& from, const HostCoord& to) {
    const double dx = to.X() - from.X();
    const double dy = to.Y() - from.Y();
    const double d = std::hypot(dx, dy);
    // A side without length gets a zero direction instead of a division by zero, so the box does
    // not grow that way.
    return d > 0.0 ? std::pair{dx / d, dy / d} : std::pair{0.0, 0.0};
  };
  const auto [ax, ay] = unit(corners[0], corners[1]);
  const auto [ux, uy] = unit(corners[0], corners[3]);
  // Each corner moves outward along both axes of the box: at a gap of 0.4 a 10 by 2 box becomes
  // 10.8 by 2.8, however it is turned.
  constexpr double kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (std::size_t i = 0; i < 4; ++i) {
    const HostCoord& c = corners[i];
    corners[i] = HostCoord(c.X() + gap * (kSigns[i][0] * ax + kSigns[i][1] * ux),
                           c.Y() + gap * (kSigns[i][0] * ay + kSigns[i][1] * uy));
  }
  return corners;
}

// True when the two convex shapes (boxes, or a segment) share a point:
// no edge's normal separates them.
bool ConvexMeet(const std::vector<HostCoord>& p, const std::vector<HostCoord>& q) {
  const auto separated_by_edges_of = [](const std::vector<HostCoord>& a, const std::vector<HostCoord>& b) {
    const std::size_t n = a.size();
    for (std::size_t i = 0; i < n; ++i) {
      const HostCoord& u = a[i];
      const HostCoord& v = a[(i + 1) % n];
      const double nx = -(v.Y() - u.Y());
      const double ny = v.X() - u.X();
      if (nx == 0.0 && ny == 0.0) continue;
      double a_min = HUGE_VAL, a_max = -HUGE_VAL, b_min = HUGE_VAL, b_max = -HUGE_VAL;
      for (const HostCoord& c : a) {
        const double d = c.X() * nx + c.Y() * ny;
        a_min = std::min(a_min, d);
        a_max = std::max(a_max, d);
      }
      for (const HostCoord& c : b) {
        const double d = c.X() * nx + c.Y() * ny;
        b_min = std::min(b_min, d);
        b_max = std::max(b_max, d);
      }
      // The strict comparison lets touching shapes meet: spans 0 to 2 and 2 to 5 are not
      // separated, 0 to 2 and 3 to 5 are. The normal needs no unit length, as both spans scale
      // alike.
      if (a_max < b_min || b_max < a_min) return true;
    }
    return false;
  };
  if (p.size() < 2 || q.size() < 2) return false;
  return !separated_by_edges_of(p, q) && !separated_by_edges_of(q, p);
}

}  // namespace

int TextsMeeting(host::HostApp& host, const host::HostObject& text, int skip, double gap) {
  const double grow = gap * text.TextHeight();
  const std::vector<HostCoord> shape = GrownShapeOf(text, grow);
  host::HostWorldType window = text.Extent();
  // The scan window grows with the box, or a text that reaches only into the margin could be
  // missed.
  window.Grow(grow, grow);
  int met = 0;
  host::HostScan scan = host.BeginScan(window, {}, {host::kTypeText});
  while (scan.Next()) {
    if (scan.CurrentIndex() == skip || scan.Current().TextValue().empty()) continue;
    if (ConvexMeet(shape, ShapeOf(scan.Current()))) ++met;
  }
  return met;
}

int LinesCrossing(host::HostApp& host, const host::HostObject& text) {
  const std::vector<HostCoord> shape = ShapeOf(text);
  int crossing = 0;
  host::HostScan scan = host.BeginScan(text.Extent(), {}, {host::kTypeLine});
  while (scan.Next()) {
    if (ConvexMeet(shape, ShapeOf(scan.Current()))) ++crossing;
  }
  return crossing;
}

}  // namespace kroki::sketch
