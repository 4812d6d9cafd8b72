#include "cadhost/render/painter.h"

#include <gtest/gtest.h>

#include "host/errors.h"

namespace kroki::cadhost::render {
namespace {

using host::HostCoord;
using host::HostWorldType;

// A window 200 m east-west by 100 m north-south, its south-west corner at
// northing 4,500,000 and easting 500,000.
HostWorldType WideWindow() { return HostWorldType(HostCoord(4500000.0, 500000.0), HostCoord(4500100.0, 500200.0)); }

TEST(PageFrame, PutsNorthUpAndEastRight) {
  struct Case {
    HostCoord world;
    PagePoint page;
  };
  // Page 400 x 200 units: 2 units per metre, no slack.
  const Case cases[] = {
      {HostCoord(4500100.0, 500000.0), {0.0, 0.0}},      // north-west corner: top left
      {HostCoord(4500000.0, 500200.0), {400.0, 200.0}},  // south-east corner: bottom right
      {HostCoord(4500050.0, 500100.0), {200.0, 100.0}},  // centre
      {HostCoord(4500100.0, 500200.0), {400.0, 0.0}},    // north-east: top right
  };
  PageFrame frame(WideWindow(), 400.0, 200.0, 1.0);
  EXPECT_DOUBLE_EQ(frame.Scale(), 2.0);
  for (const Case& c : cases) {
    PagePoint p = frame.ToPage(c.world);
    EXPECT_NEAR(p.x, c.page.x, 1e-6) << c.world.X() << " " << c.world.Y();
    EXPECT_NEAR(p.y, c.page.y, 1e-6) << c.world.X() << " " << c.world.Y();
  }
}

TEST(PageFrame, KeepsTheAspectRatioAndCentresTheWindow) {
  // A square page shows the wide window at the scale of its width, with
  // equal strips above and below.
  PageFrame frame(WideWindow(), 400.0, 400.0, 1.0);
  EXPECT_DOUBLE_EQ(frame.Scale(), 2.0);
  PagePoint north_west = frame.ToPage(HostCoord(4500100.0, 500000.0));
  EXPECT_NEAR(north_west.x, 0.0, 1e-6);
  EXPECT_NEAR(north_west.y, 100.0, 1e-6);
  HostWorldType visible = frame.VisibleWorld();
  EXPECT_NEAR(visible.Height(), 200.0, 1e-6);
  EXPECT_NEAR(visible.Width(), 200.0, 1e-6);
  EXPECT_NEAR(visible.Centre().X(), 4500050.0, 1e-6);
}

TEST(PageFrame, ToWorldUndoesToPage) {
  PageFrame frame(WideWindow(), 640.0, 480.0, 3.0);
  const HostCoord points[] = {HostCoord(4500012.5, 500033.25), HostCoord(4500099.0, 500001.0),
                              HostCoord(4499990.0, 500250.0)};
  for (const HostCoord& p : points) {
    HostCoord back = frame.ToWorld(frame.ToPage(p));
    EXPECT_NEAR(back.X(), p.X(), 1e-6);
    EXPECT_NEAR(back.Y(), p.Y(), 1e-6);
  }
}

TEST(PageFrame, RefusesFlatWindowsAndEmptyPages) {
  HostWorldType flat(HostCoord(0.0, 0.0), HostCoord(0.0, 10.0));
  EXPECT_THROW(PageFrame(flat, 100.0, 100.0, 1.0), host::HostError);
  EXPECT_THROW(PageFrame(HostWorldType(), 100.0, 100.0, 1.0), host::HostError);
  EXPECT_THROW(PageFrame(WideWindow(), 0.0, 100.0, 1.0), host::HostError);
  EXPECT_THROW(PageFrame(WideWindow(), 100.0, 100.0, 0.0), host::HostError);
}

}  // namespace
}  // namespace kroki::cadhost::render
