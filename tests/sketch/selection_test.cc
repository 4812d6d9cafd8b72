#include "sketch/selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sheets/sheet_layers.h"
#include "sketch/layer_list.h"
#include "sketch/sheet_geometry.h"
#include "sketch/sheet_overview.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostObject;
using host::HostPolyline;
using testing::At;
using testing::Box;

// Block 105 (X 0..40, Y 0..20) with parcels 105/12 (the southern 20 by
// 15) and 105/13 (the northern half); sheet 105_1 over the southern half,
// sheet 105_2 over the northern one; block 106 5 m to the east.
class SelectionTest : public testing::SketchTest {
 protected:
  void SetUp() override {
    SketchTest::SetUp();
    Area("105", kBlockLayer, {Box(0, 0, 40, 20)});
    Area("106", kBlockLayer, {Box(0, 25, 40, 20)});
    Area("105/12", kParcelLayer, {Box(0, 0, 20, 15)});
    Area("105/13", kParcelLayer, {Box(20, 0, 20, 20)});
    sheet_layer_ = host_.Layers().AddLayer(sheets::kSheetLayer, 3);
    own_ = SheetOutline("105/12", "105_1", Box(0, 0, 20, 20));
    SheetOutline("105/13", "105_2", Box(20, 0, 20, 20));
  }

  HostObject SheetOutline(const std::string& name, const std::string& key, const HostPolyline& ring) {
    HostObject outline = host_.MakePolylineObject(name, 1, sheet_layer_, 0, 5.0, ring);
    outline.SetGisKey(key);
    host_.AddObject(outline);
    return outline;
  }

  // Opens the session and selects around sheet 105_1.
  void Select(SketchMode mode = SketchMode::kFit) {
    Open();
    SetProfile("Tampon", std::int64_t{10});
    SetProfile("Koor_digit", std::int64_t{100});
    block_ = BuildLayerList(*ws_, mode);
    sheet_ = MakeSheetGeometry(*ws_, own_, "105");
    SelectSheetObjects(*ws_, block_, sheet_, mode, collection_);
  }

  // The collected objects of a type whose name (or text) is `name`.
  std::vector<HostObject> Collected(int type, const std::string& name) const {
    std::vector<HostObject> found;
    for (const CollectedObject& entry : collection_.entries) {
      const HostObject& o = entry.object;
      if (o.TypeCode() == type && (o.Name() == name || (type == host::kTypeText && o.TextValue() == name))) {
        found.push_back(o);
      }
    }
    return found;
  }

  struct KoorRow {
    std::optional<long long> noktano;
    std::string adano, adi, y, x;
  };
  std::vector<KoorRow> KoorRows() {
    std::vector<KoorRow> rows;
    db::Statement read = ws_->Database().Prepare("SELECT noktano, adano, ADI, y, x FROM koor ORDER BY rowid");
    while (read.Step()) {
      rows.push_back({read.IsNull(0) ? std::nullopt : std::optional<long long>(read.Int(0)), read.Text(1), read.Text(2),
                      read.Text(3), read.Text(4)});
    }
    return rows;
  }

  int sheet_layer_ = 0;
  HostObject own_;
  BlockLayers block_;
  SheetGeometry sheet_;
  SheetCollection collection_;
};

struct TagCase {
  const char* label;
  const char* layer;
  HostCoord at;  // relative
  const char* expected_tag;
};

void PrintTo(const TagCase& c, std::ostream* out) { *out << c.label; }

class TextTagTest : public SelectionTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(TextTagTest, ATextOfTheSheetIsTaggedWithTheAreaThatHoldsIt) {
  const TagCase& c = GetParam();
  Text(c.layer, "12", At(c.at.X(), c.at.Y()));
  const int backup = host_.Layers().AddLayer(sheets::kWorkLayer, 3);
  host_.AddObject(host_.MakePolylineObject("105/12", 1, backup, 0, 0.0, Box(0, 0, 20, 15)));
  Select();
  const std::vector<HostObject> texts = Collected(host::kTypeText, "12");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Tag(), c.expected_tag);
  EXPECT_EQ(texts[0].GisKey(), "in");
}

