/*
 * Draws the legend map of a block's sheets into a small sketch and measures what lands on the
 * legend layer. The base fixture opens the workspace and draws a north arrow; a test then adds the
 * legend frame if it wants one, builds an overview from plain boxes, calls a draw function and
 * reads the areas, labels and hatch lines back. The frame has to be there before drawing, because
 * the map's size and place follow from it. The hatching fixture adds one sheet with its label and
 * calls the hatching functions directly, without drawing a map.
 */
#include "sketch/sheet_legend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sketch/legend_hatch.h"
#include "sketch/template_layers.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostObject;
using host::HostPolyline;
using host::HostWorldType;
using testing::Box;

// A sketch standing in for one opened from its template: a north arrow
// (a line pointing north and its "K") and, unless told otherwise, a legend
// frame 65 high and 100 wide.
class SheetLegendTest : public testing::SketchTest {
 protected:
  void SetUp() override {
    SketchTest::SetUp();
    Open();
    // The arrow's layer and objects are added after this call so that they belong to the new
    // document.
    host_.NewDocument();
    north_ = host_.Layers().AddLayer(template_layer::kNorthArrow, 1);
    arrow_ = host_.AddObject(host_.MakeLineObject(HostCoord(1250.0, 1020.0), HostCoord(1268.0, 1020.0), north_, 0, 0));
    host_.AddObject(host_.MakeTextObject(HostCoord(1245.0, 1020.0), "K", 0, 1, 4.0, 0.0, "M", north_));
  }

  // Kept out of SetUp because one test needs a sketch without a frame. The frame polyline has an
  // empty name, which is how LegendAreas tells it from the sheets.
  void AddFrame() {
    legend_ = host_.Layers().AddLayer(template_layer::kLegend, 3);
    frame_ = HostWorldType(HostCoord(1060.0, 1315.0), HostCoord(1125.0, 1415.0));
    host_.AddObject(host_.MakePolylineObject("", 1, legend_, 0, 0.0, frame_.AsPolyline()));
  }

  // An overview of block 105 with these sheet outlines (keys 105_1, ...).
  static SheetOverview Overview(const std::vector<HostPolyline>& outlines) {
    SheetOverview overview;
    for (const HostPolyline& outline : outlines) {
      OverviewEntry entry;
      // Positions count from 1, and the key is built from them.
      entry.position = static_cast<int>(overview.entries.size()) + 1;
      entry.key = "105_" + std::to_string(entry.position);
      // Ten times the position, so that the overview's own name ("105/20") can't be confused with
      // the name expected on the legend ("105/2").
      entry.name = "105/" + std::to_string(entry.position * 10);
      entry.tag = "t";
      entry.layer_name = "PARSELKUME";
      entry.outline = host::HostComplexPoly({outline}, {});
      overview.entries.push_back(entry);
      overview.outlines.push_back(outline);
      // The extent is the union of the outlines. For ThreeSheets it is 40 along X by 60 along Y,
      // the size that the map is scaled from.
      overview.extent.Include(outline.Extent());
    }
    return overview;
  }

  // Three sheets side by side, 40 by 60 together (the frame's shape).
  static SheetOverview ThreeSheets() { return Overview({Box(0, 0, 40, 20), Box(0, 20, 40, 20), Box(0, 40, 40, 20)}); }

  std::vector<HostObject> LegendAreas() {
    std::vector<HostObject> areas;
    for (const HostObject& o : ObjectsOn(template_layer::kLegend, host::kTypePolyline)) {
      if (!o.Name().empty()) areas.push_back(o);
    }
    return areas;
  }
  std::vector<HostObject> HatchLines(const std::string& name) {
    std::vector<HostObject> lines;
    for (const HostObject& o : ObjectsOn(template_layer::kLegend, host::kTypeLine)) {
      // Hatch lines are told apart by their key, which ends in the name of the sheet they fill, so
      // "105/2" is looked up as "@TAR105/2".
      if (o.GisKey() == "@TAR" + name) lines.push_back(o);
    }
    return lines;
  }
  static HostWorldType BoxOf(const std::vector<HostObject>& objects) {
    HostWorldType box;
    for (const HostObject& o : objects) box.Include(o.Extent());
    return box;
  }

