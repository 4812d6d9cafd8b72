/*
 * Tests that lines between registered points get their length written beside them, and that texts
 * covered later are moved. A test draws points and lines on the sheet, then Write puts the queued
 * registrations into the database, sets the height limits and runs WriteFrontages. The result is
 * read back from the drawing's frontage layer. The returned places are kept, because
 * SettleFrontages works from them after further texts have been drawn. Drawn positions and
 * registered coordinates are given separately, so a test can make them disagree.
 */
#include "sketch/frontages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "db/names.h"
#include "sketch/sketch_layers.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostObject;
using testing::At;

// Points and lines have to be in place before Write, which uses up the queued registrations and
// runs the code under test. A test that settles the texts must call Write first, since places_ is
// empty until then.
class FrontagesTest : public testing::SketchTest {
 protected:
  void SetUp() override {
    SketchTest::SetUp();
    // Tests draw on this layer by name, so its index has to be in the map before a test body runs.
    layer_[kParcelLinesLayer] = host_.Layers().AddLayer(kParcelLinesLayer, 3);
  }

  // A sheet point at `at` registered at (x, y) under number noktano; no
  // registration when x is nullopt.
  void RegisteredPoint(const std::string& name, const HostCoord& at, std::optional<double> x, double y, int noktano,
                       const std::string& cls = "in") {
    HostObject point = host_.MakePointObject(at, name, "", Layer(kPointLayer));
    // The class, "in" or "out", travels in the point's GIS key. An "out" end keeps its line from
    // getting a text.
    point.SetGisKey(cls);
    host_.AddObject(point);
    // Only queued here; Write inserts the row once the workspace is there. A point without x is
    // drawn but gets no row.
    if (x) registrations_.push_back({name, *x, y, noktano});
  }

  // Opens the workspace on the first call and reuses it afterwards. With times above 1 the
  // frontages are written again over the same drawing and rows.
  app::Workspace& Write(double max_height = 1.0, double min_height = 0.5, int times = 1) {
    app::Workspace& ws = ws_ ? *ws_ : Open();
    for (const Registration& r : registrations_) {
      db::Statement insert = ws.Database().Prepare(std::string("INSERT INTO ") + db::table::kKoor +
                                                   " (noktano, adano, ADI, y, x) VALUES (?1, '105_1', ?2, ?3, ?4)");
      // The values follow the numbered parameters, and the columns name y before x, so r.y has to
      // be bound ahead of r.x.
      insert.BindAll(static_cast<std::int64_t>(r.noktano), r.name, r.y, r.x);
      insert.Run();
    }
    // Emptied so that another Write in the same test does not insert the same rows again.
    registrations_.clear();
    SetProfile("Cephe", std::int64_t{1});
    SetProfile("MaxCepheYboy", max_height);
    SetProfile("MinCepheYboy", min_height);
    // Each run replaces places_, so after several runs it holds what the last one returned.
    for (int i = 0; i < times; ++i) places_ = WriteFrontages(ws, ws.Roles());
    return ws;
  }

  std::vector<HostObject> Frontages() { return ObjectsOn(kFrontageLayer, host::kTypeText); }

  // What goes into the database for a point. x and y are registered coordinates, independent of
  // where the point is drawn.
  struct Registration {
    std::string name;
    double x;
    double y;
    int noktano;
  };
  std::vector<Registration> registrations_;
  std::vector<FrontagePlace> places_;
};

