// Texts meeting texts and lines by their turned boxes, not their extents.
#include "sketch/clutter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

#include "host/text_metrics.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostObject;
using testing::At;

struct MeetCase {
  const char* label;
  double offset;  // of the second shape from the first text's middle, across its baseline, in heights
  bool line;      // the second shape is a line along the first text (else a text like it)
  int expected;
};
void PrintTo(const MeetCase& c, std::ostream* out) { *out << c.label; }

class ClutterMeetTest : public testing::SketchTest, public ::testing::WithParamInterface<MeetCase> {};

// Both shapes turned half a right angle: their extents overlap in every
// case, their boxes only where the offset says.
TEST_P(ClutterMeetTest, CountsByTheTurnedBoxes) {
  const MeetCase& c = GetParam();
  constexpr double kAngle = std::numbers::pi / 4.0;
  const HostObject first = host_.MakeTextObject(At(0, 0), "ABCDEFGH", 0, 1, 1.0, kAngle, "M", Layer(kOwnerLayer));
  const int first_index = host_.AddObject(first);
  // Across the baseline: from the box's baseline start to its top start.
  const std::vector<HostCoord> box = host::TextOutline(first).Vertices();
  const double ux = box[3].X() - box[0].X();
  const double uy = box[3].Y() - box[0].Y();
  const double norm = std::hypot(ux, uy);
  const double ax = (box[1].X() - box[0].X()) / 2.0;
  const double ay = (box[1].Y() - box[0].Y()) / 2.0;
  const HostCoord middle = first.Point1();
  const HostCoord other(middle.X() + ux / norm * c.offset, middle.Y() + uy / norm * c.offset);
  if (c.line) {
    host_.AddObject(host_.MakeLineObject(HostCoord(other.X() - ax, other.Y() - ay),
                                         HostCoord(other.X() + ax, other.Y() + ay), Layer(kDetailLayer), 0, 0.0));
    EXPECT_EQ(LinesCrossing(host_, first), c.expected);
  } else {
    host_.AddObject(host_.MakeTextObject(other, "ABCDEFGH", 0, 1, 1.0, kAngle, "M", Layer(kOwnerLayer)));
    EXPECT_EQ(TextsMeeting(host_, first, first_index, kTextClearance), c.expected);
    EXPECT_EQ(TextsMeeting(host_, first, first_index, 0.0), c.offset < 1.0 ? 1 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ClutterMeetTest,
    ::testing::Values(MeetCase{"text_overlapping", 0.8, false, 1}, MeetCase{"text_within_the_gap", 1.1, false, 1},
                      MeetCase{"text_beyond_the_gap", 1.3, false, 0}, MeetCase{"text_far_across", 3.0, false, 0},
                      MeetCase{"line_through_the_middle", 0.0, true, 1}, MeetCase{"line_just_clear", 0.6, true, 0}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kroki::sketch
