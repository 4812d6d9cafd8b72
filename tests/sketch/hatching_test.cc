/*
 * Tests the short slanted ticks drawn along a building's walls. Each test hands HatchBuilding a
 * building outline that is not in the drawing and reads the ticks back from the hatch layers.
 * TicksOn picks out those of a single wall, so that number, spacing, lean and length can be
 * checked. Spacing and length come from the profile, which has to be set before HatchBuilding
 * runs.
 */
#include "sketch/hatching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "geometry/polygon_toolkit.h"
#include "sketch/sketch_layers.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostObject;
using host::HostPolyline;
using testing::At;
using testing::kX;
using testing::Ring;

class HatchBuildingTest : public testing::SketchTest {
 protected:
  void SetUp() override {
    SketchTest::SetUp();
    Open();
    SetProfile("TaraAra", 1.0);
    SetProfile("TaraBoy", 0.5);
  }
  // A building area as placement hands it over (not drawn yet).
  HostObject Building(const std::string& layer, const HostPolyline& ring) {
    return host_.MakePolylineObject("105/1/A", 1, Layer(layer), 0, 1.0, ring);
  }
  // The ticks whose foot lies on the segment a-b (strictly between).
  std::vector<HostObject> TicksOn(const std::string& layer, const HostCoord& a, const HostCoord& b) {
    std::vector<HostObject> on;
    for (const HostObject& tick : ObjectsOn(layer, host::kTypeLine)) {
      const HostCoord& f = tick.Point1();
      // Zero when the foot lies on the endless line through a and b; the tolerance allows for
      // rounding at large coordinates.
      const double cross = (b.X() - a.X()) * (f.Y() - a.Y()) - (b.Y() - a.Y()) * (f.X() - a.X());
      // Distance from a towards b, multiplied by the wall's length. For a wall 10 long and a foot
      // 3 along it this is 30, against a length2 of 100.
      const double along = ((f.X() - a.X()) * (b.X() - a.X()) + (f.Y() - a.Y()) * (b.Y() - a.Y()));
      const double length2 = (b.X() - a.X()) * (b.X() - a.X()) + (b.Y() - a.Y()) * (b.Y() - a.Y());
      // Feet at the two ends are left out, so a tick standing on a corner is not counted for
      // either wall that meets there.
      if (std::fabs(cross) < 1e-6 && along > 1e-9 && along < length2 - 1e-9) on.push_back(tick);
    }
    return on;
  }
};

struct WallCase {
  const char* label;
  double wall;  // length of the wall along Y, metres
  // The wall divided by the spacing, rounded with halves going to the even number, less one. 10
  // gives 9, 1.4 gives 1 - 1 = 0, 2.5 gives 2 - 1 = 1 and 3.5 gives 4 - 1 = 3.
  int ticks;
};

void PrintTo(const WallCase& c, std::ostream* out) { *out << c.label; }