TEST_F(FrontagesTest, WritesTheRegisteredDistanceWithTwoDecimalsWhateverTheDrawnLength) {
  RegisteredPoint("1", At(0, 0), 1000.0, 2000.0, 1);
  // Drawn 12 apart but registered 12.345 apart, so the expected "12.35" can only come from the
  // registered coordinates, rounded to two decimals.
  RegisteredPoint("2", At(0, 12), 1000.0, 2012.345, 2);
  Line(kParcelLinesLayer, At(0, 0), At(0, 12));
  Write();
  const std::vector<HostObject> texts = Frontages();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].TextValue(), "12.35");
  EXPECT_EQ(texts[0].GisKey(), "1_2");
  // The text has room on its line, so it gets the greatest height, Write's default of 1.0.
  EXPECT_DOUBLE_EQ(texts[0].TextHeight(), 1.0);
  EXPECT_EQ(texts[0].Justification(), "M");
  // One height beside the middle of the line.
  EXPECT_NEAR(host_.Math().Distance(texts[0].Point1(), At(0, 6)), 1.0, 1e-9);
  EXPECT_EQ(host_.Layers().LayerAt(host_.Layers().IndexOf(kFrontageLayer)).Colour(), 10);
}

// One reason for a line to stay without text. Each row spoils a single condition and leaves the
// others as a written frontage needs them.
struct UnwrittenCase {
  const char* label;
  bool second_registered;
  const char* second_class;
  double second_y;  // drawn position of the second end
};
void PrintTo(const UnwrittenCase& c, std::ostream* out) { *out << c.label; }

class UnwrittenFrontageTest : public FrontagesTest, public ::testing::WithParamInterface<UnwrittenCase> {};

