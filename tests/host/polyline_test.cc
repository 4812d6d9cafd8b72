/*
 * Checks the plane geometry of HostPolyline and HostComplexPoly: measures, point and ring
 * containment, boolean operations and the rule for what counts as a ring. Shapes are built from
 * offsets to a large grid origin, and the expected figures come from those offsets. Single
 * behaviours have their own tests, while ring detection and areas of several rings run as
 * parameterised suites over tables of named cases. Areas are compared within a tolerance, since
 * arithmetic on coordinates of this size rounds.
 */
#include "host/polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/errors.h"

namespace kroki::host {
namespace {

// Grid coordinates as in the national grid, so that precision problems of
// large numbers show.
constexpr double kX = 4500000.0;
constexpr double kY = 500000.0;

// x, y and side are offsets in metres from the grid origin. The corners run up Y first, which
// makes the signed area negative; tests that care only about size take std::abs.
HostPolyline RingSquare(double x, double y, double side) {
  return HostPolyline({HostCoord(kX + x, kY + y), HostCoord(kX + x, kY + y + side),
                       HostCoord(kX + x + side, kY + y + side), HostCoord(kX + x + side, kY + y)},
                      true);
}

TEST(HostPolyline, SignedAreaFollowsTheShoelaceOfXY) {
  HostPolyline ring = RingSquare(0, 0, 10);
  // (X, Y) taken as a plane: 0,0 -> 0,10 -> 10,10 -> 10,0 runs clockwise.
  EXPECT_NEAR(ring.SignedArea(), -100.0, 1e-9);
  // Reverse works in place and changes only the order of the vertices, so the area keeps its size
  // and swaps its sign.
  ring.Reverse();
  EXPECT_NEAR(ring.SignedArea(), 100.0, 1e-9);
}

TEST(HostPolyline, LengthOpenAndClosed) {
  HostPolyline ring = RingSquare(0, 0, 10);
  EXPECT_NEAR(ring.Length(true), 40.0, 1e-9);
  // The argument decides whether the closing edge counts, not the ring's own closed flag: this
  // ring is closed, yet false leaves three edges, 3 x 10 = 30.
  EXPECT_NEAR(ring.Length(false), 30.0, 1e-9);
  // Valid indices are 0 to 3; the closing vertex is implied and cannot be asked for.
  EXPECT_THROW(ring.Vertex(4), HostError);
}

TEST(HostPolyline, CentroidOfAnLShape) {
  HostPolyline l({HostCoord(kX, kY), HostCoord(kX, kY + 20), HostCoord(kX + 10, kY + 20), HostCoord(kX + 10, kY + 10),
                  HostCoord(kX + 20, kY + 10), HostCoord(kX + 20, kY)},
                 true);
  // Two rectangles 10x20 (centre 5,10) and 10x10 (centre 15,5).
  const HostCoord c = l.Centroid();
  // The centroid is weighted by area, not averaged over the vertices: (200 x 5 + 100 x 15) / 300 =
  // 8.33, and the same for Y. The origin is taken off first so that the small offset is what gets
  // compared.
  EXPECT_NEAR(c.X() - kX, (200 * 5 + 100 * 15) / 300.0, 1e-6);
  EXPECT_NEAR(c.Y() - kY, (200 * 10 + 100 * 5) / 300.0, 1e-6);
}

TEST(HostPolyline, PointPredicatesIncludeOrAreTheBoundary) {
  const HostPolyline ring = RingSquare(0, 0, 10);
  struct Case {
    double x, y;
    // contains is true inside and on the edge, touches on the edge alone. The point at 10.001 lies
    // a millimetre outside and must fail both, which keeps the tolerance below that.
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
  const HostPolyline outer = RingSquare(0, 0, 10);
  EXPECT_TRUE(outer.Contains(RingSquare(2, 2, 3)));
  EXPECT_TRUE(outer.Contains(RingSquare(0, 0, 10)));  // itself
  EXPECT_TRUE(outer.Contains(RingSquare(0, 0, 5)));   // sharing two edges
  EXPECT_FALSE(outer.Contains(RingSquare(8, 8, 5)));  // sticking out
  // A U shape does not contain a square over its gap even though every
  // vertex of the square lies on the U.
  HostPolyline u(
      {HostCoord(kX, kY), HostCoord(kX, kY + 30), HostCoord(kX + 30, kY + 30), HostCoord(kX + 30, kY + 20),
       HostCoord(kX + 10, kY + 20), HostCoord(kX + 10, kY + 10), HostCoord(kX + 30, kY + 10), HostCoord(kX + 30, kY)},
      true);
  // The square spans 10 to 20 in both X and Y, with its corners on the edges of the gap. A test of
  // vertices alone would answer true here, so Contains has to look at the area between them.
  EXPECT_FALSE(u.Contains(RingSquare(10, 10, 10)));
}

TEST(HostPolyline, BooleanOpIntersectionAndUnion) {
  const HostPolyline a = RingSquare(0, 0, 10);
  const HostPolyline b = RingSquare(5, 5, 10);
  HostPolyList pieces;
  // The second argument picks the operation, 0 for intersection and 2 for union, and the return
  // value is the number of pieces. The squares share a 5 x 5 corner, so the results are 25 and 100
  // + 100 - 25 = 175.
  ASSERT_EQ(a.BooleanOp(b, 0, pieces), 1);
  EXPECT_NEAR(std::abs(pieces.Item(0).SignedArea()), 25.0, 1e-6);
  HostPolyList united;
  ASSERT_EQ(a.BooleanOp(b, 2, united), 1);
  EXPECT_NEAR(std::abs(united.Item(0).SignedArea()), 175.0, 1e-6);
  HostPolyList none;
  // No common area is an ordinary result of 0 pieces, not an error.
  EXPECT_EQ(a.BooleanOp(RingSquare(50, 50, 1), 0, none), 0);
  HostPolyList two;
  EXPECT_EQ(a.BooleanOp(RingSquare(50, 50, 1), 2, two), 2);  // disjoint union: two pieces
}

TEST(HostComplexPoly, HolesAreOutside) {
  HostComplexPoly area({RingSquare(0, 0, 10)}, {RingSquare(3, 3, 4)});
  EXPECT_NEAR(area.Area(), 100.0 - 16.0, 1e-9);
  EXPECT_TRUE(area.ContainsPoint(HostCoord(kX + 1, kY + 1)));
  EXPECT_FALSE(area.ContainsPoint(HostCoord(kX + 5, kY + 5)));
  // The edge of a hole still belongs to the area; only points strictly inside the hole are out.
  EXPECT_TRUE(area.ContainsPoint(HostCoord(kX + 3, kY + 5)));  // on the hole's edge
}

TEST(HostComplexPoly, IntersectGivesThePiecesOfTheCommonAreaWithTheirHoles) {
  struct Case {
    const char* name;
    HostComplexPoly a;
    HostComplexPoly b;
    std::vector<double> areas;  // of the pieces, in any order
    int holes;                  // of all pieces together
  };
  const HostComplexPoly holed({RingSquare(0, 0, 10)}, {RingSquare(4, 4, 2)});
  const HostComplexPoly two_parts({RingSquare(0, 0, 10), RingSquare(0, 30, 10)}, {});
  const HostPolyline strip(
      {HostCoord(kX, kY + 5), HostCoord(kX, kY + 35), HostCoord(kX + 10, kY + 35), HostCoord(kX + 10, kY + 5)}, true);
  // CoveringTheHole keeps the hole inside the common part: 16 - 4 = 12 with one hole. In BothParts
  // the strip covers Y 5 to 35 and so takes 5 m of each square, 5 x 10 = 50 twice. Rings that
  // share just an edge, or a ring of two vertices without area, give no pieces at all.
  const Case cases[] = {
      {"CoveringTheHole", holed, HostComplexPoly({RingSquare(3, 3, 4)}, {}), {12.0}, 1},
      {"InsideTheHole", holed, HostComplexPoly({RingSquare(4.5, 4.5, 1)}, {}), {}, 0},
      {"FillingTheHole", HostComplexPoly({RingSquare(4, 4, 2)}, {}), holed, {}, 0},
      {"SharingAnEdge", holed, HostComplexPoly({RingSquare(0, 10, 10)}, {}), {}, 0},
      {"BothParts", two_parts, HostComplexPoly({strip}, {}), {50.0, 50.0}, 0},
      {"DegenerateRing",
       holed,
       HostComplexPoly({HostPolyline({HostCoord(kX, kY), HostCoord(kX + 5, kY)}, true)}, {}),
       {},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<HostComplexPoly> pieces = c.a.Intersect(c.b);
    // This has to stop the test on a mismatch, because the loop below uses the index of a piece to
    // read c.areas.
    ASSERT_EQ(pieces.size(), c.areas.size());
    double total = 0.0;
    double expected = 0.0;
    int holes = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      // Separate parts come back as separate pieces, never as one piece with several outer rings.
      EXPECT_EQ(pieces[i].OuterRings().size(), 1u);
      holes += static_cast<int>(pieces[i].Holes().size());
      total += pieces[i].Area();
      expected += c.areas[i];
    }
    // Only the sums are compared, so the order in which the pieces come back does not matter.
    EXPECT_NEAR(total, expected, 1e-6);
    EXPECT_EQ(holes, c.holes);
  }
}

// --- Rings closed by the flag or by a repeated first vertex ----------------

struct PolylineRingCase {
  const char* name;
  std::vector<HostCoord> vertices;
  bool closed;
  bool ring;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const PolylineRingCase& c, std::ostream* out) { *out << c.name; }

class IsRingTest : public ::testing::TestWithParam<PolylineRingCase> {};

TEST_P(IsRingTest, ClosedFlagOrRepeatedFirstVertexMakeARing) {
  const PolylineRingCase& c = GetParam();
  const HostPolyline polyline(c.vertices, c.closed);
  EXPECT_EQ(polyline.IsRing(), c.ring);
  // IsRing reads the shape, IsClosed only the flag; recognising a ring must not alter the flag.
  EXPECT_EQ(polyline.IsClosed(), c.closed) << "the flag stays as given";
}

const HostCoord kA(kX, kY);
const HostCoord kB(kX, kY + 10);
const HostCoord kC(kX + 10, kY + 10);
const HostCoord kD(kX + 10, kY);

// An end 1e-7 from the start closes the ring and one 0.001 away does not, so the tolerance lies
// between them. In there_and_back the repeated vertex leaves only two distinct points, which
// enclose nothing. The names become part of the test names and must be unique, with letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Polylines, IsRingTest,
    ::testing::Values(
        PolylineRingCase{"closed_flag", {kA, kB, kC, kD}, true, true},
        PolylineRingCase{"open_repeating_its_first_vertex", {kA, kB, kC, kD, kA}, false, true},
        PolylineRingCase{"open_ending_within_tolerance", {kA, kB, kC, kD, HostCoord(kX + 1e-7, kY)}, false, true},
        PolylineRingCase{"open_triangle_repeating", {kA, kB, kC, kA}, false, true},
        PolylineRingCase{"open_line", {kA, kB, kC, kD}, false, false},
        PolylineRingCase{"there_and_back", {kA, kB, kA}, false, false},
        PolylineRingCase{"ending_a_millimetre_short", {kA, kB, kC, kD, HostCoord(kX + 0.001, kY)}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostPolyline, ContainsTakesAnOpenOutlineRepeatingItsFirstVertexAsAnArea) {
  // A square drawn around a smaller one: as an area it is inside; a line
  // of the same points would be too, so the test is one that only an area
  // passes: the outer ring contains the inner one's area, not merely its
  // edges, when the inner one is taken as a ring.
  const HostPolyline outer({kA, kB, kC, kD, kA}, false);
  EXPECT_TRUE(outer.Contains(RingSquare(2, 2, 3)));
  const HostPolyline repeated({HostCoord(kX + 2, kY + 2), HostCoord(kX + 2, kY + 5), HostCoord(kX + 5, kY + 5),
                               HostCoord(kX + 5, kY + 2), HostCoord(kX + 2, kY + 2)},
                              false);
  EXPECT_TRUE(RingSquare(0, 0, 10).Contains(repeated));
  // A U around the square's gap does not contain the area over the gap.
  HostPolyline u(
      {HostCoord(kX, kY), HostCoord(kX, kY + 30), HostCoord(kX + 30, kY + 30), HostCoord(kX + 30, kY + 20),
       HostCoord(kX + 10, kY + 20), HostCoord(kX + 10, kY + 10), HostCoord(kX + 30, kY + 10), HostCoord(kX + 30, kY)},
      true);
  const HostPolyline gap({HostCoord(kX + 10, kY + 10), HostCoord(kX + 10, kY + 20), HostCoord(kX + 20, kY + 20),
                          HostCoord(kX + 20, kY + 10), HostCoord(kX + 10, kY + 10)},
                         false);
  // Same gap as above, but given as an open outline: its corners and three of its edges run along
  // the U, so only treating it as an area gives false.
  EXPECT_FALSE(u.Contains(gap));
}

// --- Areas of several outer rings -----------------------------------------

struct AreaCase {
  const char* name;
  std::vector<HostPolyline> outer;
  std::vector<HostPolyline> holes;
  double area;
  std::vector<std::pair<HostCoord, bool>> points;  // (point, inside)
};

void PrintTo(const AreaCase& c, std::ostream* out) { *out << c.name; }

class ComplexAreaTest : public ::testing::TestWithParam<AreaCase> {};

// Outer rings may overlap, and shared ground counts once. The points check that ContainsPoint
// follows the same rule as Area.
TEST_P(ComplexAreaTest, AreaIsTheUnionOfTheOuterRingsMinusTheHoles) {
  const AreaCase& c = GetParam();
  const HostComplexPoly area(c.outer, c.holes);
  EXPECT_NEAR(area.Area(), c.area, 1e-6);
  for (const auto& [p, inside] : c.points) {
    EXPECT_EQ(area.ContainsPoint(p), inside) << p.X() - kX << ", " << p.Y() - kY;
  }
}

HostCoord At(double x, double y) { return HostCoord(kX + x, kY + y); }

// Overlapping squares give 100 + 100 - 25 = 175, and the hole in their overlap is taken off once:
// 175 - 4 = 171. The courtyard hole is larger than the island within it and does not cut it, hence
// 900 - 400 + 25 = 525.
INSTANTIATE_TEST_SUITE_P(Areas, ComplexAreaTest,
                         ::testing::Values(
                             // Two 10 m squares overlapping in a 5 x 5 corner.
                             AreaCase{"overlapping_outer_rings",
                                      {RingSquare(0, 0, 10), RingSquare(5, 5, 10)},
                                      {},
                                      175.0,
                                      {{At(7, 7), true}, {At(2, 2), true}, {At(12, 12), true}, {At(2, 12), false}}},
                             // A hole in the overlap cuts both rings.
                             AreaCase{"hole_where_outer_rings_overlap",
                                      {RingSquare(0, 0, 10), RingSquare(5, 5, 10)},
                                      {RingSquare(6, 6, 2)},
                                      171.0,
                                      {{At(7, 7), false}, {At(9, 9), true}}},
                             // An island drawn in a courtyard stays part of the area.
                             AreaCase{"island_in_a_courtyard",
                                      {RingSquare(0, 0, 30), RingSquare(10, 10, 5)},
                                      {RingSquare(5, 5, 20)},
                                      900.0 - 400.0 + 25.0,
                                      {{At(12, 12), true}, {At(7, 7), false}, {At(2, 2), true}}},
                             AreaCase{"separate_rings_and_a_hole",
                                      {RingSquare(0, 0, 10), RingSquare(20, 0, 5)},
                                      {RingSquare(2, 2, 2)},
                                      121.0,
                                      {{At(21, 1), true}, {At(3, 3), false}, {At(15, 1), false}}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kroki::host
