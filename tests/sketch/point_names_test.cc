/*
 * Checks how boundary points of a sheet get their name labels: which text a name gives, in which
 * direction and at what distance it is written, and how it moves when something covers it later.
 * The fixture gives two point layers a role in the database, and tests draw points and lines, then
 * call NameBoundaryPoints and read the texts back. PointLabelText and FreestDirection, which give
 * the text and the starting direction, are also tested alone. At the end SettlePointNames receives
 * the places returned by NameBoundaryPoints, after further objects have been drawn over the
 * labels.
 */
#include "sketch/point_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/roles.h"
#include "geometry/polygon_toolkit.h"
#include "sketch/clutter.h"
#include "sketch/sketch_error.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostObject;
using testing::At;

// Text height given to both point roles; the expected reach and label distances in the tests below
// are tied to this value.
constexpr double kHeight = 0.2;
constexpr const char* kBalustradeLayer = "BALASTRO_NOKTA";

class PointNamesTest : public testing::SketchTest {
 protected:
  void SetUp() override {
    SketchTest::SetUp();
    // The balustrade layer is added to the layer_ map so that Layer(kBalustradeLayer) finds it
    // when SheetPoint draws there.
    layer_[kBalustradeLayer] = host_.Layers().AddLayer(kBalustradeLayer, 3);
    // The roles are written before a test calls Open, and the Database object is gone by then, as
    // it ends with SetUp. Both rows have NOKTANO; the second also has BALASTRO, which makes its
    // labels keep a larger distance.
    db::Database database(db_path_, "");
    db::EditRoleRow(database, 1, kPointLayer, {{"NOKTANO", true}}, kHeight);
    db::EditRoleRow(database, 1, kBalustradeLayer, {{"NOKTANO", true}, {"BALASTRO", true}}, kHeight);
  }

  // The class goes into the GIS key and the mark into the tag. NameBoundaryPoints decides by them:
  // "in" or "out" of the sheet, and BITISIKADA for a point of an adjoining block.
  int SheetPoint(const std::string& name, const HostCoord& at, const std::string& cls = "in",
                 const std::string& mark = "", const std::string& layer = kPointLayer) {
    HostObject point = host_.MakePointObject(at, name, "", Layer(layer));
    point.SetGisKey(cls);
    point.SetTag(mark);
    return host_.AddObject(point);
  }

  void Name(double rotation = 0.0) {
    // An open workspace is reused, so a test can call Open, change the profile and then Name;
    // opening again here would start without the unsaved change.
    app::Workspace& ws = ws_ ? *ws_ : Open();
    NameBoundaryPoints(ws, ws.Roles(), "105", rotation);
  }

  // The labels written, by text.
  std::vector<HostObject> Labels(const std::string& layer = kPointLayer) {
    std::vector<HostObject> labels;
    for (const HostObject& text : ObjectsOn(layer, host::kTypeText)) labels.push_back(text);
    return labels;
  }
  const HostObject* LabelWithText(const std::vector<HostObject>& labels, const std::string& text) {
    for (const HostObject& label : labels) {
      if (label.TextValue() == text) return &label;
    }
    return nullptr;
  }
};

// Every name of block 105 with a line ending at its point, one point
// apart along Y.
TEST_F(PointNamesTest, LabelsEveryKindOfNameOfTheBlock) {
  const std::vector<std::string> names = {"105012", "105/12", "0105003", "OS3", "P7", "106004"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const HostCoord p = At(0, 10.0 * i);
    SheetPoint(names[i], p);
    // A boundary point needs a line ending at it to be labelled, so without this the missing text
    // for 106004 would prove nothing about its block.
    Line(kDetailLayer, p, At(5, 10.0 * i));
  }
  Name();
  // A multiset, because 105012 and 105/12 both give "12" and a set would hide the loss of one of
  // them. The tag is joined on to tell P7, a "poligon", from the "nadi" names.
  std::multiset<std::string> texts;
  for (const HostObject& label : Labels()) texts.insert(label.TextValue() + "/" + label.Tag());
  EXPECT_EQ(texts, (std::multiset<std::string>{"12/nadi", "12/nadi", "3/nadi", "OS3/nadi", "P7/poligon"}));
  // 106004 is a sheet point of another block: unlabelled, kept.
  int points = 0;
  for (const HostObject& point : ObjectsOn(kPointLayer, host::kTypePoint)) points += point.Name() == "106004";
  EXPECT_EQ(points, 1);
}