TEST_P(UnwrittenFrontageTest, GetsNoText) {
  const UnwrittenCase& c = GetParam();
  RegisteredPoint("1", At(0, 0), 1000.0, 2000.0, 1);
  // In the zero-length row the registered distance is still 10, from 2000 to 2010; it is the drawn
  // line that has no length.
  RegisteredPoint("2", At(0, c.second_y), c.second_registered ? std::optional<double>(1000.0) : std::nullopt, 2010.0, 2,
                  c.second_class);
  Line(kParcelLinesLayer, At(0, 0), At(0, c.second_y));
  Write();
  EXPECT_TRUE(Frontages().empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, UnwrittenFrontageTest,
                         ::testing::Values(UnwrittenCase{"end_without_koor_row", false, "in", 10.0},
                                           UnwrittenCase{"end_outside_the_sheet", true, "out", 10.0},
                                           UnwrittenCase{"zero_length", true, "in", 0.0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(FrontagesTest, TurnsATextThatWouldReadFromTheWrongSide) {
  RegisteredPoint("1", At(0, 0), 1000.0, 2000.0, 1);
  RegisteredPoint("2", At(10, 10), 1010.0, 2010.0, 2);
  Line(kParcelLinesLayer, At(0, 0), At(10, 10));
  Write();
  const std::vector<HostObject> texts = Frontages();
  ASSERT_EQ(texts.size(), 1u);
  // The line runs at 45 degrees, pi/4. Turned by half a turn the text stands at pi/4 + pi = 5
  // pi/4.
  EXPECT_NEAR(texts[0].TextAngle(), 5.0 * std::numbers::pi / 4.0, 1e-12);
  // The log line joins the line's bearing in grads, 50 for 45 degrees, and the text: the root of
  // 10 * 10 + 10 * 10 is 14.14.
  EXPECT_TRUE(ui_.LogLines().end() !=
              std::find(ui_.LogLines().begin(), ui_.LogLines().end(), std::string("50___14.14")));
}

// The least height for one run. A low one lets the proportion decide, a high one takes over.
struct ShrinkCase {
  const char* label;
  double min_height;
};
void PrintTo(const ShrinkCase& c, std::ostream* out) { *out << c.label; }

class ShrinkTest : public FrontagesTest, public ::testing::WithParamInterface<ShrinkCase> {};

// A text longer than its 3 m line shrinks in proportion, never below
// MinCepheYboy.
TEST_P(ShrinkTest, ShrinksALongTextToItsLine) {
  RegisteredPoint("1", At(0, 0), 1000.0, 2000.0, 1);
  // Registered 123.45 away but drawn only 3 away, which gives a long text on a short line.
  RegisteredPoint("2", At(0, 3), 1000.0, 2123.45, 2);
  Line(kParcelLinesLayer, At(0, 0), At(0, 3));
  app::Workspace& ws = Write(2.0, GetParam().min_height);
  const std::vector<HostObject> texts = Frontages();
  ASSERT_EQ(texts.size(), 1u);
  // Measures the same text at the full height of 2.0. The object is made but not added, so it does
  // not count among the frontages.
  const double full_length =
      ws.Host().TextLength(host_.MakeTextObject(At(0, 0), "123.45", 0, 1, 2.0, 0.0, "M", Layer(kParcelLinesLayer)));
  // Without this the text would fit as it is and the test would show no shrinking.
  ASSERT_GT(full_length, 3.0);
  // Length grows with height, so the fitting height is 3 * 2 / full_length. Were the text 8 long,
  // that would be 0.75: allowed with a least height of 0.1, raised to 1.8 with the other row.
  EXPECT_NEAR(texts[0].TextHeight(), std::max(3.0 * 2.0 / full_length, GetParam().min_height), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Heights, ShrinkTest,
                         ::testing::Values(ShrinkCase{"in_proportion", 0.1}, ShrinkCase{"not_below_the_least", 1.8}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(FrontagesTest, GoesToTheLessCrowdedSide) {
  RegisteredPoint("1", At(0, 0), 1000.0, 2000.0, 1);
  RegisteredPoint("2", At(0, 20), 1000.0, 2020.0, 2);
  Line(kParcelLinesLayer, At(0, 0), At(0, 20));
  // The place 10 along the line, its middle, and 1 off it, which is one text height. The sign of
  // the last argument picks the side.
  const HostCoord first_side = host_.Math().PointAlong(At(0, 0), At(0, 20), 10.0, -1.0);
  // Two lines across the first side's place.
  Line(kDetailLayer, HostCoord(first_side.X() - 1, first_side.Y() - 0.2),
       HostCoord(first_side.X() + 1, first_side.Y() - 0.2));
  Line(kDetailLayer, HostCoord(first_side.X() - 1, first_side.Y() + 0.2),
       HostCoord(first_side.X() + 1, first_side.Y() + 0.2));
  // Runs after the crossing lines are drawn, as the choice of side depends on what is already
  // there.
  Write();
  const std::vector<HostObject> texts = Frontages();
  ASSERT_EQ(texts.size(), 1u);
  const HostCoord second_side = host_.Math().PointAlong(At(0, 0), At(0, 20), 10.0, 1.0);
  EXPECT_NEAR(host_.Math().Distance(texts[0].Point1(), second_side), 0.0, 1e-9);
}

TEST_F(FrontagesTest, ASecondRunWritesNothingNew) {
  RegisteredPoint("1", At(0, 0), 1000.0, 2000.0, 1);
  RegisteredPoint("2", At(0, 12), 1000.0, 2012.0, 2);
  Line(kParcelLinesLayer, At(0, 0), At(0, 12));
  // WriteFrontages runs twice, but the registrations are inserted once, so a second text could
  // only come from the second run.
  Write(1.0, 0.5, 2);
  EXPECT_EQ(Frontages().size(), 1u);
}

}  // namespace
}  // namespace kroki::sketch

namespace kroki::sketch {
namespace {

// A frontage text whose place a later text takes moves to the first free
// place: the other side, then along its line, then smaller; with no free
// place it stays and is logged.
struct SettleCase {
  const char* label;
  const char* cover;  // the covering texts
  // Where they stand, as (x, y) relative to the grid, given the
  // place the frontage was written at (wx, wy).
  std::vector<std::pair<double, double>> (*covers)(double wx, double wy);
  // Where the frontage should end, given (wx, wy); nullopt: where it was.
  std::optional<std::pair<double, double>> (*expected)(double wx, double wy);
  // Compared for equality, so the rows with false also require that the message is absent.
  bool logged;
};
void PrintTo(const SettleCase& c, std::ostream* out) { *out << c.label; }

class SettleFrontagesTest : public FrontagesTest, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(SettleFrontagesTest, MovesACoveredTextToTheFirstFreePlace) {
  const SettleCase& c = GetParam();
  RegisteredPoint("1", At(0, 0), 1000.0, 2000.0, 1);
  RegisteredPoint("2", At(0, 12), 1000.0, 2012.0, 2);
  Line(kParcelLinesLayer, At(0, 0), At(0, 12));
  app::Workspace& ws = Write();
  ASSERT_EQ(places_.size(), 1u);
  // The side WriteFrontages picked is not fixed here. The place is read back and turned into an
  // offset from the grid, from which the rows work out their covers and expected ends.
  const HostCoord written = Frontages().at(0).Point1();
  const double wx = written.X() - At(0, 0).X();
  const double wy = written.Y() - At(0, 0).Y();
  // Middle of the 12 long line. The rows count on it when they place covers and name the next free
  // place.
  ASSERT_NEAR(wy, 6.0, 1e-9);
  // Drawn after Write, so the frontage was placed while these spots were still empty.
  for (const auto& [x, y] : c.covers(wx, wy)) Text(kOwnerLayer, c.cover, At(x, y));
  SettleFrontages(ws, places_);
  const std::vector<HostObject> texts = Frontages();
  ASSERT_EQ(texts.size(), 1u);
  // A row without an expected place wants the text exactly where it was written.
  const auto end = c.expected(wx, wy).value_or(std::pair{wx, wy});
  EXPECT_NEAR(texts[0].Point1().X(), At(end.first, end.second).X(), 1e-9);
  EXPECT_NEAR(texts[0].Point1().Y(), At(end.first, end.second).Y(), 1e-9);
  EXPECT_EQ(texts[0].TextValue(), "12.00");
  EXPECT_EQ(texts[0].GisKey(), "1_2");
  EXPECT_EQ(Logged("Cephe yazısı için boş yer bulunamadı: 12.00 (1_2)"), c.logged);
}

// The rows follow the order of the search: nothing in the way, then the written place taken, then
// both sides at the middle, then both sides along the whole line.
INSTANTIATE_TEST_SUITE_P(
    Covers, SettleFrontagesTest,
    ::testing::Values(SettleCase{"free_stays", "A",
                                 [](double, double) {
                                   return std::vector<std::pair<double, double>>{{-20, 40}};
                                 },
                                 [](double, double) { return std::optional<std::pair<double, double>>{}; }, false},
                      SettleCase{"covered_goes_to_the_other_side", "A",
                                 [](double wx, double wy) {
                                   return std::vector<std::pair<double, double>>{{wx, wy}};
                                 },
                                 [](double wx, double wy) {
                                   // The line lies at x 0, so changing the sign of wx gives the
                                   // mirrored place on the other side.
                                   return std::optional{std::pair{-wx, wy}};
                                 },
                                 false},
                      SettleCase{"both_sides_covered_goes_along_the_line", "A",
                                 [](double wx, double wy) {
                                   return std::vector<std::pair<double, double>>{{wx, wy}, {-wx, wy}};
                                 },
                                 [](double wx, double) {
                                   // Back on the first side, at three tenths of the line: 0.3 * 12
                                   // = 3.6 from its start.
                                   return std::optional{std::pair{wx, 0.3 * 12.0}};
                                 },
                                 false},
                      SettleCase{"covered_everywhere_stays_and_is_logged", "Zeynep Çetin",
                                 [](double wx, double) {
                                   std::vector<std::pair<double, double>> covers;
                                   // Covers at each metre from 2 before the line to 2 past it, 17
                                   // on either side, with a longer text than in the other rows, so
                                   // that neither sliding nor shrinking finds room.
                                   for (double y = -2.0; y <= 14.0; y += 1.0) {
                                     covers.push_back({wx, y});
                                     covers.push_back({-wx, y});
                                   }
                                   return covers;
                                 },
                                 [](double, double) { return std::optional<std::pair<double, double>>{}; }, true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kroki::sketch