class WallTickTest : public HatchBuildingTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(WallTickTest, TicksStandEverySpacingAlongTheWall) {
  const WallCase& c = GetParam();
  // A building 20 deep whose south wall runs east for c.wall metres.
  const HostCoord a = At(0, 0);
  const HostCoord b = At(0, c.wall);
  // The ring starts with a, b, so the wall is run from a to b; the direction decides which way the
  // ticks lean.
  HatchBuilding(*ws_, Building(kRegisteredLayer, HostPolyline({a, b, At(20, c.wall), At(20, 0)}, true)));
  std::vector<HostObject> ticks = TicksOn(kRegisteredHatchLayer, a, b);
  ASSERT_EQ(static_cast<int>(ticks.size()), c.ticks);
  // Puts the ticks in order along the wall, so the check does not depend on the order they were
  // drawn in.
  std::sort(ticks.begin(), ticks.end(),
            [](const HostObject& l, const HostObject& r) { return l.Point1().Y() < r.Point1().Y(); });
  for (std::size_t j = 0; j < ticks.size(); ++j) {
    // The first foot is one spacing away from the corner: 1, 2, 3 and so on from a.
    EXPECT_NEAR(ticks[j].Point1().Y() - a.Y(), static_cast<double>(j + 1), 1e-9);
    EXPECT_EQ(ticks[j].Tag(), "trm");
    // 0.5 long, leaning 50 grads off the wall's bearing of 100.
    EXPECT_NEAR(geometry::QuadrantBearing(ticks[j].Point2().X() - ticks[j].Point1().X(),
                                          ticks[j].Point2().Y() - ticks[j].Point1().Y()),
                150.0, 1e-6);  // grads, at coordinates in the millions
    EXPECT_NEAR(ticks[j].Length(), 0.5, 1e-9);
  }
  EXPECT_TRUE(ui_.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Walls, WallTickTest,
                         ::testing::Values(WallCase{"ten_metres_nine_ticks", 10.0, 9},
                                           WallCase{"one_point_four_none", 1.4, 0},
                                           WallCase{"two_and_a_half_rounds_to_even", 2.5, 1},
                                           WallCase{"three_and_a_half_rounds_to_even", 3.5, 3}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(HatchBuildingTest, UnregisteredBuildingsGoToTheirOwnLayerAndOthersGetNone) {
  HatchBuilding(*ws_, Building(kUnregisteredLayer, Ring("0 0, 0 5, 5 5, 5 0")));
  HatchBuilding(*ws_, Building(kParcelLayer, Ring("10 0, 10 5, 15 5, 15 0")));
  // Each wall is 5 long and gets 5 - 1 = 4 ticks, 16 for the four. The parcel must not have added
  // to them.
  EXPECT_EQ(ObjectsOn(kUnregisteredHatchLayer).size(), 16u);
  EXPECT_TRUE(ObjectsOn(kRegisteredHatchLayer).empty());
  // The layer has to exist with its colour even though nothing was drawn on it.
  EXPECT_EQ(host_.Layers().LayerAt(host_.Layers().IndexOf(kRegisteredHatchLayer)).Colour(), 1);
}

TEST_F(HatchBuildingTest, AdjoiningBuildingTicksTheSharedWallFromItsFarEnd) {
  // The first building's east wall runs north from (0, 10) to (10, 10);
  // the second building runs the same wall south.
  HatchBuilding(*ws_, Building(kRegisteredLayer, Ring("0 0, 0 10, 10 10, 10 0")));
  const std::size_t first = ObjectsOn(kRegisteredHatchLayer).size();
  HatchBuilding(*ws_, Building(kRegisteredLayer, Ring("10 10, 0 10, 0 20, 10 20")));
  const std::vector<HostObject> shared = TicksOn(kRegisteredHatchLayer, At(0, 10), At(10, 10));
  ASSERT_EQ(shared.size(), 18u);  // nine of each building at the same feet
  std::vector<double> first_feet, second_feet;
  for (const HostObject& tick : shared) {
    const double bearing =
        geometry::QuadrantBearing(tick.Point2().X() - tick.Point1().X(), tick.Point2().Y() - tick.Point1().Y());
    // The first leans 50 off its wall (bearing 0); the second, whose wall
    // runs at 200, leans 150 off it: 350.
    if (std::fabs(bearing - 50.0) < 1e-6) first_feet.push_back(tick.Point1().X() - kX);
    // Taking kX off turns the foot back into metres from the grid's origin, here 1 to 9.
    if (std::fabs(bearing - 350.0) < 1e-6) second_feet.push_back(tick.Point1().X() - kX);
  }
  std::sort(first_feet.begin(), first_feet.end());
  std::sort(second_feet.begin(), second_feet.end());
  // Nine of each bearing account for the 18 found, so no tick leans a third way. The loop below
  // also needs nine entries in both lists.
  ASSERT_EQ(first_feet.size(), 9u);
  ASSERT_EQ(second_feet.size(), 9u);
  for (std::size_t j = 0; j < 9; ++j) EXPECT_NEAR(second_feet[j], first_feet[j], 1e-9);
  EXPECT_GT(ObjectsOn(kRegisteredHatchLayer).size(), first);
}

TEST_F(HatchBuildingTest, ABadSpacingShowsTheErrorBoxAndGoesOn) {
  SetProfile("TaraAra", 0.0);
  HatchBuilding(*ws_, Building(kRegisteredLayer, Ring("0 0, 0 10, 10 10, 10 0")));
  // One box for the building, not one for each of its four walls, and the call returns normally.
  ASSERT_EQ(ui_.Errors().size(), 1u);
  // rfind from position 0 tests the beginning only; what follows the fixed words is left open.
  EXPECT_EQ(ui_.Errors()[0].rfind("Tarama esnasında hata oluştu..", 0), 0u) << ui_.Errors()[0];
}

}  // namespace
}  // namespace kroki::sketch
