/*
 * Checks the polygon toolkit, which works on an integer grid, along with the free bearing and
 * sorting helpers, against values worked out by hand. The toolkit cases build outlines in metres,
 * run one operation and compare area, vertex count or ring count, since the order and start of the
 * vertices are left open. Areas are compared by absolute value for the same reason: either ring
 * direction is accepted. The fixture owns the scale and the toolkit asks for it through a
 * callback, so a case changes it between calls by assigning one field.
 */
#include "geometry/polygon_toolkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cadhost/cad_host.h"
#include "grid_shapes.h"

namespace kroki::geometry {
namespace {

using host::HostComplexPoly;
using host::HostCoord;
using host::HostObject;
using host::HostPolyline;
using testing::GridSquare;

constexpr double kX = testing::kGridX;
constexpr double kY = testing::kGridY;

// The toolkit is built from the host and the callback, so it is declared last: members are
// constructed in declaration order and destroyed in reverse.
class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override { host_.NewDocument(); }
  // The object takes its first outline from outer.front(), so outer must not be empty, and that
  // call has to come before outer is moved into the complex polygon.
  HostObject Area(std::vector<HostPolyline> outer, std::vector<HostPolyline> holes = {}) {
    HostObject area = host_.MakePolylineObject("a", 1, 0, 0, 0, outer.front());
    area.SetComplexPolygon(HostComplexPoly(std::move(outer), std::move(holes)));
    return area;
  }

  cadhost::CadHost host_;
  std::int64_t k_ = 100;
  PolygonToolkit toolkit_{host_, [this] { return k_; }};
};

TEST_F(ToolkitTest, OffsetOfASquareHasRoundCorners) {
  const HostPolyline grown = toolkit_.OffsetOutline(GridSquare(0, 0, 10), kJoinRound, 5.0);
  // 10² + 4·10·5 + π·5², within the rounding of the integer grid and the
  // arc tolerance.
  EXPECT_NEAR(std::abs(grown.SignedArea()), 100 + 200 + std::numbers::pi * 25, 0.5);
  EXPECT_FALSE(grown.IsClosed());
  EXPECT_GT(grown.VertexCount(), 8);                                                 // arcs at the corners
  // An unknown join kind and, below, a line without any area to shrink both give an outline with
  // no vertices instead of an exception.
  EXPECT_EQ(toolkit_.OffsetOutline(GridSquare(0, 0, 10), 7, 5.0).VertexCount(), 0);  // unknown join kind
  EXPECT_EQ(
      toolkit_.OffsetOutline(HostPolyline({HostCoord(kX, kY), HostCoord(kX + 1, kY)}, true), 1, -1.0).VertexCount(), 0);
}

TEST_F(ToolkitTest, ConversionTruncatesAtTheScale) {
  struct Case {
    std::int64_t k;
    IntPoint expected;
  };
  // Truncation goes towards zero on both sides: at scale 1, 12.9 becomes 12 and -3.7 becomes -3,
  // where rounding down would give -4. At 100 both products are whole and nothing is lost.
  const Case cases[] = {{1, {12, -3}}, {1000, {12900, -3700}}, {100, {1290, -370}}};
  for (const Case& c : cases) {
    k_ = c.k;
    const IntPath path = toolkit_.ToPathTruncated(HostPolyline({HostCoord(12.9, -3.7)}), false);
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path[0], c.expected) << c.k;
  }
  EXPECT_EQ(Rounded(2.5, 1), 2);  // halves to even
  EXPECT_EQ(Rounded(3.5, 1), 4);
  EXPECT_EQ(Rounded(-2.5, 1), -2);
}

TEST_F(ToolkitTest, ScaleBelowOneIsAClearError) {
  // Zero and a negative scale are both refused, by offsetting and by the boolean operations alike.
  for (std::int64_t k : {0, -5}) {
    k_ = k;
    EXPECT_THROW(toolkit_.OffsetOutline(GridSquare(0, 0, 10), kJoinRound, 1.0), ToolkitError);
    EXPECT_THROW(toolkit_.UnionOutlines(GridSquare(0, 0, 10), GridSquare(10, 0, 10)), ToolkitError);
  }
}

