/*
 * Checks HostObject by giving each object a type code and matching geometry, then asking for
 * derived values such as extent, area or ring state. Helpers build the areas, so expected figures
 * follow from side lengths. Transform and RotateBy change the object in place, so the tests read
 * their results from the same object.
 */
#include "host/object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kroki::host {
namespace {

HostObject Area(std::vector<HostPolyline> outer, std::vector<HostPolyline> holes = {}) {
  HostObject area;
  area.SetTypeCode(kTypePolyline);
  HostComplexPoly geometry;
  for (auto& r : outer) geometry.AddOuterRing(r);
  for (auto& r : holes) geometry.AddHole(r);
  area.SetComplexPolygon(geometry);
  return area;
}

// Four distinct corners with the closed flag set: the edge back to the first is implied, so the
// count is 4 vertices, not 5.
HostPolyline Square(double x, double y, double s) {
  return HostPolyline({HostCoord(x, y), HostCoord(x, y + s), HostCoord(x + s, y + s), HostCoord(x + s, y)}, true);
}

TEST(HostObject, PointExtentIsASquareAroundIt) {
  HostObject point;
  point.SetTypeCode(kTypePoint);
  point.SetPoint1(HostCoord(10, 20));
  // A point has no size of its own, so its extent reaches 0.05 to each side: 10 - 0.05 = 9.95 and
  // 10 + 0.05 = 10.05.
  EXPECT_EQ(point.Extent(), HostWorldType(HostCoord(9.95, 19.95), HostCoord(10.05, 20.05)));
  EXPECT_EQ(point.VertexCount(), 1);
}

TEST(HostObject, AreaWithHoleAndSecondRing) {
  const HostObject area = Area({Square(0, 0, 10), Square(20, 0, 5)}, {Square(2, 2, 2)});
  EXPECT_NEAR(area.Area(), 100 + 25 - 4, 1e-9);
  EXPECT_TRUE(area.ContainsPoint(HostCoord(21, 1)));
  EXPECT_FALSE(area.ContainsPoint(HostCoord(3, 3)));
  EXPECT_EQ(area.Polyline(), Square(0, 0, 10));
  EXPECT_EQ(area.Extent(), HostWorldType(HostCoord(0, 0), HostCoord(25, 10)));
  // Only the first outer ring counts, 4 x 10 = 40; the second ring would add 20 and the hole 8.
  EXPECT_NEAR(area.Length(), 40.0, 1e-9);
}

TEST(HostObject, OpenOutlineRepeatingItsFirstVertexIsAnArea) {
  // Drawn open, closed by repeating vertex 0 as many CAD programs do.
  HostPolyline drawn = Square(0, 0, 10);
  drawn.AddVertex(drawn.Vertex(0));
  drawn.SetClosed(false);
  HostObject area;
  area.SetTypeCode(kTypePolyline);
  area.SetPolyline(drawn);
  EXPECT_TRUE(area.IsRing());
  EXPECT_FALSE(area.IsClosed()) << "the object stays as it was drawn";
  EXPECT_EQ(area.VertexCount(), 5);
  EXPECT_NEAR(area.Area(), 100.0, 1e-9);
  EXPECT_TRUE(area.ContainsPoint(HostCoord(5, 5)));
  EXPECT_FALSE(area.ContainsPoint(HostCoord(15, 5)));

  HostObject line = area;
  drawn.SetVertex(4, HostCoord(1, 0));  // ends a metre short of its start
  line.SetPolyline(drawn);
  EXPECT_FALSE(line.IsRing());
  EXPECT_EQ(line.Area(), 0.0);
  EXPECT_FALSE(line.ContainsPoint(HostCoord(5, 5)));
}

TEST(HostObject, TransformOfEachKindScalesSizes) {
  const HostCoord from(100, 100);
  const HostCoord to(1000, 2000);
  const double factor = 0.5;
  HostObject text;
  text.SetTypeCode(kTypeText);
  text.SetPoint1(HostCoord(110, 120));
  text.SetTextHeight(2.0);
  HostObject circle;
  circle.SetTypeCode(kTypeCircle);
  circle.SetPoint1(HostCoord(100, 100));
  circle.SetRadius(4.0);
  HostObject symbol;
  symbol.SetTypeCode(kTypeSymbol);
  symbol.SetPoint1(HostCoord(90, 100));
  symbol.SetSymbolSize(3.0);
  HostObject line;
  line.SetTypeCode(kTypeLine);
  line.SetPoint1(HostCoord(100, 100));
  line.SetPoint2(HostCoord(120, 100));
  HostObject area = Area({Square(100, 100, 10)}, {Square(102, 102, 2)});

  text.Transform(from, to, factor);
  // The offset from `from` is scaled, then added to `to`: 1000 + (110 - 100) x 0.5 = 1005 and 2000
  // + (120 - 100) x 0.5 = 2010.
  EXPECT_TRUE(text.Point1().SameAs(HostCoord(1005, 2010)));
  EXPECT_DOUBLE_EQ(text.TextHeight(), 1.0);
  circle.Transform(from, to, factor);
  EXPECT_TRUE(circle.Point1().SameAs(to));
  EXPECT_DOUBLE_EQ(circle.Radius(), 2.0);
  symbol.Transform(from, to, factor);
  EXPECT_TRUE(symbol.Point1().SameAs(HostCoord(995, 2000)));
  EXPECT_DOUBLE_EQ(symbol.SymbolSize(), 1.5);
  line.Transform(from, to, factor);
  EXPECT_TRUE(line.Point2().SameAs(HostCoord(1010, 2000)));
  area.Transform(from, to, factor);
  // Areas scale by the square of the factor: 100 x 0.25 = 25 for the ring and 4 x 0.25 = 1 for the
  // hole, which has to move along with it.
  EXPECT_NEAR(area.Area(), 25.0 - 1.0, 1e-9);
  EXPECT_TRUE(area.ComplexPolygon().Holes()[0].Vertex(0).SameAs(HostCoord(1001, 2001)));
}

TEST(HostObject, RotateByTurnsPointsAndAngles) {
  HostObject text;
  text.SetTypeCode(kTypeText);
  text.SetPoint1(HostCoord(0, 10));
  text.SetTextAngle(0.1);
  text.RotateBy(std::numbers::pi / 2, HostCoord(0, 0));
  // X runs north and Y east, so a quarter turn counter-clockwise takes a point 10 east of the
  // centre to 10 north of it.
  EXPECT_TRUE(text.Point1().SameAs(HostCoord(10, 0)));
  EXPECT_NEAR(text.TextAngle(), 0.1 + std::numbers::pi / 2, 1e-12);
}

}  // namespace
}  // namespace kroki::host