INSTANTIATE_TEST_SUITE_P(Texts, TextTagTest,
                         ::testing::Values(TagCase{"parcel_number_in_parcel", "PARSELNO", {10, 10}, "105/12"},
                                           TagCase{"parcel_number_in_block_only", "PARSELNO", {10, 17.5}, "-1"},
                                           TagCase{"detail_text_keeps_no_tag", "DETAY", {10, 10}, ""},
                                           // The sheet outline and the backup copy, drawn after the
                                           // parcel, hold the text too but are not parcels.
                                           TagCase{"parcel_wins_over_later_areas", "PARSELNO", {5, 5}, "105/12"}),
                         [](const auto& info) { return std::string(info.param.label); });

// A parcel of block 1051 drawn over block 105's ground: its name begins
// with "105", but it is not a parcel of block 105, so a text there is in
// block 105 only.
TEST_F(SelectionTest, AParcelOfALongerBlockNumberDoesNotTagTheSheetsTexts) {
  Area("1051/7", kParcelLayer, {Box(0, 16, 20, 3)});
  Text("PARSELNO", "12", At(10, 17.5));
  Select();
  const std::vector<HostObject> texts = Collected(host::kTypeText, "12");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Tag(), "-1");
}

TEST_F(SelectionTest, AnOuterLineReachingFarAwayIsCutToTheNeighbourhoodAsOut) {
  Line(kOuterLayer, At(10, 25), At(10, 200), "YOL1");
  Select();
  std::vector<HostObject> lines;
  for (const CollectedObject& entry : collection_.entries) {
    if (entry.object.TypeCode() == host::kTypeLine) lines.push_back(entry.object);
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].GisKey(), "out");
  EXPECT_NEAR(lines[0].Point1().Y() - testing::kY, 25.0, 0.01);
  EXPECT_LT(lines[0].Point2().Y() - testing::kY, 31.0);  // the neighbourhood ends 30.05 east
}

TEST_F(SelectionTest, ClassifiesAreasAroundTheSheet) {
  const int backup = host_.Layers().AddLayer(sheets::kWorkLayer, 3);
  host_.AddObject(host_.MakePolylineObject("105/12", 1, backup, 0, 0.0, Box(1, 1, 10, 10)));
  host_.AddObject(host_.MakePolylineObject("105/13", 1, backup, 0, 0.0, Box(20, 0, 10, 20)));
  Select();
  const auto classes_of = [&](const std::string& name) {
    std::vector<std::string> classes;
    for (const HostObject& o : Collected(host::kTypePolyline, name)) classes.push_back(o.GisKey());
    return classes;
  };
  // The backup of 105/12 lies wholly in the sheet: not collected; the
  // parcel itself is an area whose centroid lies in the sheet.
  EXPECT_EQ(classes_of("105/12"), (std::vector<std::string>{"icBina", "icBina"}));
  // 105/13: its backup is a neighbouring parcel; the parcel's centroid
  // (X 30) lies outside the sheet; its sheet 105_2 is cut and keyed.
  EXPECT_EQ(classes_of("105/13"), (std::vector<std::string>{"105_2", "komsuparsel"}));
  EXPECT_EQ(classes_of("106"), (std::vector<std::string>{"KOMSUADA"}));
  for (const HostObject& o : Collected(host::kTypePolyline, "106")) EXPECT_EQ(o.Tag(), "xxx");
  // The block's centroid (X 20, Y 10) lies within the sheet polygon, which
  // reaches 0.05 beyond the sheet.
  EXPECT_EQ(classes_of("105"), (std::vector<std::string>{"icBina"}));
}