// Of the three points outside the sheet only 105020, a plain point of the block, is deleted. P9
// stays for its name and 107001 for its mark.
TEST_F(PointNamesTest, DeletesPointsOutsideTheSheetAndLabelsAdjoiningBlockPoints) {
  SheetPoint("105020", At(0, 0), "out");
  SheetPoint("P9", At(0, 10), "out");
  SheetPoint("107001", At(0, 20), "out", "BITISIKADA");
  Name();
  std::set<std::string> kept;
  for (const HostObject& point : ObjectsOn(kPointLayer, host::kTypePoint)) kept.insert(point.Name());
  EXPECT_EQ(kept, (std::set<std::string>{"P9", "107001"}));
  // The adjoining point's label goes to a layer of its own and shows the full name, block number
  // included, since a bare 1 would read as a point of block 105.
  const std::vector<HostObject> adjoining = Labels(kAdjoiningPointLayer);
  ASSERT_EQ(adjoining.size(), 1u);
  EXPECT_EQ(adjoining[0].TextValue(), "107001");
  EXPECT_EQ(adjoining[0].Tag(), "BITISIKADA");
  EXPECT_EQ(host_.Layers().LayerAt(host_.Layers().IndexOf(kAdjoiningPointLayer)).Colour(), 5);
}

struct BesideCase {
  const char* label;
  double rotation;
  HostCoord expected;  // relative to the point
};
void PrintTo(const BesideCase& c, std::ostream* out) { *out << c.label; }

class PolygonLabelTest : public PointNamesTest, public ::testing::WithParamInterface<BesideCase> {};

TEST_P(PolygonLabelTest, StandsBalastroCapPlusOneFromThePoint) {
  const BesideCase& c = GetParam();
  // No line is drawn here: unlike the numbered boundary points, a P point is labelled without one.
  SheetPoint("P7", At(0, 0));
  Open();
  SetProfile("BalastroCap", 0.5);
  Name(c.rotation);
  const std::vector<HostObject> labels = Labels();
  ASSERT_EQ(labels.size(), 1u);
  // BalastroCap 0.5 plus 1 gives 1.5, along X in an unturned sketch and along Y in a turned one.
  // The offset itself is not turned by 0.3; only the text angle takes the rotation.
  EXPECT_NEAR(labels[0].Point1().X(), At(c.expected.X(), c.expected.Y()).X(), 1e-9);
  EXPECT_NEAR(labels[0].Point1().Y(), At(c.expected.X(), c.expected.Y()).Y(), 1e-9);
  EXPECT_DOUBLE_EQ(labels[0].TextAngle(), c.rotation);
  EXPECT_EQ(labels[0].GisKey(), "in");
}

INSTANTIATE_TEST_SUITE_P(Rotations, PolygonLabelTest,
                         ::testing::Values(BesideCase{"unturned_north", 0.0, HostCoord(1.5, 0.0)},
                                           BesideCase{"turned_east", 0.3, HostCoord(0.0, 1.5)}),
                         [](const auto& info) { return std::string(info.param.label); });

struct DirectionCase {
  const char* label;
  std::vector<int> bearings;
  double expected;
};
void PrintTo(const DirectionCase& c, std::ostream* out) { *out << c.label; }

class FreestDirectionTest : public ::testing::TestWithParam<DirectionCase> {};

