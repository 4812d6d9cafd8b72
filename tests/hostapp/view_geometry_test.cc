/*
 * Checks the mapping between host coordinates and screen pixels, where X is north and Y is east,
 * so the axes swap and screen y runs down. Views come from a centre, scale and pixel size, or from
 * Fit. Zooming and panning return a new view, leaving the first for comparison.
 */
#include "hostapp/view_geometry.h"

#include <gtest/gtest.h>

namespace kroki::hostapp {
namespace {

using host::HostCoord;
using host::HostWorldType;

TEST(ViewGeometry, PutsNorthUpAndEastRightAboutTheCentre) {
  ViewGeometry view(HostCoord(1000.0, 2000.0), 2.0, 400, 300);
  cadhost::render::PagePoint centre = view.ToScreen(HostCoord(1000.0, 2000.0));
  EXPECT_DOUBLE_EQ(centre.x, 200.0);
  EXPECT_DOUBLE_EQ(centre.y, 150.0);
  // Ten units east is 10 * 2 = 20 pixels right of 200; ten units north is 20 pixels above 150.
  cadhost::render::PagePoint north_east = view.ToScreen(HostCoord(1010.0, 2010.0));
  EXPECT_DOUBLE_EQ(north_east.x, 220.0);
  EXPECT_DOUBLE_EQ(north_east.y, 130.0);
  HostCoord back = view.ToWorld(220.0, 130.0);
  EXPECT_DOUBLE_EQ(back.X(), 1010.0);
  EXPECT_DOUBLE_EQ(back.Y(), 2010.0);
}

TEST(ViewGeometry, FitShowsTheWholeWindowCentred) {
  HostWorldType window(HostCoord(1000.0, 2000.0), HostCoord(1100.0, 2400.0));  // 400 wide, 100 high
  ViewGeometry view = ViewGeometry::Fit(window, 800, 600, 0.0);
  // The tighter direction sets the scale: 800 / 400 = 2 across against 600 / 100 = 6 up.
  EXPECT_DOUBLE_EQ(view.PixelsPerUnit(), 2.0);
  HostWorldType visible = view.VisibleWorld();
  EXPECT_LE(visible.LowerCorner().Y(), 2000.0 + 1e-9);
  EXPECT_GE(visible.UpperCorner().Y(), 2400.0 - 1e-9);
  EXPECT_LE(visible.LowerCorner().X(), 1000.0);
  EXPECT_GE(visible.UpperCorner().X(), 1100.0);
  EXPECT_DOUBLE_EQ(view.Centre().X(), 1050.0);
}

TEST(ViewGeometry, ZoomKeepsThePointUnderTheCursor) {
  ViewGeometry view(HostCoord(1000.0, 2000.0), 2.0, 400, 300);
  const HostCoord under = view.ToWorld(350.0, 40.0);
  for (double factor : {1.25, 0.8, 10.0}) {
    // The centre has to shift for this: at factor 10 it goes from (1000, 2000) to (1049.5,
    // 2067.5).
    ViewGeometry zoomed = view.ZoomedAt(factor, 350.0, 40.0);
    EXPECT_DOUBLE_EQ(zoomed.PixelsPerUnit(), 2.0 * factor);
    HostCoord still = zoomed.ToWorld(350.0, 40.0);
    EXPECT_NEAR(still.X(), under.X(), 1e-9);
    EXPECT_NEAR(still.Y(), under.Y(), 1e-9);
  }
}

TEST(ViewGeometry, PanMovesTheDrawingWithTheCursor) {
  ViewGeometry view(HostCoord(1000.0, 2000.0), 2.0, 400, 300);
  const HostCoord grabbed = view.ToWorld(100.0, 100.0);
  ViewGeometry panned = view.Panned(30.0, -20.0);
  // Dragging 30 right and 20 up takes the grabbed point from (100, 100) to (130, 80).
  cadhost::render::PagePoint now = panned.ToScreen(grabbed);
  EXPECT_NEAR(now.x, 130.0, 1e-9);
  EXPECT_NEAR(now.y, 80.0, 1e-9);
}

}  // namespace
}  // namespace kroki::hostapp
