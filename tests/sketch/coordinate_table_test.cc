/*
 * Fills the koor table row by row, lets the sketch code write it into the drawing and reads the
 * texts back by position. Columns are told apart by their Y, and rows run towards smaller X, so an
 * insertion point gives both. A test inserts its rows through Koor, takes the workspace from
 * Session and then draws. Names and Column see whatever stands on the table layer by then, earlier
 * tables included. The survey tests also draw points and a survey line, because these decide which
 * rows are listed.
 */
#include "sketch/coordinate_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/names.h"
#include "db/roles.h"
#include "sketch/sketch_layers.h"
#include "sketch/template_layers.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostObject;
using testing::At;

constexpr const char* kSurveyLayer = "ROLEVE";

class CoordinateTableTest : public testing::SketchTest {
 protected:
  void SetUp() override {
    SketchTest::SetUp();
    layer_[template_layer::kCoordinateTable] = host_.Layers().AddLayer(template_layer::kCoordinateTable, 7);
    layer_[kSurveyLayer] = host_.Layers().AddLayer(kSurveyLayer, 2);
    db::Database database(db_path_, "");
    // The role row marks the survey layer in the project database. It goes through a connection
    // that closes with this method, before the first Session call opens the workspace.
    db::EditRoleRow(database, 1, kSurveyLayer, {{"RoleveKoor", true}}, 0.0);
    // The three anchors share one X and lie 20 apart in Y, so Column can separate their texts by Y
    // alone.
    anchors_.no = At(0, 0);
    anchors_.kx = At(0, 20);
    anchors_.ky = At(0, 40);
  }
  // Opens the workspace on the first call and reuses it afterwards, but writes the text height on
  // every call. Koor calls this with the default, so a test that wants another height must call
  // Session after its last Koor: Session(1.0) followed by Koor would be back at 2.0.
  app::Workspace& Session(double height = 2.0) {
    app::Workspace& ws = ws_ ? *ws_ : Open();
    SetProfile("KoorYaziBoy", height);
    return ws;
  }
  void Koor(const std::string& name, double x, double y, std::optional<int> noktano = std::nullopt) {
    db::Statement insert =
        Session().Database().Prepare("INSERT INTO koor (noktano, adano, ADI, y, x) VALUES (?1, '105_1', ?2, ?3, ?4)");
    // Without a noktano the column is bound to an empty value instead of a number.
    insert.Bind(1, noktano ? db::Value{std::int64_t{*noktano}} : db::Value{});
    // The parameters follow the column list, where y comes before x, so the arguments are bound in
    // swapped order.
    insert.Bind(2, name).Bind(3, y).Bind(4, x);
    insert.Run();
  }
  // The table's texts by column: the anchor's Y they stand at.
  std::vector<HostObject> Column(const HostCoord& anchor) {
    std::vector<HostObject> column;
    for (const HostObject& text : ObjectsOn(template_layer::kCoordinateTable, host::kTypeText)) {
      if (std::abs(text.Point1().Y() - anchor.Y()) < 1e-9) column.push_back(text);
    }
    return column;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const HostObject& text : Column(*anchors_.no)) names.push_back(text.TextValue());
    return names;
  }
  TitleBlockAnchors anchors_;
};

TEST_F(CoordinateTableTest, WritesEveryRowDownwardsUnderItsAnchors) {
  Koor("105003", 4497189.434, 500105.77, 3);
  Koor("105001", 4497186.86, 500090.726, 1);
  Koor("105002", 4497185.09, 500108.75, 2);
  app::Workspace& ws = Session(2.0);
  EXPECT_EQ(AddCoordinateTable(ws, anchors_, {}), 3);
  const std::vector<HostObject> names = Column(*anchors_.no);
  ASSERT_EQ(names.size(), 3u);
  // The row pitch is 1.7 times the text height: at height 2.0 the rows stand 0, 3.4 and 6.8 below
  // the anchor.
  const double drops[] = {0.0, 3.4, 6.8};
  for (int k = 0; k < 3; ++k) {
    // The rows were inserted as 3, 1, 2, so this also proves that the table is sorted and not in
    // insertion order.
    EXPECT_EQ(names[k].TextValue(), "10500" + std::to_string(k + 1));
    EXPECT_NEAR(names[k].Point1().X(), anchors_.no->X() - drops[k], 1e-9) << k;
    EXPECT_EQ(names[k].Tag(), "KoorL");
    EXPECT_EQ(names[k].Justification(), "L");
    EXPECT_DOUBLE_EQ(names[k].TextHeight(), 2.0);
  }
  // Values are written with at most two decimals: 500090.726 becomes 500090.73, while 4497186.86
  // stays as it is.
  EXPECT_EQ(Column(*anchors_.kx)[0].TextValue(), "4497186.86");
  EXPECT_EQ(Column(*anchors_.ky)[0].TextValue(), "500090.73");
}

TEST_F(CoordinateTableTest, ANameWithTwoRowsIsLeftOutOfANamedTableButListedTwiceInTheFullOne) {
  Koor("105001", 100.0, 200.0, 1);
  Koor("105002", 110.0, 200.0, 2);
  Koor("105002", 111.0, 200.0, 2);
  app::Workspace& ws = Session();
  AddCoordinateTable(ws, anchors_, {"105002", "105001"});
  EXPECT_EQ(Names(), (std::vector<std::string>{"105001"}));
  CoordinateTableOptions below;
  below.first_row = 5;
  AddCoordinateTable(ws, anchors_, {}, below);
  // The first table is still in the drawing, so its single 105001 comes before the three rows of
  // the full table.
  EXPECT_EQ(Names(), (std::vector<std::string>{"105001", "105001", "105002", "105002"}));
}

