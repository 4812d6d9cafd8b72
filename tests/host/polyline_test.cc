#include "host/polyline.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/errors.h"

namespace kroki::host {
namespace {

// Grid coordinates as in the national grid, so that precision problems of
// large numbers show.
constexpr double kX = 4500000.0;
constexpr double kY = 500000.0;

HostPolyline Square(double x, double y, double side) {
  return HostPolyline({HostCoord(kX + x, kY + y), HostCoord(kX + x, kY + y + side),
                       HostCoord(kX + x + side, kY + y + side), HostCoord(kX + x + side, kY + y)},
                      true);
}

TEST(HostPolyline, SignedAreaFollowsTheShoelaceOfXY) {
  HostPolyline ring = Square(0, 0, 10);
  // (X, Y) taken as a plane: 0,0 -> 0,10 -> 10,10 -> 10,0 runs clockwise.
  EXPECT_NEAR(ring.SignedArea(), -100.0, 1e-9);
  ring.Reverse();
  EXPECT_NEAR(ring.SignedArea(), 100.0, 1e-9);
}

TEST(HostPolyline, LengthOpenAndClosed) {
  HostPolyline ring = Square(0, 0, 10);
  EXPECT_NEAR(ring.Length(true), 40.0, 1e-9);
  EXPECT_NEAR(ring.Length(false), 30.0, 1e-9);
  EXPECT_THROW(ring.Vertex(4), HostError);
}

TEST(HostPolyline, CentroidOfAnLShape) {
  HostPolyline l({HostCoord(kX, kY), HostCoord(kX, kY + 20), HostCoord(kX + 10, kY + 20), HostCoord(kX + 10, kY + 10),
                  HostCoord(kX + 20, kY + 10), HostCoord(kX + 20, kY)},
                 true);
  // Two rectangles 10x20 (centre 5,10) and 10x10 (centre 15,5).
  const HostCoord c = l.Centroid();
  EXPECT_NEAR(c.X() - kX, (200 * 5 + 100 * 15) / 300.0, 1e-6);
  EXPECT_NEAR(c.Y() - kY, (200 * 10 + 100 * 5) / 300.0, 1e-6);
}

TEST(HostPolyline, PointPredicatesIncludeOrAreTheBoundary) {
  const HostPolyline ring = Square(0, 0, 10);
  struct Case {
    double x, y;
    bool contains, touches;
  };
  const Case cases[] = {
      {5, 5, true, false}, {0, 5, true, true}, {10, 10, true, true}, {10.001, 5, false, false}, {-1, -1, false, false},
  };
  for (const Case& c : cases) {
    const HostCoord p(kX + c.x, kY + c.y);
    EXPECT_EQ(ring.ContainsPoint(p), c.contains) << c.x << "," << c.y;
    EXPECT_EQ(ring.TouchesPoint(p), c.touches) << c.x << "," << c.y;
  }
}

TEST(HostPolyline, ContainsIncludesTheBoundary) {
  const HostPolyline outer = Square(0, 0, 10);
  EXPECT_TRUE(outer.Contains(Square(2, 2, 3)));
  EXPECT_TRUE(outer.Contains(Square(0, 0, 10)));  // itself
  EXPECT_TRUE(outer.Contains(Square(0, 0, 5)));   // sharing two edges
  EXPECT_FALSE(outer.Contains(Square(8, 8, 5)));  // sticking out
  // A U shape does not contain a square over its gap even though every
  // vertex of the square lies on the U.
  HostPolyline u(
      {HostCoord(kX, kY), HostCoord(kX, kY + 30), HostCoord(kX + 30, kY + 30), HostCoord(kX + 30, kY + 20),
       HostCoord(kX + 10, kY + 20), HostCoord(kX + 10, kY + 10), HostCoord(kX + 30, kY + 10), HostCoord(kX + 30, kY)},
      true);
  EXPECT_FALSE(u.Contains(Square(10, 10, 10)));
}

TEST(HostPolyline, BooleanOpIntersectionAndUnion) {
  const HostPolyline a = Square(0, 0, 10);
  const HostPolyline b = Square(5, 5, 10);
  HostPolyList pieces;
  ASSERT_EQ(a.BooleanOp(b, 0, pieces), 1);
  EXPECT_NEAR(std::abs(pieces.Item(0).SignedArea()), 25.0, 1e-6);
  HostPolyList united;
  ASSERT_EQ(a.BooleanOp(b, 2, united), 1);
  EXPECT_NEAR(std::abs(united.Item(0).SignedArea()), 175.0, 1e-6);
  HostPolyList none;
  EXPECT_EQ(a.BooleanOp(Square(50, 50, 1), 0, none), 0);
  HostPolyList two;
  EXPECT_EQ(a.BooleanOp(Square(50, 50, 1), 2, two), 2);  // disjoint union: two pieces
}

TEST(HostComplexPoly, HolesAreOutside) {
  HostComplexPoly area({Square(0, 0, 10)}, {Square(3, 3, 4)});
  EXPECT_NEAR(area.Area(), 100.0 - 16.0, 1e-9);
  EXPECT_TRUE(area.ContainsPoint(HostCoord(kX + 1, kY + 1)));
  EXPECT_FALSE(area.ContainsPoint(HostCoord(kX + 5, kY + 5)));
  EXPECT_TRUE(area.ContainsPoint(HostCoord(kX + 3, kY + 5)));  // on the hole's edge
}

}  // namespace
}  // namespace kroki::host