  int north_ = -1;
  int arrow_ = -1;
  int legend_ = -1;
  HostWorldType frame_;
};

TEST_F(SheetLegendTest, TheMapFillsEightyPercentOfTheFrameDiagonalWithItsSheetsNamedAndNumbered) {
  AddFrame();
  DrawSheetLegend(*ws_, ThreeSheets(), Rotation{}, "105", "105_2");
  const std::vector<HostObject> areas = LegendAreas();
  ASSERT_EQ(areas.size(), 3u);
  EXPECT_EQ(areas[0].Name(), "105/1");
  EXPECT_EQ(areas[2].Name(), "105/3");
  const HostWorldType map = BoxOf(areas);
  // The frame is 65 by 100 with a diagonal of about 119.3, so the map's diagonal is about 95.4.
  // The 40 by 60 block becomes about 52.9 by 79.4, which fits without further shrinking.
  EXPECT_NEAR(map.Diagonal(), 0.8 * frame_.Diagonal(), 1e-6);
  EXPECT_NEAR(map.Centre().X(), frame_.Centre().X(), 1e-6);
  EXPECT_NEAR(map.Centre().Y(), frame_.Centre().Y(), 1e-6);
  const std::vector<HostObject> labels = ObjectsOn(template_layer::kLegend, host::kTypeText);
  ASSERT_EQ(labels.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(labels[i].TextValue(), std::to_string(i + 1));
    // Labels and areas are read in the same order, so label i has to sit on the centroid of area
    // i.
    EXPECT_TRUE(labels[i].Point1().SameAs(areas[i].Polyline().Centroid()));
  }
  // The sheet with the key passed as current is named in the log even when it isn't hatched.
  EXPECT_TRUE(Logged("105/2"));
  EXPECT_TRUE(HatchLines("105/2").empty());  // LejantSol is off
}

TEST_F(SheetLegendTest, AMapThatWouldCrossTheFrameIsMadeSmallerToStayInside) {
  AddFrame();
  // A tall block in the wide frame.
  DrawSheetLegend(*ws_, Overview({Box(0, 0, 60, 10), Box(60, 0, 60, 10)}), Rotation{}, "105", "105_1");
  const HostWorldType map = BoxOf(LegendAreas());
  EXPECT_TRUE(frame_.ContainsPoint(map.LowerCorner()));
  EXPECT_TRUE(frame_.ContainsPoint(map.UpperCorner()));
  // The block is 120 high and 10 wide. Scaled to 80 % of the frame's diagonal it would be about 95
  // high, more than the frame's 65, so the height is limited to 0.95 * 65 = 61.75.
  EXPECT_NEAR(map.Height(), 0.95 * frame_.Height(), 1e-6);
}

TEST_F(SheetLegendTest, WithoutALegendFrameTheDiagonalIsFortyParcelNumberHeights) {
  // The fixture has made no legend layer at this point, yet the areas are looked up on it, so
  // drawing has to provide the layer too.
  DrawSheetLegend(*ws_, ThreeSheets(), Rotation{}, "105", "105_2");
  // PARSELNO is 2.5 high: the map's diagonal is 80 % of 100.
  EXPECT_NEAR(BoxOf(LegendAreas()).Diagonal(), 0.8 * 40.0 * 2.5, 1e-6);
}