TEST_F(ToolkitTest, InwardOffsetThatSplitsKeepsTheFirstPiece) {
  // A dumbbell: two 10 m squares joined by a 1 m neck; shrinking by 1 m
  // cuts the neck.
  HostPolyline dumbbell(
      {HostCoord(kX, kY), HostCoord(kX, kY + 10), HostCoord(kX + 4.5, kY + 10), HostCoord(kX + 4.5, kY + 20),
       HostCoord(kX, kY + 20), HostCoord(kX, kY + 30), HostCoord(kX + 10, kY + 30), HostCoord(kX + 10, kY + 20),
       HostCoord(kX + 5.5, kY + 20), HostCoord(kX + 5.5, kY + 10), HostCoord(kX + 10, kY + 10), HostCoord(kX + 10, kY)},
      true);
  // The neck runs from 4.5 to 5.5, so taking 1 m from each side leaves nothing of it. Each 10 m
  // square shrinks to 8 by 8, or 64; returning both pieces would give about 128.
  const HostPolyline shrunk = toolkit_.OffsetOutline(dumbbell, kJoinRound, -1.0);
  EXPECT_NEAR(std::abs(shrunk.SignedArea()), 64.0, 0.5);  // one 8 m square, not two
}

TEST_F(ToolkitTest, UnionIgnoresRepeatedVertices) {
  HostPolyline doubled = GridSquare(10, 0, 10);
  // Puts a second copy of vertex 1 directly behind vertex 0, giving an edge of zero length.
  doubled.MutableVertices().insert(doubled.MutableVertices().begin() + 1, doubled.Vertex(1));
  const HostPolyline united = toolkit_.UnionOutlines(GridSquare(0, 0, 10), doubled);
  EXPECT_NEAR(std::abs(united.SignedArea()), 200.0, 1e-6);
  EXPECT_EQ(united.VertexCount(), 4);  // the shared edge's ends are dropped as collinear
  // The small square sits in a corner of the large one, so 400 - 100 leaves an L-shaped ring of
  // 300 and no hole.
  const HostPolyline difference = toolkit_.SubtractOutline(GridSquare(0, 0, 20), GridSquare(0, 0, 10));
  EXPECT_NEAR(std::abs(difference.SignedArea()), 300.0, 1e-6);
  const HostPolyline set = toolkit_.UnionOutlineSet({Area({GridSquare(0, 0, 10)}), Area({GridSquare(0, 10, 10)}),
                                                     Area({GridSquare(10, 0, 10)}), Area({GridSquare(10, 10, 10)})});
  EXPECT_NEAR(std::abs(set.SignedArea()), 400.0, 1e-6);
}

TEST_F(ToolkitTest, IntersectAreasKeepsHoles) {
  const HostObject courtyard = Area({GridSquare(0, 0, 20)}, {GridSquare(5, 5, 5)});
  // The cut reaches to 12 and the hole ends at 10, so the hole is kept whole: 12 · 12 - 5 · 5 =
  // 119.
  const HostObject cut = Area({GridSquare(0, 0, 12)});
  const HostComplexPoly common = toolkit_.IntersectAreas(courtyard, cut);
  ASSERT_EQ(common.OuterRings().size(), 1u);
  ASSERT_EQ(common.Holes().size(), 1u);
  EXPECT_NEAR(common.Area(), 144.0 - 25.0, 1e-6);
  EXPECT_TRUE(toolkit_.IntersectAreas(courtyard, Area({GridSquare(50, 50, 1)})).Empty());
}

TEST_F(ToolkitTest, CommonPartIsTheSharedBorder) {
  // The squares touch along one 10 m side and share no area, yet the border must be found. The
  // second pair lies 20 m apart and gives no value.
  const auto border = toolkit_.CommonPart(Area({GridSquare(0, 0, 10)}), Area({GridSquare(0, 10, 10)}));
  ASSERT_TRUE(border.has_value());
  EXPECT_NEAR(border->Length(false), 10.0, 1e-9);
  EXPECT_FALSE(toolkit_.CommonPart(Area({GridSquare(0, 0, 10)}), Area({GridSquare(0, 30, 10)})).has_value());
}

