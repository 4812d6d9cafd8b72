// The other points of a block: points within 35 m of it whose names belong
// to it and that no corner took.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "checks/parcel_points.h"
#include "checks_fixture.h"

namespace kroki::checks::testing {
namespace {

// Tests which points CheckParcelPoints files under a block although they stand on none of its
// corners. Each case places one named point in or near block 105, runs the check, and reads both
// the PARSEL_NOKTA rows and the point itself, whose tag and GIS key the check sets. Two further
// tests cover points on the corners and a point within reach of two blocks.
struct OtherPointCase {
  const char* name;
  const char* point_name;
  double x;  // position relative to the block's lower corner; the block is 40 × 40 m
  double y;
  std::optional<std::string> tag;  // the tag it gets; nothing: no row, no change
};

void PrintTo(const OtherPointCase& c, std::ostream* os) { *os << c.name; }

class OtherPoints : public ChecksTest, public ::testing::WithParamInterface<OtherPointCase> {};

TEST_P(OtherPoints, BelongToTheBlockByTheirNames) {
  const HostPolyline block = Box(0, 0, 40, 40);
  Block("105", block);
  Parcel("105/1", block);
  // The corner points are named 105000 to 105003, which no case uses, so the query by NoktaAdi
  // below finds the case's point alone.
  PointsAtCorners(block, "10500");
  const OtherPointCase& c = GetParam();
  const int point = Point(c.point_name, At(c.x, c.y));
  Open();
  CheckParcelPoints(Workspace());

  const std::vector<Row> rows = Rows("SELECT * FROM PARSEL_NOKTA WHERE NoktaAdi = '" + std::string(c.point_name) + "'");
  // The point is read again from the host, since the check changes the drawing as well as the
  // database.
  const HostObject after = host_.ReadObject(point);
  if (!c.tag) {
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(after.Tag(), "");
    EXPECT_EQ(after.GisKey(), "");
    return;
  }
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("ADA"), "105");
  // An other point gets no parcel, though 105/1 covers the same ground as the block.
  EXPECT_EQ(rows[0].at("PARSEL"), "-1");
  EXPECT_EQ(rows[0].at("Tip"), "2");
  EXPECT_EQ(rows[0].at("TABAKA"), kPointLayer);
  // AsText turns NULL into an empty string as well, so this holds for either.
  EXPECT_EQ(rows[0].at("CEPHE"), "");
  EXPECT_DOUBLE_EQ(std::stod(rows[0].at("x")), kX + c.x);
  EXPECT_DOUBLE_EQ(std::stod(rows[0].at("y")), kY + c.y);
  EXPECT_EQ(after.Tag(), *c.tag);
  EXPECT_EQ(after.GisKey(), "105");
}

// The block spans 0 to 40 both ways, so x = -20 and x = 60 are 20 m out, while x = -40 is 40 m out
// and past the limit. The other rejected points lie inside and fail by name.
INSTANTIATE_TEST_SUITE_P(Names, OtherPoints,
                         ::testing::Values(OtherPointCase{"BlockNumberedPointInside", "105045", 20, 20, "DETAYNOKTA"},
                                           OtherPointCase{"BlockNumberedPointTwentyMetresOut", "105046", -20, 20,
                                                          "DETAYNOKTA"},
                                           OtherPointCase{"LeadingZero", "0105047", 60, 20, "DETAYNOKTA"},
                                           OtherPointCase{"OsPointOfTheBlock", "105/OS3", 20, 60, "OSNOKTA"},
                                           OtherPointCase{"OtherBlocksPoint", "106001", 20, 20, std::nullopt},
                                           OtherPointCase{"BeyondThirtyFiveMetres", "105048", -40, 20, std::nullopt},
                                           OtherPointCase{"PolygonPoint", "P.15", 20, 20, std::nullopt},
                                           OtherPointCase{"NamedN", "N105", 20, 20, std::nullopt},
                                           OtherPointCase{"SDotName", "S.105", 20, 20, std::nullopt},
                                           OtherPointCase{"NameThatIsNoNumber", "OS12", 20, 20, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChecksTest, APointOnACornerIsNotTakenAgainAsAnOtherPoint) {
  const HostPolyline block = Box(0, 0, 40, 40);
  Block("105", block);
  // These names start with 105 too, so by name and distance alone they would qualify as other
  // points.
  PointsAtCorners(block, "10500");
  Open();
  CheckParcelPoints(Workspace());
  EXPECT_TRUE(Rows("SELECT * FROM PARSEL_NOKTA WHERE Tip = 2").empty());
  for (const HostObject& point : ObjectsOn(kPointLayer)) EXPECT_EQ(point.Tag(), "PARSELNOKTA");
}

TEST_F(ChecksTest, APointNearTwoBlocksGoesToTheFirstItBelongsTo) {
  Block("105", Box(0, 0, 40, 40));
  Block("1050", Box(0, 50, 40, 40));
  // At y = 45 the point is 5 m from both blocks, so distance does not settle it.
  Point("1050123", At(20, 45));  // prefix "105" for block 105, "1050" for block 1050
  Open();
  CheckParcelPoints(Workspace());
  const std::vector<Row> rows = Rows("SELECT ADA FROM PARSEL_NOKTA WHERE Tip = 2");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("ADA"), "105");
}

}  // namespace
}  // namespace kroki::checks::testing