TEST_F(SheetLegendTest, ASingleSheetBlockHasNoMapButItsNorthArrowTurns) {
  AddFrame();
  // One outline only: the map and its labels are left out, but the turning of the arrow must not
  // be skipped with them.
  DrawSheetLegend(*ws_, Overview({Box(0, 0, 40, 20)}), Rotation{true, std::numbers::pi / 2.0}, "105", "105_1");
  EXPECT_TRUE(LegendAreas().empty());
  EXPECT_TRUE(ObjectsOn(template_layer::kLegend, host::kTypeText).empty());
  // North (+X) turned a quarter counter-clockwise points west (−Y); the
  // arrow keeps its length.
  const HostObject arrow = host_.ReadObject(arrow_);
  EXPECT_NEAR(arrow.Point2().X() - arrow.Point1().X(), 0.0, 1e-9);
  EXPECT_NEAR(arrow.Point2().Y() - arrow.Point1().Y(), -18.0, 1e-9);
}

TEST_F(SheetLegendTest, TheNorthArrowStandsStillInASketchThatIsNotTurned) {
  AddFrame();
  // The angle is deliberately not zero: with the flag false it has to be ignored, and an arrow
  // that used it would visibly move.
  DrawSheetLegend(*ws_, ThreeSheets(), Rotation{false, 1.0}, "105", "105_1");
  const HostObject arrow = host_.ReadObject(arrow_);
  EXPECT_EQ(arrow.Point1(), HostCoord(1250.0, 1020.0));
  EXPECT_EQ(arrow.Point2(), HostCoord(1268.0, 1020.0));
}

TEST_F(SheetLegendTest, ATurnedSketchTurnsTheMapAboutTheOverviewsCentre) {
  AddFrame();
  DrawSheetLegend(*ws_, ThreeSheets(), Rotation{true, std::numbers::pi / 2.0}, "105", "105_1");
  // 40 high and 60 wide, turned a quarter: higher than wide.
  const HostWorldType map = BoxOf(LegendAreas());
  // Scaling is the same along both axes, so the ratio of 1.5 holds even though the turned map is
  // too high for the frame and is shrunk to fit.
  EXPECT_NEAR(map.Height() / map.Width(), 60.0 / 40.0, 1e-6);
}

TEST_F(SheetLegendTest, TheCurrentSheetIsHatchedWithLejantSol) {
  AddFrame();
  SetProfile("LejantSol", std::int64_t{1});
  DrawSheetLegend(*ws_, ThreeSheets(), Rotation{}, "105", "105_2");
  EXPECT_FALSE(HatchLines("105/2").empty());
  EXPECT_TRUE(HatchLines("105/1").empty());
  EXPECT_TRUE(HatchLines("105/3").empty());
}

TEST_F(SheetLegendTest, KeepCoordinatesLegendCarriesKeysNamesAndLargerLabels) {
  AddFrame();
  DrawSheetLegendAtSheet(*ws_, ThreeSheets(), Rotation{}, "105", "105_2", 5.0);
  const std::vector<HostObject> areas = LegendAreas();
  ASSERT_EQ(areas.size(), 3u);
  EXPECT_EQ(areas[1].Name(), "105/2");
  // Here the area also carries the overview's data: its key goes into the class and its own name,
  // "105/20", into the tag, while the area's name stays "105/2".
  EXPECT_EQ(areas[1].GisKey(), "105_2");
  EXPECT_EQ(areas[1].Tag(), "105/20");
  EXPECT_DOUBLE_EQ(areas[1].LineWidth(), 1.0);
  const std::vector<HostObject> labels = ObjectsOn(template_layer::kLegend, host::kTypeText);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_DOUBLE_EQ(labels[0].TextHeight(), 10.0);
}

// Hatching of one legend sheet: a 30 by 40 box with its label "2" in the
// middle.
class LegendHatchTest : public SheetLegendTest {
 protected:
  void SetUp() override {
    SheetLegendTest::SetUp();
    AddFrame();
    HostObject area = host_.MakePolylineObject("105/2", 1, legend_, 0, 0.0, Box(0, 0, 30, 40));
    area_index_ = host_.AddObject(area);
    // HatchLegendSheet is given the area alone, so the label has to be in the document before the
    // call for its window to be left free.
    label_ = host_.AddObject(host_.MakeTextObject(testing::At(15, 20), "2", 0, 1, 2.0, 0.0, "M", legend_));
  }

