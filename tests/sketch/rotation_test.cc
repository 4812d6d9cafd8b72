/*
 * Tests three calculations for turning and scaling a sketch: the search for an angle that brings
 * an outline's sides near a wanted ratio, the settings that decide whether to turn at all, and the
 * scale that fits an extent. The functions give angles in radians while the search cases are
 * written in grads, 200 to the half turn, so values are converted on the way in and out. X runs
 * north and Y east, so the size along X is an outline's height and the size along Y its width.
 */
#include "sketch/rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>

#include "host/host_math.h"
#include "sketch/sketch_error.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostPolyline;
using testing::Box;

double Grads(double radians) { return radians * 200.0 / std::numbers::pi; }

// A rectangle `along_x` by `along_y` turned about its centre by `grads`
// (counter-clockwise).
HostPolyline TurnedBox(double along_x, double along_y, double grads) {
  const HostPolyline box = Box(0, 0, along_x, along_y);
  const HostCoord centre = box.Centroid();
  const host::HostMath math;
  HostPolyline turned({}, true);
  // Turning about the centroid leaves the centre where it was and changes the direction only.
  // RotatePoint gets radians, so 50 grads go in as a quarter of pi.
  for (const HostCoord& v : box.Vertices())
    turned.AddVertex(math.RotatePoint(centre, v, grads * std::numbers::pi / 200.0));
  return turned;
}

// The expected angle is the winning trial, plus 100 if the outline stands upright after it, plus
// 200 more if that sum lies in 101..200. A 150 by 100 box turned by 20 is righted by trial -20 and
// gives 80; turned by -50 it is righted by trial 50, which gives 150 and so 350.
struct AngleCase {
  const char* label;
  double along_x;
  double along_y;
  double turned_by;  // grads
  double eb_oran;
  double expected_grads;
};

void PrintTo(const AngleCase& c, std::ostream* out) { *out << c.label; }

class SketchRotationAngleTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(SketchRotationAngleTest, PicksTheTrialClosestToTheRatio) {
  const AngleCase& c = GetParam();
  const std::optional<double> angle = SketchRotationAngle(TurnedBox(c.along_x, c.along_y, c.turned_by), c.eb_oran);
  // An assertion rather than an expectation: the test has to stop here, since reading an empty
  // optional below is undefined.
  ASSERT_TRUE(angle.has_value());
  EXPECT_NEAR(Grads(*angle), c.expected_grads, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Outlines, SketchRotationAngleTest,
                         ::testing::Values(
                             // 100 north-south by 150 east-west: +1 gives 1.481, but the
                             // quarter turn (+100) gives exactly 1.5 and stands higher than
                             // wide: 200, which lies in 101..200 and grows to 400.
                             AngleCase{"wide_rectangle_quarter_turn_wins", 100, 150, 0, 1.5, 400},
                             // Long side north-south, turned back by 50 grads: +50 makes it
                             // stand upright (H >= W): candidate 150 ends as 350; the tie with
                             // -50 (lying flat) keeps the earlier trial.
                             AngleCase{"candidate_150_ends_as_350", 150, 100, -50, 1.5, 350},
                             // Turned back by 30 grads and lying flat after +30: candidate 30
                             // stays as it is.
                             AngleCase{"flat_after_turn_keeps_trial", 100, 150, -30, 1.5, 30},
                             // Turned by +30: -30 lays it flat.
                             AngleCase{"negative_trial", 100, 150, 30, 1.5, -30},
                             // Upright after -20: candidate 80 stays (below 101).
                             AngleCase{"upright_candidate_below_101_stays", 150, 100, 20, 1.5, 80}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SketchRotationAngle, AnOutlineWithoutExtentGivesNothing) {
  // Three equal corners have neither height nor width, so there is no ratio to compare and the
  // result has to be empty.
  const HostPolyline point({HostCoord(1, 1), HostCoord(1, 1), HostCoord(1, 1)}, true);
  EXPECT_FALSE(SketchRotationAngle(point, 1.5).has_value());
}

// With KrokiDondur off the previous angle is kept even though DikDondur is on. With both on, an
// outline longer along X than along Y is turned by -pi/2, while equal sides leave it alone. With
// DikDondur off the ratio search decides: 100 by 150 at ratio 1.5 gives 400 grads, which is 2 pi.
struct DecideCase {
  const char* label;
  bool kroki_dondur;
  bool dik_dondur;
  double along_x;
  double along_y;
  Rotation expected;
};

void PrintTo(const DecideCase& c, std::ostream* out) { *out << c.label; }

class DecideRotationTest : public testing::SketchTest, public ::testing::WithParamInterface<DecideCase> {};

// Differs from 0, -pi/2 and 2 pi, so an angle that was kept can't be mistaken for one that was
// reset or computed.
constexpr double kPrevious = 0.25;

TEST_P(DecideRotationTest, FollowsTheRotationSettings) {
  const DecideCase& c = GetParam();
  Open();
  SetProfile("KrokiDondur", std::int64_t{c.kroki_dondur});
  SetProfile("DikDondur", std::int64_t{c.dik_dondur});
  SetProfile("EBOran", 1.5);
  const Rotation rotation = DecideRotation(ws_->Profile(), Box(0, 0, c.along_x, c.along_y), kPrevious);
  EXPECT_EQ(rotation.rotated, c.expected.rotated);
  EXPECT_NEAR(rotation.angle, c.expected.angle, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DecideRotationTest,
    ::testing::Values(DecideCase{"off_keeps_angle", false, true, 300, 200, {false, kPrevious}},
                      DecideCase{
                          "upright_rule_turns_a_tall_sheet", true, true, 300, 200, {true, -std::numbers::pi / 2}},
                      DecideCase{"upright_rule_leaves_a_wide_sheet", true, true, 200, 300, {false, kPrevious}},
                      DecideCase{"upright_rule_leaves_a_square", true, true, 200, 200, {false, kPrevious}},
                      DecideCase{"angled_rule_searches", true, false, 100, 150, {true, 2 * std::numbers::pi}}),
    [](const auto& info) { return std::string(info.param.label); });

struct ScaleCase {
  const char* label;
  double kosegen;
  double along_x;
  double along_y;
  double expected;
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.label; }

class FitScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(FitScaleTest, IsKosegenOverTheDiagonalTimes1000) {
  const ScaleCase& c = GetParam();
  EXPECT_NEAR(FitScale(c.kosegen, Box(0, 0, c.along_x, c.along_y).Extent()), c.expected, 1e-9);
}

// Sides of 90 and 120 have a diagonal of 150, and 300 / 150 * 1000 is 2000; sides of 300 and 400
// have one of 500, and 400 / 500 * 1000 is 800.
INSTANTIATE_TEST_SUITE_P(Extents, FitScaleTest,
                         ::testing::Values(ScaleCase{"diagonal_150_kosegen_300", 300, 90, 120, 2000},
                                           ScaleCase{"diagonal_500_kosegen_400", 400, 300, 400, 800}),
                         [](const auto& info) { return std::string(info.param.label); });

// A default-built extent leaves nothing to divide by, so an error is expected instead of an
// infinite scale.
TEST(FitScale, AnExtentWithoutDiagonalThrows) { EXPECT_THROW(FitScale(300, host::HostWorldType()), SketchError); }

}  // namespace
}  // namespace kroki::sketch