TEST_F(CoordinateTableTest, RowsBelowTheLowestPlaceContinueInTheNextColumns) {
  for (int i = 1; i <= 5; ++i) Koor("10500" + std::to_string(i), 100.0 + i, 200.0, i);
  app::Workspace& ws = Session(1.0);
  CoordinateTableOptions options;
  options.lowest_x = anchors_.no->X() - 3.5;  // rows at 0, 1.7 and 3.4 below fit
  AddCoordinateTable(ws, anchors_, {}, options);
  std::vector<HostObject> names = ObjectsOn(template_layer::kCoordinateTable, host::kTypeText);
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const HostObject& t) { return !t.TextValue().starts_with("1050"); }),
              names.end());
  ASSERT_EQ(names.size(), 5u);
  // At height 1.0 the fourth row would stand 5.1 below the anchor, past the limit of 3.5, so it
  // starts again at the anchor's X.
  EXPECT_NEAR(names[3].Point1().X(), anchors_.no->X(), 1e-9);
  EXPECT_GT(names[3].Point1().Y(), anchors_.ky->Y());  // beside the first set, past its last column
  for (const HostObject& name : names) EXPECT_GE(name.Point1().X(), *options.lowest_x);
}

TEST_F(CoordinateTableTest, ARowWithoutCoordinatesIsLeftOutWithALogLine) {
  Koor("105001", 100.0, 200.0, 1);
  // Inserted directly because Koor always binds both coordinates; here x and y stay null.
  Session().Database().Prepare("INSERT INTO koor (noktano, adano, ADI) VALUES (2, '105_1', '105002')").Run();
  app::Workspace& ws = Session();
  AddCoordinateTable(ws, anchors_, {});
  EXPECT_EQ(Names(), (std::vector<std::string>{"105001"}));
  EXPECT_TRUE(Logged("105002 noktasının koordinatı yok"));
}

TEST_F(CoordinateTableTest, WithoutAnchorsNothingIsWrittenAndTheLogSaysWhy) {
  Koor("105001", 100.0, 200.0, 1);
  app::Workspace& ws = Session();
  EXPECT_EQ(AddCoordinateTable(ws, TitleBlockAnchors{}, {}), 0);
  EXPECT_TRUE(ObjectsOn(template_layer::kCoordinateTable, host::kTypeText).empty());
  EXPECT_TRUE(Logged("$NO"));
}

// Block 105: 105012 ends a survey line, so its label moves and it alone is
// in the survey table; 106004 at the other end belongs to another block.
TEST_F(CoordinateTableTest, SurveyPointsOfTheBlockMoveTheirLabelsAndMakeTheTable) {
  layer_[kPointNameTextLayer] = host_.Layers().AddLayer(kPointNameTextLayer, 2);
  // The points sit exactly on the two ends of the survey line drawn next, and each label stands
  // half a unit off its point in both directions.
  for (const auto& [name, at] : {std::pair{"105012", At(0, 0)}, std::pair{"106004", At(0, 10)}}) {
    HostObject point = host_.MakePointObject(at, name, "", Layer(kPointLayer));
    host_.AddObject(point);
  }
  Line(kSurveyLayer, At(0, 0), At(0, 10));
  Text(kPointNameTextLayer, "12", At(0.5, 0.5));
  Text(kPointNameTextLayer, "4", At(0.5, 10.5));
  Koor("105012", 100.0, 200.0, 12);
  Koor("106004", 100.0, 210.0, 4);
  // This row belongs to the block but has no point on the survey line, so it must be missing from
  // the table.
  Koor("105013", 100.0, 220.0, 13);
  app::Workspace& ws = Session();
  EXPECT_EQ(AddSurveyPointNames(ws, ws.Roles(), "105", anchors_), 1);
  std::vector<std::string> moved;
  for (const HostObject& text : ObjectsOn(kSurveyNameLayer, host::kTypeText)) moved.push_back(text.TextValue());
  EXPECT_EQ(moved, (std::vector<std::string>{"12"}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"105012"}));
}

TEST_F(CoordinateTableTest, WithoutAPointNameLayerTheSurveyTableIsTheFullTable) {
  HostObject point = host_.MakePointObject(At(0, 0), "105012", "", Layer(kPointLayer));
  host_.AddObject(point);
  Line(kSurveyLayer, At(0, 0), At(0, 10));
  Koor("105012", 100.0, 200.0, 12);
  Koor("105013", 100.0, 220.0, 13);
  app::Workspace& ws = Session();
  AddSurveyPointNames(ws, ws.Roles(), "105", anchors_);
  EXPECT_TRUE(ObjectsOn(kSurveyNameLayer, host::kTypeText).empty());
  // 105013 is listed although no survey line reaches it, which tells the full table from the
  // survey table.
  EXPECT_EQ(Names(), (std::vector<std::string>{"105012", "105013"}));
}

}  // namespace
}  // namespace kroki::sketch