  HostObject AreaObject() { return host_.ReadObject(area_index_); }
  // The free window: the label's box grown by 1.0.
  HostWorldType Window() {
    HostWorldType window = host_.ReadObject(label_).Extent();
    // Uses the margin constant from the hatching code, so the expected window follows if that
    // margin changes.
    window.Grow(kLabelWindowMargin, kLabelWindowMargin);
    return window;
  }

  int area_index_ = -1;
  int label_ = -1;
};

struct SpacingCase {
  const char* label;
  // An empty value is stored as NULL, which is a different input from 0, although both have to
  // give a spacing of 2.0.
  std::optional<std::int64_t> tarama_lt;  // nothing: NULL
  double spacing;
};

void PrintTo(const SpacingCase& c, std::ostream* out) { *out << c.label; }

class HatchSpacingTest : public LegendHatchTest, public ::testing::WithParamInterface<SpacingCase> {};

TEST_P(HatchSpacingTest, LinesLeanFortyFiveDegreesTaramaLtApartInsideTheSheetAndOutsideTheLabelWindow) {
  const SpacingCase& c = GetParam();
  if (c.tarama_lt) {
    SetProfile("Tarama_Lt", *c.tarama_lt);
  } else {
    SetProfile("Tarama_Lt", db::Value{});
  }
  HatchLegendSheet(*ws_, AreaObject());
  const std::vector<HostObject> lines = HatchLines("105/2");
  // Across the hatching the 30 by 40 sheet measures (30 + 40) / sqrt(2), about 49.5. That leaves
  // room for some 24 lines at spacing 2 and 16 at spacing 3, so ten is a modest lower bound.
  ASSERT_GE(lines.size(), 10u);

  // Coordinates are cut to 1 ÷ Koor_digit (0.01) on the way.
  const double tolerance = 0.03;
  const HostPolyline sheet = Box(0, 0, 30, 40);
  const HostWorldType window = Window();
  HostWorldType inner = window;
  // The window is shrunk by the tolerance so that a piece ending right on its border, or just past
  // it through cutting, doesn't count as crossing.
  inner.Grow(-tolerance, -tolerance);
  std::vector<double> offsets;
  for (const HostObject& line : lines) {
    const HostCoord& a = line.Point1();
    const HostCoord& b = line.Point2();
    // 45 degrees: as far along X as along Y, both growing together.
    EXPECT_NEAR(std::fabs(b.X() - a.X()), std::fabs(b.Y() - a.Y()), tolerance);
    EXPECT_GT((b.X() - a.X()) * (b.Y() - a.Y()), 0.0);
    HostWorldType room = sheet.Extent();
    room.Grow(tolerance, tolerance);
    EXPECT_TRUE(room.ContainsPoint(a));
    EXPECT_TRUE(room.ContainsPoint(b));
    // Nothing of the line lies inside the window.
    HostCoord p = a;
    // ClipSegment works on copies, so a and b are still the line's real ends when the offset is
    // worked out below.
    HostCoord q = b;
    EXPECT_FALSE(inner.ClipSegment(p, q)) << "hatch line crosses the label window";
    // Distance of the line from the sheet's centre across the hatching.
    const HostCoord c0 = sheet.Extent().Centre();
    // Along a 45 degree line X - Y is constant, so dividing its difference from the centre by
    // sqrt(2) gives the perpendicular distance. Either end would do.
    offsets.push_back(((a.X() - c0.X()) - (a.Y() - c0.Y())) / std::sqrt(2.0));
  }
  std::sort(offsets.begin(), offsets.end());
  std::vector<double> distinct;
  for (double d : offsets) {
    // A line split by the label window leaves two pieces with almost the same offset. They are
    // merged here, as otherwise a gap near 0 would be compared with the spacing. This relies on
    // the offsets being sorted.
    if (distinct.empty() || d - distinct.back() > tolerance) distinct.push_back(d);
  }
  // Without enough distinct offsets the loop below would compare little or nothing and still pass.
  ASSERT_GE(distinct.size(), 5u);
  for (std::size_t i = 1; i < distinct.size(); ++i) EXPECT_NEAR(distinct[i] - distinct[i - 1], c.spacing, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Spacings, HatchSpacingTest,
                         ::testing::Values(SpacingCase{"tarama_lt_0_gives_2", std::int64_t{0}, 2.0},
                                           SpacingCase{"empty_tarama_lt_gives_2", std::nullopt, 2.0},
                                           SpacingCase{"tarama_lt_3", std::int64_t{3}, 3.0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(LegendHatchTest, TheLabelWindowReachingOutOfTheSheetLeavesNoHatchingOutside) {
  // A label near the sheet's corner: its window reaches beyond the sheet.
  host_.DeleteObject(label_);
  // The new index has to replace the old one because Window() reads the label through label_.
  label_ = host_.AddObject(host_.MakeTextObject(testing::At(0.5, 1.0), "2", 0, 1, 2.0, 0.0, "M", legend_));
  HatchLegendSheet(*ws_, AreaObject());
  HostWorldType sheet = Box(0, 0, 30, 40).Extent();
  sheet.Grow(0.02, 0.02);  // coordinates cut to 0.01
  const HostWorldType window = Window();
  // Confirms the premise: with a window wholly inside the sheet the checks below would not
  // exercise this case.
  EXPECT_LT(window.LowerCorner().X(), testing::kX);  // the window does reach out
  for (const HostObject& line : HatchLines("105/2")) {
    EXPECT_TRUE(sheet.ContainsPoint(line.Point1())) << line.Point1().X() << " " << line.Point1().Y();
    EXPECT_TRUE(sheet.ContainsPoint(line.Point2())) << line.Point2().X() << " " << line.Point2().Y();
  }
}

TEST_F(LegendHatchTest, ClipHatchLinesKeepsThePartsInsideTheSheetLessItsHoles) {
  HostObject area = host_.MakePolylineObject("105/9", 1, legend_, 0, 0.0, Box(0, 0, 30, 40));
  // The hole covers X 10..20 and Y 10..30, so a line along X = 15 has to be interrupted from Y 10
  // to Y 30.
  area.SetComplexPolygon(host::HostComplexPoly({Box(0, 0, 30, 40)}, {Box(10, 10, 10, 20)}));
  // One line along X = 15 across the whole sheet, through the hole.
  const HostObject line = host_.MakeLineObject(testing::At(15, -10), testing::At(15, 50), legend_, 0, 0.0);
  // No label window is passed, so the pieces depend on the sheet and its hole alone. The line runs
  // from Y -10 to 50 and should leave 0..10 and 30..40.
  ClipHatchLines(*ws_, {line}, area, std::nullopt);
  std::vector<HostObject> pieces = HatchLines("105/9");
  ASSERT_EQ(pieces.size(), 2u);
  std::vector<std::pair<double, double>> spans;
  for (const HostObject& p : pieces) {
    // The lower end is put first and the spans are sorted afterwards, so the test depends neither
    // on the direction of a piece nor on the order in which the pieces were added.
    spans.emplace_back(std::min(p.Point1().Y(), p.Point2().Y()) - testing::kY,
                       std::max(p.Point1().Y(), p.Point2().Y()) - testing::kY);
  }
  std::sort(spans.begin(), spans.end());
  EXPECT_NEAR(spans[0].first, 0.0, 0.01);
  EXPECT_NEAR(spans[0].second, 10.0, 0.01);
  EXPECT_NEAR(spans[1].first, 30.0, 0.01);
  EXPECT_NEAR(spans[1].second, 40.0, 0.01);
}

}  // namespace
}  // namespace kroki::sketch