TEST_F(SelectionTest, PointsAreCopiedCutToKoorDigitAndListedInKoor) {
  // A sheet far out, where the digits show.
  const HostObject far = SheetOutline("105/20", "105_9", Box(12340, 12340, 20, 20));
  own_ = far;
  Point("105003", At(12345.6789, 12345.1234));
  Point("105003", At(12346, 12346));  // same name again: no second row
  Point("P12", At(12365, 12345));     // outside the sheet, in the neighbourhood
  Point("106003", At(12365, 12346));  // outside, not a P name
  Select();
  const std::vector<HostObject> copies = Collected(host::kTypePoint, "105003");
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_DOUBLE_EQ(copies[0].Point1().X(), 4512345.67);
  EXPECT_DOUBLE_EQ(copies[0].Point1().Y(), 512345.12);
  EXPECT_EQ(copies[0].GisKey(), "in");
  ASSERT_EQ(Collected(host::kTypePoint, "P12").size(), 1u);
  EXPECT_EQ(Collected(host::kTypePoint, "P12")[0].GisKey(), "out");
  const std::vector<KoorRow> rows = KoorRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].adano, "105_9");
  EXPECT_EQ(rows[0].adi, "105003");
  EXPECT_EQ(rows[0].x, "4512345.68");
  EXPECT_EQ(rows[0].y, "512345.12");
  EXPECT_FALSE(rows[0].noktano.has_value());
  EXPECT_EQ(rows[1].adi, "P12");
}

TEST_F(SelectionTest, KeepCoordinatesModeListsThePointNumberAndClassesCopiesIn) {
  Point("105/3", At(5, 5));
  Point("P7", At(25, 5));
  Select(SketchMode::kKeepCoordinates);
  const std::vector<KoorRow> rows = KoorRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].noktano, std::optional<long long>(3));
  EXPECT_FALSE(rows[1].noktano.has_value());
  EXPECT_EQ(Collected(host::kTypePoint, "P7")[0].GisKey(), "in");
}

TEST_F(SelectionTest, BlockNumberTextSitsAtTheSheetCentreWithTheBlockHeight) {
  Select();
  SheetCollection numbers;
  block_.block_number_height = 0.0;
  AddBlockNumberText(*ws_, block_, sheet_, numbers);
  ASSERT_EQ(numbers.entries.size(), 1u);
  const HostObject& text = numbers.entries[0].object;
  EXPECT_EQ(text.TextValue(), "105");
  EXPECT_EQ(text.Tag(), "Adano");
  EXPECT_EQ(text.Colour(), 1);
  EXPECT_DOUBLE_EQ(text.TextHeight(), 4.0);
  EXPECT_EQ(text.LayerIndex(), Layer(kBlockNoLayer));
  EXPECT_NEAR(text.Point1().X(), testing::kX + 10, 1e-6);
}

TEST_F(SelectionTest, OverviewListsTheBlocksSheetsOnce) {
  Select();
  SetProfile("LEJANTTUM", std::int64_t{1});
  const SheetOverview overview = CollectSheetOverview(*ws_, sheet_, SketchMode::kFit);
  ASSERT_EQ(overview.entries.size(), 2u);
  EXPECT_EQ(overview.entries[0].key, "105_1");
  EXPECT_EQ(overview.entries[1].key, "105_2");
  EXPECT_EQ(overview.entries[1].position, 2);
  EXPECT_EQ(overview.entries[1].layer_name, sheets::kSheetLayer);
  EXPECT_GE(overview.extent.UpperCorner().X(), testing::kX + 40);
}

TEST(FindRoleEntry, GivesTheHighestMatchingEntryOrMinusOne) {
  RoleTable table{};
  table[3] = {7, RoleKind::kBlock};
  table[6] = {7, RoleKind::kParcel};
  EXPECT_EQ(FindRoleEntry(table, kRoleTableLastIndex, 7), 6);
  EXPECT_EQ(FindRoleEntry(table, 5, 7), 3);
  EXPECT_EQ(FindRoleEntry(table, kRoleTableLastIndex, 9), -1);
  EXPECT_EQ(FindRoleEntry(table, kRoleTableLastIndex, 0), 10);  // an empty entry, of no kind
}

}  // namespace
}  // namespace kroki::sketch