TEST_F(ToolkitTest, OffsetAreaTurnsEveryRingOutwards) {
  const PolygonSet grown = toolkit_.OffsetArea(Area({GridSquare(0, 0, 20)}, {GridSquare(5, 5, 10)}), kJoinMiter, 1.0);
  double area = 0.0;
  for (const IntPath& path : grown) {
    double twice = 0.0;
    // Shoelace sum; the modulo joins the last vertex back to the first. The sum stays signed, so a
    // ring turned the other way would reduce the total.
    for (std::size_t i = 0; i < path.size(); ++i) {
      const IntPoint& a = path[i];
      const IntPoint& b = path[(i + 1) % path.size()];
      twice +=
          static_cast<double>(a.x) * static_cast<double>(b.y) - static_cast<double>(b.x) * static_cast<double>(a.y);
    }
    area += twice / 2.0;
  }
  // Every ring, holes included, is oriented as an outer ring before the
  // offset, so the grown hole lies inside the grown outline and the result
  // is the 22 m square alone, at 100 units per metre.
  EXPECT_EQ(grown.size(), 1u);
  // 100 units per metre make 100 · 100 = 1e4 square units per square metre; 22 · 22 = 484.
  EXPECT_NEAR(std::abs(area) / 1e4, 484.0, 0.01);
  // Rounding form: 0.005 m rounds to the even whole unit.
  k_ = 1;
  const PolygonSet rounded = toolkit_.OffsetArea(Area({GridSquare(0, 0, 2)}), kJoinMiter, 0.0);
  ASSERT_EQ(rounded.size(), 1u);
  EXPECT_EQ(rounded[0].size(), 4u);
}

TEST(Bearings, AxisAndDiagonalCases) {
  struct Case {
    double dx, dy, grads;
  };
  // Bearings count from the +X axis towards +Y, with 400 grads to the circle. They stay positive,
  // so (1, -1) is 350 and not -50, and the zero vector gives 0.
  const Case cases[] = {{-5, 0, 200}, {5, 0, 0},     {0, 5, 100},  {0, -5, 300}, {1, 1, 50},
                        {-1, 1, 150}, {-1, -1, 250}, {1, -1, 350}, {0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_NEAR(QuadrantBearing(c.dx, c.dy), c.grads, 1e-9) << c.dx << "," << c.dy;
    EXPECT_NEAR(BearingGrads(c.dx, c.dy), c.grads, 1e-9) << c.dx << "," << c.dy;
  }
}

TEST(Bearings, PolarPoint) {
  // 100 grads points along +Y, so only Y grows. Below, 50 grads splits a length of √2 into 1 and
  // 1.
  const HostCoord p = PolarPoint(HostCoord(1000, 2000), 100, 10);
  EXPECT_NEAR(p.X(), 1000, 1e-9);
  EXPECT_NEAR(p.Y(), 2010, 1e-9);
  const HostCoord q = PolarPoint(HostCoord(0, 0), 50, std::sqrt(2.0));
  EXPECT_NEAR(q.X(), 1, 1e-9);
  EXPECT_NEAR(q.Y(), 1, 1e-9);
}

TEST(SortIntegers, SortsTheGivenRange) {
  struct Case {
    std::vector<int> values;
    int high;
    std::vector<int> expected;
  };
  // The second argument is the index of the last element to sort, included: with 2, the fourth
  // value stays in place. -1 sorts nothing, and an index past the end is cut to the size.
  const Case cases[] = {
      {{5, 3, 9, 3}, 3, {3, 3, 5, 9}},
      {{5, 3, 9, 1}, 2, {3, 5, 9, 1}},  // only up to high
      {{2, 1}, -1, {2, 1}},
      {{}, 3, {}},
      {{2147483647, -2147483647 - 1, 0}, 2, {-2147483647 - 1, 0, 2147483647}},  // no overflow
      {{4, 3, 2, 1}, 10, {1, 2, 3, 4}},
  };
  // Taken by value, because the sort works in place and the table is const.
  for (Case c : cases) {
    SortIntegers(c.values, c.high);
    EXPECT_EQ(c.values, c.expected);
  }
}

}  // namespace
}  // namespace kroki::geometry
