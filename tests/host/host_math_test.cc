/*
 * Checks plane geometry in the host's axes, where X points north and Y east; angles are in
 * radians.
 */
#include "host/host_math.h"

#include <gtest/gtest.h>

#include <numbers>

#include "host/errors.h"

namespace kroki::host {
namespace {

TEST(HostMath, DistanceIsPlane) {
  HostMath math;
  EXPECT_DOUBLE_EQ(math.Distance(HostCoord(0, 0), HostCoord(3, 4), 0), 5.0);
  // A third argument other than 0, here 1, is refused rather than ignored.
  EXPECT_THROW(math.Distance(HostCoord(0, 0), HostCoord(3, 4), 1), HostError);
}

TEST(HostMath, RotatePointTurnsCounterClockwiseOnScreen) {
  HostMath math;
  const HostCoord centre(100, 200);
  struct Case {
    HostCoord p;
    double angle;
    HostCoord expected;
  };
  const double q = std::numbers::pi / 2;
  // In the last row half a turn takes the offset (1, 0) from the centre to (-1, 0), so X goes from
  // 101 to 99.
  const Case cases[] = {
      {{100, 201}, q, {101, 200}},   // east turns to north
      {{101, 200}, q, {100, 199}},   // north turns to west
      {{101, 200}, -q, {100, 201}},  // clockwise: north to east
      {{101, 200}, 2 * q, {99, 200}},
  };
  for (const Case& c : cases) {
    const HostCoord r = math.RotatePoint(centre, c.p, c.angle);
    EXPECT_TRUE(r.SameAs(c.expected)) << r.X() << "," << r.Y();
  }
}

// The last two arguments are the distance along the line and the offset to its side. Heading east,
// 5 along gives (0, 5), and 1 to the right lowers X to -1.
TEST(HostMath, PointAlongPutsPositiveSideToTheRight) {
  HostMath math;
  // Heading north: right is east (+Y).
  const HostCoord p = math.PointAlong(HostCoord(0, 0), HostCoord(10, 0), 4, 2);
  EXPECT_TRUE(p.SameAs(HostCoord(4, 2)));
  const HostCoord q = math.PointAlong(HostCoord(0, 0), HostCoord(10, 0), 4, -2);
  EXPECT_TRUE(q.SameAs(HostCoord(4, -2)));
  // Heading east: right is south.
  EXPECT_TRUE(math.PointAlong(HostCoord(0, 0), HostCoord(0, 10), 5, 1).SameAs(HostCoord(-1, 5)));
}

}  // namespace
}  // namespace kroki::host
