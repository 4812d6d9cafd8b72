/*
 * Checks an axis-aligned box of world coordinates against kBox, which spans X 0 to 10 and Y 0 to
 * 20. The cases cover growth from the null state, overlap, growing, clipping and conversion to a
 * polyline. The boxes that change are locals or copies, so kBox is the same for each test.
 */
#include "host/world_type.h"

#include <gtest/gtest.h>

#include "host/polyline.h"

namespace kroki::host {
namespace {

const HostWorldType kBox(HostCoord(0, 0), HostCoord(10, 20));

TEST(HostWorldType, NullBoxHoldsNothingUntilIncluded) {
  HostWorldType box;
  EXPECT_TRUE(box.IsNull());
  EXPECT_FALSE(box.Intersects(kBox));
  EXPECT_EQ(box.Area(), 0.0);
  box.Include(HostCoord(3, 4));
  EXPECT_FALSE(box.IsNull());
  EXPECT_EQ(box.LowerCorner(), HostCoord(3, 4));
  box.Include(HostWorldType(HostCoord(-1, 10), HostCoord(2, 12)));
  // The point (3, 4) joined with X -1 to 2 and Y 10 to 12 gives X -1 to 3 and Y 4 to 12.
  EXPECT_EQ(box, HostWorldType(HostCoord(-1, 4), HostCoord(3, 12)));
}

TEST(HostWorldType, IntersectsCountsTouching) {
  struct Case {
    HostWorldType other;
    bool intersects;
  };
  const Case cases[] = {
      {HostWorldType(HostCoord(5, 5), HostCoord(6, 6)), true},      // inside
      {HostWorldType(HostCoord(10, 20), HostCoord(11, 21)), true},  // corner touch
      {HostWorldType(HostCoord(10.01, 0), HostCoord(11, 5)), false},
      {HostWorldType(HostCoord(-5, -5), HostCoord(15, 25)), true},  // around
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kBox.Intersects(c.other), c.intersects);
    EXPECT_EQ(c.other.Intersects(kBox), c.intersects);
  }
}

TEST(HostWorldType, GrowTakesYFirstThenX) {
  HostWorldType box = kBox;
  box.Grow(2.0, 1.0);
  EXPECT_EQ(box, HostWorldType(HostCoord(-1, -2), HostCoord(11, 22)));
  box.Grow(-100.0, 0.0);  // shrinking past nothing collapses, never inverts
  // Y is the horizontal axis, so Width() is the Y span, 24 before and now 0; Height() is the X
  // span, 11 - (-1) = 12.
  EXPECT_DOUBLE_EQ(box.Width(), 0.0);
  EXPECT_DOUBLE_EQ(box.Height(), 12.0);
}

TEST(HostWorldType, ClipSegmentGivesEntryAndExit) {
  struct Case {
    HostCoord a, b;
    bool crosses;
    HostCoord a_out, b_out;
  };
  const Case cases[] = {
      {{5, -10}, {5, 30}, true, {5, 0}, {5, 20}},     // straight through along Y
      {{-5, 10}, {5, 10}, true, {0, 10}, {5, 10}},    // enters, ends inside
      {{2, 2}, {3, 3}, true, {2, 2}, {3, 3}},         // inside: unchanged
      {{-5, -5}, {-1, 30}, false, {}, {}},            // outside
      {{0, -5}, {0, 25}, true, {0, 0}, {0, 20}},      // along the edge
      {{-10, 0}, {20, 30}, true, {0, 10}, {10, 20}},  // diagonal through corners
  };
  for (const Case& c : cases) {
    // ClipSegment writes the clipped ends back into its arguments, so it gets copies. On the
    // diagonal, X = 0 falls a third of the way along, giving (0, 10), and X = 10 at two thirds,
    // giving (10, 20).
    HostCoord a = c.a;
    HostCoord b = c.b;
    ASSERT_EQ(kBox.ClipSegment(a, b), c.crosses) << c.a.X() << "," << c.a.Y();
    if (!c.crosses) continue;
    EXPECT_TRUE(a.SameAs(c.a_out)) << a.X() << "," << a.Y();
    EXPECT_TRUE(b.SameAs(c.b_out)) << b.X() << "," << b.Y();
  }
}

TEST(HostWorldType, AsPolylineIsTheClosedOutline) {
  const HostPolyline ring = kBox.AsPolyline();
  ASSERT_EQ(ring.VertexCount(), 4);
  EXPECT_TRUE(ring.IsClosed());
  // The sign depends on the winding, which this test leaves open.
  EXPECT_DOUBLE_EQ(std::abs(ring.SignedArea()), kBox.Area());
  EXPECT_TRUE(ring.Centroid().SameAs(HostCoord(5, 10)));
}

}  // namespace
}  // namespace kroki::host