// Bearings are in grads, 400 to the circle, and need not come sorted. For 100, 0, 250 the gaps are
// 100, 150 and 150; the later of the equal ones runs from 250 to 400, and its middle is 325.
TEST_P(FreestDirectionTest, IsTheMiddleOfTheLargestGap) {
  // With one distinct bearing there is no gap between two lines, and the bearing itself comes
  // back: 80 gives 80, not the opposite 280. The label search then has to turn away from that
  // line.
  EXPECT_DOUBLE_EQ(FreestDirection(GetParam().bearings), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Gaps, FreestDirectionTest,
                         ::testing::Values(DirectionCase{"later_tie_wins_across_north", {100, 0, 250}, 325.0},
                                           DirectionCase{"single_line", {80}, 80.0},
                                           DirectionCase{"same_direction_twice", {120, 120}, 120.0},
                                           DirectionCase{"straight_through", {0, 200}, 300.0},
                                           DirectionCase{"zero_becomes_half_the_smallest", {0}, 0.0}),
                         [](const auto& info) { return std::string(info.param.label); });

struct LabelTextCase {
  const char* label;
  const char* name;
  const char* expected;  // nullptr: no label
};
void PrintTo(const LabelTextCase& c, std::ostream* out) { *out << c.label; }

class PointLabelTextTest : public ::testing::TestWithParam<LabelTextCase> {};

TEST_P(PointLabelTextTest, FollowsTheNameRules) {
  const std::optional<std::string> text = PointLabelText(GetParam().name, "105");
  if (GetParam().expected == nullptr) {
    // The text is dereferenced only when the expectation fails, which is when it has a value.
    EXPECT_FALSE(text.has_value()) << *text;
  } else {
    // A missing label turns into "(none)", so the case fails with a readable difference instead of
    // reading an empty optional.
    EXPECT_EQ(text.value_or("(none)"), GetParam().expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, PointLabelTextTest,
                         ::testing::Values(LabelTextCase{"digits_after_block", "105012", "12"},
                                           LabelTextCase{"slash", "105/12", "12"},
                                           LabelTextCase{"leading_zero", "0105003", "3"},
                                           LabelTextCase{"offset_point", "OS3", "OS3"},
                                           LabelTextCase{"other_block", "106004", nullptr}),
                         [](const auto& info) { return std::string(info.param.label); });

// Block 10 in a neighbourhood that also holds blocks 101 and 1050: a name
// that begins with a longer block of the project belongs to that block.
struct BlockPartCase {
  const char* label;
  const char* name;
  // Other blocks known to the project. With 101 in the list, 101005 belongs to that block and
  // gives no label for block 10; without it the same name reads as 10 followed by 1005.
  std::vector<std::string> project_blocks;
  const char* expected;  // nullptr: no label
};
void PrintTo(const BlockPartCase& c, std::ostream* out) { *out << c.label; }

class PointLabelBlockPartTest : public ::testing::TestWithParam<BlockPartCase> {};

TEST_P(PointLabelBlockPartTest, StripsTheBlockOnlyFromItsOwnPoints) {
  // A slash settles the block without the list: the part before it has to equal the block, so
  // 101/5 gives nothing for block 10 even when 101 is unknown. A leading zero is dropped first, so
  // 0101005 is judged as 101005.
  const std::optional<std::string> text = PointLabelText(GetParam().name, "10", GetParam().project_blocks);
  if (GetParam().expected == nullptr) {
    EXPECT_FALSE(text.has_value()) << *text;
  } else {
    EXPECT_EQ(text.value_or("(none)"), GetParam().expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, PointLabelBlockPartTest,
    ::testing::Values(BlockPartCase{"own_point", "10005", {"10", "101", "1050"}, "5"},
                      BlockPartCase{"point_of_block_101", "101005", {"10", "101", "1050"}, nullptr},
                      BlockPartCase{"point_of_block_1050", "1050007", {"10", "101", "1050"}, nullptr},
                      BlockPartCase{"own_point_1005_when_no_block_101", "101005", {"10", "105"}, "1005"},
                      BlockPartCase{"slash_name_of_block_101", "101/5", {"10", "101"}, nullptr},
                      BlockPartCase{"slash_name_of_block_101_unknown_to_the_project", "101/5", {"10"}, nullptr},
                      BlockPartCase{"own_slash_name", "10/5", {"10", "101"}, "5"},
                      BlockPartCase{"leading_zero_of_block_101", "0101005", {"10", "101"}, nullptr},
                      BlockPartCase{"offset_point_stays_whole", "OS3", {"10", "101"}, "OS3"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PointLabelText, ThrowsWhenTheDigitsAfterTheBlockAreNoNumber) {
  // The name does begin with the block, so it is not simply passed over as another block's point:
  // the rest, "A2", has to be a number, and an error is raised.
  EXPECT_THROW(PointLabelText("105A2", "105"), SketchError);
}

// A point at the end of a single line leaving at 80 grads: the first
// candidate lies on the line, so the search turns by 10, 20, 30 ... grads.
TEST_F(PointNamesTest, TurnsAwayFromALineThroughTheFirstCandidate) {
  const HostCoord p = At(0, 0);
  SheetPoint("105012", p);
  // 200 grads are pi radians. Bearings run from X towards Y, which is why the cosine goes to X and
  // the sine to Y below.
  const double radians = 80.0 * std::numbers::pi / 200.0;
  Line(kDetailLayer, p, HostCoord(p.X() + 10.0 * std::cos(radians), p.Y() + 10.0 * std::sin(radians)));
  Name();
  const std::vector<HostObject> labels = Labels();
  ASSERT_EQ(labels.size(), 1u);
  const HostCoord& at = labels[0].Point1();
  const double bearing = geometry::BearingGrads(at.X() - p.X(), at.Y() - p.Y());
  std::vector<double> turns;
  // Each step is 10 larger than the one before, and the steps add up: 80, 90, 110, 140, 180 and so
  // on.
  for (double dir = 80.0, turn = 10.0; turn < 100.0; dir += turn, turn += 10.0) turns.push_back(dir);
  bool on_a_turn = false;
  for (double dir : turns) on_a_turn = on_a_turn || std::fabs(bearing - dir) < 1e-6;
  EXPECT_TRUE(on_a_turn) << bearing;
  // The list of turns also holds the starting 80, so this rules out a label left on the line.
  EXPECT_GT(bearing, 80.5);
  // The chosen place is free of the line (the label itself taken out).
  const HostObject chosen = labels[0];
  // The indices are gathered first and the inner block ends the scan before anything is deleted,
  // so the drawing does not change under a running scan.
  std::vector<int> texts;
  {
    host::HostScan scan = host_.BeginScan(std::nullopt, {Layer(kPointLayer)}, {host::kTypeText});
    HostObject text;
    while (scan.NextObject(text)) texts.push_back(scan.CurrentIndex());
  }
  for (int index : texts) host_.DeleteObject(index);
  // The label was copied before its text was deleted; left in the drawing, it could be counted as
  // clutter against itself.
  EXPECT_EQ(ClutterCount(host_, chosen), 0);
}

// The first candidate of a four-character name: 0.8 from the point on an
// ordinary layer, BalastroCap 0.5 + 0.4 on a balustrade layer.
TEST_F(PointNamesTest, FirstCandidateDistanceGrowsWithTheNameAndTheBalustrade) {
  const HostCoord ordinary = At(0, 0);
  const HostCoord balustrade = At(0, 20);
  SheetPoint("1051234", ordinary);
  SheetPoint("1055678", balustrade, "in", "", kBalustradeLayer);
  for (const HostCoord& p : {ordinary, balustrade}) {
    // Lines towards 0 and 200 grads leave 300 as the freest direction, clear of both, so the first
    // candidate is taken and its distance can be checked exactly.
    Line(kDetailLayer, p, HostCoord(p.X() + 5, p.Y()));
    Line(kDetailLayer, p, HostCoord(p.X() - 5, p.Y()));
  }
  Open();
  SetProfile("BalastroCap", 0.5);
  Name();
  const std::vector<HostObject> ordinary_labels = Labels();
  const std::vector<HostObject> balustrade_labels = Labels(kBalustradeLayer);
  ASSERT_EQ(ordinary_labels.size(), 1u);
  ASSERT_EQ(balustrade_labels.size(), 1u);
  // The label is "1234", without the block. Four characters give 0.8 here; on the balustrade layer
  // half of that is added to BalastroCap, 0.5 + 0.4 = 0.9.
  EXPECT_NEAR(host_.Math().Distance(ordinary_labels[0].Point1(), ordinary), 0.8, 1e-9);
  EXPECT_NEAR(host_.Math().Distance(balustrade_labels[0].Point1(), balustrade), 0.9, 1e-9);
}

TEST_F(PointNamesTest, AcceptsAPlaceOverAnotherPointName) {
  const HostCoord p = At(0, 0);
  SheetPoint("105012", p);
  Line(kDetailLayer, p, HostCoord(p.X() + 5, p.Y()));
  Line(kDetailLayer, p, HostCoord(p.X() - 5, p.Y()));
  // An earlier label right where the first candidate goes (300 grads, 0.4 west).
  HostObject earlier =
      host_.MakeTextObject(HostCoord(p.X(), p.Y() - 0.4), "99", 0, 1, kHeight, 0.0, "M", Layer(kDetailLayer));
  // This tag marks the text as a point name, which is what lets the new label lie over it. It
  // stands on the detail layer, so Labels, which reads the point layer, does not return it.
  earlier.SetTag("nadi");
  host_.AddObject(earlier);
  Name();
  const std::vector<HostObject> labels = Labels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_NEAR(labels[0].Point1().Y(), p.Y() - 0.4, 1e-9);
  EXPECT_NEAR(labels[0].Point1().X(), p.X(), 1e-9);
}

// PointLabelText throws for 105A2. NameBoundaryPoints has to catch that for the single point, show
// it with the name in front and go on to 105003.
TEST_F(PointNamesTest, APointThatFailsShowsItsErrorAndNamingGoesOn) {
  SheetPoint("105A2", At(0, 0));
  SheetPoint("105003", At(0, 10));
  Line(kDetailLayer, At(0, 0), At(5, 0));
  Line(kDetailLayer, At(0, 10), At(5, 10));
  Name();
  ASSERT_EQ(ui_.Errors().size(), 1u);
  EXPECT_TRUE(ui_.Errors()[0].starts_with("105A2__")) << ui_.Errors()[0];
  EXPECT_NE(ui_.Errors()[0].find(" Nokta adı oluştururken Hata oluştu.."), std::string::npos) << ui_.Errors()[0];
  ASSERT_EQ(Labels().size(), 1u);
  EXPECT_EQ(Labels()[0].TextValue(), "3");
}

TEST_F(PointNamesTest, APointWithoutLinesGetsNoLabel) {
  SheetPoint("105012", At(0, 0));
  Line(kDetailLayer, At(0, 1), At(5, 1));  // 1 m away: beyond the reach of 0.2
  Name();
  // With no line end within reach there is no bearing to start from, and the point goes without a
  // label.
  EXPECT_TRUE(Labels().empty());
}

}  // namespace
}  // namespace kroki::sketch

namespace kroki::sketch {
namespace {

// A point name that a later text covers, or a line crosses, moves to the
// nearest free place around its point; with none it stays and is logged.
struct SettleNameCase {
  const char* label;
  // Adds what covers the label written at `at` for the point at the
  // grid's origin.
  void (*cover)(PointNamesTest& t, host::HostApp& host, const HostCoord& at);
  // Whether the label leaves the place it was first written at. It stays in two cases, when that
  // place is still free and when no other is.
  bool moves;
  // Tells those two apart: the message is expected only where no free place was found.
  bool logged;
};
void PrintTo(const SettleNameCase& c, std::ostream* out) { *out << c.label; }

// The cover functions are plain lambdas outside the class and cannot reach the protected helpers
// of PointNamesTest, so this class offers public ones.
class SettlePointNamesTest : public PointNamesTest, public ::testing::WithParamInterface<SettleNameCase> {
 public:
  int AddText(const std::string& text, const HostCoord& at, double height) {
    // The text stands on the owner layer without the "nadi" tag, so unlike an earlier point name
    // it counts as covering the label.
    return host_.AddObject(host_.MakeTextObject(at, text, 0, 1, height, 0.0, "M", Layer(kOwnerLayer)));
  }
  int AddLine(const HostCoord& a, const HostCoord& b) { return Line(kDetailLayer, a, b); }
};

TEST_P(SettlePointNamesTest, MovesACoveredNameToTheNearestFreePlace) {
  const SettleNameCase& c = GetParam();
  SheetPoint("1057", At(0, 0));
  Line(kDetailLayer, At(0, 0), At(5, 0));
  app::Workspace& ws = Open();
  // Called directly and not through Name, which drops the returned places. SettlePointNames needs
  // them to find the written labels by object index.
  const std::vector<PointNamePlace> places = NameBoundaryPoints(ws, ws.Roles(), "105", 0.0);
  ASSERT_EQ(places.size(), 1u);
  // Read before anything is drawn over it, since the label may move. The cover is added only now,
  // so the first search could not take it into account.
  const HostCoord written = host_.ReadObject(places[0].index).Point1();
  c.cover(*this, host_, written);
  SettlePointNames(ws, places);
  // Read again under the same index: settling moves the text in place, and its value and tag have
  // to survive.
  const HostObject label = host_.ReadObject(places[0].index);
  EXPECT_EQ(label.TextValue(), "7");
  EXPECT_EQ(label.Tag(), "nadi");
  EXPECT_EQ(!label.Point1().SameAs(written), c.moves);
  if (c.moves) {
    // The label's own index is passed so that it is not counted as a text meeting itself.
    EXPECT_EQ(TextsMeeting(host_, label, places[0].index, kTextClearance), 0);
    EXPECT_EQ(LinesCrossing(host_, label), 0);
    // Still beside its point: within a label's height and a half.
    EXPECT_LT(host_.Math().Distance(label.Point1(), At(0, 0)), 1.5 * kHeight + host_.TextLength(label));
  }
  // Compared with the expected flag, so the message must also be absent in the cases that find a
  // place or need none.
  EXPECT_EQ(Logged("Nokta adı için boş yer bulunamadı: 7"), c.logged);
}

INSTANTIATE_TEST_SUITE_P(
    Covers, SettlePointNamesTest,
    ::testing::Values(SettleNameCase{"free_stays", [](PointNamesTest&, host::HostApp&, const HostCoord&) {}, false,
                                     false},
                      SettleNameCase{"covered_by_a_later_text_moves",
                                     [](PointNamesTest& t, host::HostApp&, const HostCoord& at) {
                                       // The cast holds because the test passes itself as the
                                       // first argument. The text is centred on the label and has
                                       // the same height, so the label cannot stay.
                                       static_cast<SettlePointNamesTest&>(t).AddText("Ahmet", at, kHeight);
                                     },
                                     true, false},
                      SettleNameCase{"crossed_by_a_line_moves",
                                     [](PointNamesTest& t, host::HostApp&, const HostCoord& at) {
                                       // Runs 1.0 to either side of the label's centre along X, so
                                       // it crosses the label itself.
                                       static_cast<SettlePointNamesTest&>(t).AddLine(HostCoord(at.X() - 1.0, at.Y()),
                                                                                     HostCoord(at.X() + 1.0, at.Y()));
                                     },
                                     true, false},
                      SettleNameCase{"covered_everywhere_stays_and_is_logged",
                                     [](PointNamesTest& t, host::HostApp&, const HostCoord&) {
                                       // Ten times the label's height and centred on the point,
                                       // not on the label, so it covers the places around the
                                       // point and leaves none to move to.
                                       static_cast<SettlePointNamesTest&>(t).AddText("XXXXXXXX", At(0, 0), 2.0);
                                     },
                                     false, true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kroki::sketch
