#include "host/text_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/object.h"

namespace kroki::host {
namespace {

HostObject Text(const std::string& value, const std::string& justification, double angle) {
  HostObject text;
  text.SetTypeCode(kTypeText);
  text.SetText(value);
  text.SetTextHeight(2.0);
  text.SetJustification(justification);
  text.SetTextAngle(angle);
  text.SetPoint1(HostCoord(4500000.0, 500000.0));
  return text;
}

TEST(TextMetrics, WidthGrowsWithTextAndHeight) {
  const double w = TextWidth("101/7", 2.0);
  EXPECT_GT(w, 0.0);
  EXPECT_NEAR(TextWidth("101/7", 4.0), 2.0 * w, 1e-9);
  EXPECT_NEAR(TextWidth("101/7101/7", 2.0), 2.0 * w, 1e-9);
  EXPECT_EQ(TextWidth("", 2.0), 0.0);
  // DejaVu Sans digits are 0.636 em wide; the em is height / cap height.
  EXPECT_NEAR(TextWidth("0", 1.0), 0.636 / DefaultFontFacts().cap_height, 0.01);
  // Turkish letters are measured with their own glyphs.
  EXPECT_GT(TextWidth("Ğ", 1.0), TextWidth("ı", 1.0));
  // Invalid UTF-8 does not break measuring.
  EXPECT_GT(TextWidth("\xff\xfe", 1.0), 0.0);
}

// Where the anchor sits on the text's box, as fractions along the baseline
// (u, 0 = start) and up (v, 0 = baseline).
struct JustCase {
  const char* code;
  double u, v;
};
const JustCase kJustifications[] = {
    {"L", 0, 0},    {"M", 0.5, 0.5},  {"R", 1, 0},    {"TL", 0, 1}, {"TC", 0.5, 1}, {"TR", 1, 1},
    {"ML", 0, 0.5}, {"MC", 0.5, 0.5}, {"MR", 1, 0.5}, {"BL", 0, 0}, {"BC", 0.5, 0}, {"BR", 1, 0},
};

TEST(TextMetrics, OutlinePlacesTheAnchorByJustificationAndAngle) {
  const double angles[] = {0.0, std::numbers::pi / 2, std::numbers::pi / 6, -2.0};
  for (const JustCase& j : kJustifications) {
    for (double angle : angles) {
      const HostObject text = Text("Ada 101", j.code, angle);
      const HostPolyline box = TextOutline(text);
      ASSERT_EQ(box.VertexCount(), 4);
      const double w = TextWidth("Ada 101", 2.0);
      // Edges: baseline of length w, side of length h (the cap height).
      EXPECT_NEAR(std::hypot(box.Vertex(1).X() - box.Vertex(0).X(), box.Vertex(1).Y() - box.Vertex(0).Y()), w, 1e-6);
      EXPECT_NEAR(std::hypot(box.Vertex(3).X() - box.Vertex(0).X(), box.Vertex(3).Y() - box.Vertex(0).Y()), 2.0, 1e-6);
      // The baseline runs at the text angle, counter-clockwise from east.
      const double run_east = box.Vertex(1).Y() - box.Vertex(0).Y();
      const double run_north = box.Vertex(1).X() - box.Vertex(0).X();
      EXPECT_NEAR(std::atan2(run_north, run_east), std::remainder(angle, 2 * std::numbers::pi), 1e-9);
      // The anchor is at (u, v) of the box.
      const HostCoord& o = box.Vertex(0);
      const HostCoord expected(o.X() + j.u * (box.Vertex(1).X() - o.X()) + j.v * (box.Vertex(3).X() - o.X()),
                               o.Y() + j.u * (box.Vertex(1).Y() - o.Y()) + j.v * (box.Vertex(3).Y() - o.Y()));
      EXPECT_TRUE(expected.SameAs(text.Point1())) << j.code << " at " << angle;
      // The extent holds the box.
      const HostWorldType extent = text.Extent();
      for (const HostCoord& v : box.Vertices()) EXPECT_TRUE(extent.ContainsPoint(v));
    }
  }
}

}  // namespace
}  // namespace kroki::host
