/*
 * Checks how sheet outlines are built from working outlines and how the table parselkume follows
 * the drawing. Most tests draw a small block, open the workspace, add outlines by hand or working
 * copies, and call one function of the module. Results are read back from both the layer and the
 * table, because the drawing is the source and the table is rebuilt from it. The remaining tests
 * cover clearing a block's old outlines and counting the sheets of the whole drawing.
 */
#include "sheets/outlines.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "outline_fixture.h"
#include "sheets/sheet_error.h"
#include "sheets/sheet_names.h"

namespace kroki::sheets {
namespace {

using host::HostObject;

// Reads the same name and key pairs from two places, the drawing and the table, so that one
// expected map can be compared with both. Outlines sharing a name would fall into one entry, so
// the tests that use these helpers give each outline its own.
class SheetOutlinesTest : public OutlineFixture {
 protected:
  // Name -> key of the outlines on "PARSELKUME".
  std::map<std::string, std::string> KeysByName() {
    std::map<std::string, std::string> keys;
    for (const auto& [index, outline] : ObjectsOn(kSheetLayer)) keys[outline.Name()] = outline.GisKey();
    return keys;
  }
  // adi -> giscode of parselkume.
  std::map<std::string, std::string> SheetTable() {
    std::map<std::string, std::string> rows;
    db::Statement query = workspace_->Database().Prepare("SELECT adi, giscode FROM parselkume");
    while (query.Step()) rows[query.Text(0)] = query.Text(1);
    return rows;
  }
};

// The parcels are drawn out of order, and 10 is among them because as text it would sort before 3
// and 7. Compared as integers the order is 3, 7, 10, which gives the keys 101_1, 101_2 and 101_3.
TEST_F(SheetOutlinesTest, KeysHeadsByIntegerParcelOrder) {
  DrawBlock("101", 0, {"3", "10", "7"});
  app::Workspace& ws = OpenAndRead();
  for (const char* parcel : {"101/3", "101/10", "101/7"}) WorkingCopy(parcel);
  DrawSheetOutlines(ws, "101");
  const std::map<std::string, std::string> expected = {{"101/3", "101_1"}, {"101/7", "101_2"}, {"101/10", "101_3"}};
  EXPECT_EQ(KeysByName(), expected);
  EXPECT_EQ(SheetTable(), expected);
}

TEST_F(SheetOutlinesTest, OutlineIsTheUnionOfHeadAndMembers) {
  // Parcels 1 to 5 in a row; the sheets and the area each must cover.
  DrawBlock("7", 0, {"1", "2", "3", "4", "5"});
  app::Workspace& ws = OpenAndRead();
  for (const char* parcel : {"7/1", "7/2", "7/3", "7/4", "7/5"}) WorkingCopy(parcel);
  // A working outline after a merge: parcels 4 and 5 as one ring named 7/4.
  for (const auto& [index, object] : ObjectsOn(kWorkLayer)) {
    // Deleting and replacing during these loops is allowed because ObjectsOn returns a copy of the
    // layer's objects, not a running scan of the host.
    if (object.Name() == "7/5") host_.DeleteObject(index);
  }
  for (const auto& [index, object] : ObjectsOn(kWorkLayer)) {
    if (object.Name() == "7/4") {
      HostObject merged = object;
      // Columns 3 and 4 as one ring of 200 square metres. The union for head 7/4 has to accept
      // that its member 7/5 brings no outline.
      merged.SetPolyline(Square(0, 3, 1, 2));
      host_.ReplaceObject(index, merged);
    }
  }
  JoinSheet("7/1", {"7/2", "7/3"});
  JoinSheet("7/4", {"7/5"});  // 7/5 has no working outline of its own any more
  DrawSheetOutlines(ws, "7");

  struct Case {
    std::string name;
    double area;  // square metres
  };
  const Case cases[] = {{"7/1", 300.0}, {"7/4", 200.0}};
  const auto outlines = ObjectsOn(kSheetLayer);
  ASSERT_EQ(outlines.size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool found = false;
    for (const auto& [index, outline] : outlines) {
      if (outline.Name() != c.name) continue;
      found = true;
      EXPECT_NEAR(outline.Area(), c.area, 1e-6);
      // One outer ring means that the shared edges of neighbouring parcels are gone and the sheet
      // is not a collection of touching squares.
      EXPECT_EQ(outline.ComplexPolygon().OuterRings().size(), 1u);
      EXPECT_DOUBLE_EQ(outline.LineWidth(), 5.0);
      EXPECT_EQ(outline.Colour(), 3);  // block colour 7 when drawn, 3 once listed
    }
    EXPECT_TRUE(found);
  }
  db::Statement rows = ws.Database().Prepare("SELECT alan, bboxalan FROM parselkume WHERE adi = '7/1'");
  ASSERT_TRUE(rows.Step());
  EXPECT_NEAR(rows.Double(0), 300.0, 1e-6);
  EXPECT_NEAR(rows.Double(1), 300.0, 1e-6);
}

TEST_F(SheetOutlinesTest, CreatesTheSheetLayerWithItsProperties) {
  DrawBlock("101", 0, {"1"});
  app::Workspace& ws = OpenAndRead();
  WorkingCopy("101/1");
  // The properties are set when the layer is created, so the test first makes sure that the layer
  // is not there yet.
  ASSERT_LT(host_.Layers().IndexOf(kSheetLayer), 0);
  DrawSheetOutlines(ws, "101");
  const int index = host_.Layers().IndexOf(kSheetLayer);
  ASSERT_GE(index, 1);
  const std::string properties = host_.Layers().LayerAt(index).PropertiesXml();
  for (const char* expected :
       {"<LayerLineConstW>5</LayerLineConstW>", "<LayerLineFix>1</LayerLineFix>", "<LayerColor>1</LayerColor>"}) {
    EXPECT_NE(properties.find(expected), std::string::npos) << expected << " in " << properties;
  }
  // The layer is made with colour 10; the host keeps the layer's colour and
  // its LayerColor property as one value, so the property's 1 wins.
  EXPECT_EQ(host_.Layers().LayerAt(index).Colour(), 1);

  // An existing layer keeps its properties.
  host_.Layers().LayerAt(index).SetPropertiesXml("<LayerProperties><LayerColor>6</LayerColor></LayerProperties>");
  // Draws the same block once more, now with the layer present; the properties set just above must
  // come through unchanged.
  DrawSheetOutlines(ws, "101");
  EXPECT_EQ(host_.Layers().LayerAt(index).PropertiesXml(),
            "<LayerProperties><LayerColor>6</LayerColor></LayerProperties>");
}

TEST_F(SheetOutlinesTest, NonIntegerBlockErrorReachesTheCallerAfterTheTableIsRebuilt) {
  DrawBlock("12A", 0, {"1"});
  app::Workspace& ws = OpenAndRead();
  WorkingCopy("12A/1");
  // Drawn after the project was read and never entered in the table by the test. Its row can only
  // come from a rebuild that ran before the exception left DrawSheetOutlines.
  SheetOutline("5/1", "5_1", Square(5, 0));
  EXPECT_THROW(DrawSheetOutlines(ws, "12A"), SheetError);
  EXPECT_EQ(SheetTable(), (std::map<std::string, std::string>{{"5/1", "5_1"}}));
}

TEST_F(SheetOutlinesTest, MapSheetsTouchingTheOutlineBoxGoIntoPafta) {
  DrawBlock("9", 0, {"1"});
  app::Workspace& ws = OpenAndRead();
  const int index_layer = host_.Layers().AddLayer("PINDEX_1000", 4);
  // The two map sheets meet at column 2. The outline of 9/2 runs from column 1.5 to 2.5 and
  // touches both, giving "A, B"; 9/4 at row 10 lies beyond their last row, 3, and gets an empty
  // text.
  Area("A", index_layer, Square(-1, -2, 4, 4));  // columns -2 to 2
  Area("B", index_layer, Square(-1, 2, 4, 4));   // columns 2 to 6
  struct Case {
    std::string name;
    host::HostPolyline outline;
    std::string pafta;
  };
  const Case cases[] = {
      {"9/1", Square(0, 0), "A"},
      {"9/2", Square(0, 1.5), "A, B"},
      {"9/3", Square(0, 4), "B"},
      {"9/4", Square(10, 10), ""},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    SheetOutline(cases[i].name, SheetKey("9", static_cast<long long>(i + 1)), cases[i].outline);
  RebuildSheetTable(ws);
  db::Statement query = ws.Database().Prepare("SELECT pafta FROM parselkume WHERE adi = ?1");
  for (const Case& c : cases) {
    query.BindAll(c.name);
    ASSERT_TRUE(query.Step()) << c.name;
    EXPECT_EQ(query.Text(0), c.pafta) << c.name;
  }
  // The rebuild reads the index layer and must leave it switched on.
  EXPECT_TRUE(host_.Layers().LayerAt(index_layer).IsOn());
}

TEST_F(SheetOutlinesTest, WithoutMapIndexLayersPaftaIsEmpty) {
  // Our host reads an empty layer set as every layer; the index scan must
  // find nothing here, not the parcels and texts under the outline.
  DrawBlock("9", 0, {"1", "2"});
  app::Workspace& ws = OpenAndRead();
  SheetOutline("9/1", "9_1", Square(0, 0, 1, 2));
  RebuildSheetTable(ws);
  EXPECT_EQ(ws.Database().QueryValue("SELECT pafta FROM parselkume"), db::Value(std::string()));
}

TEST_F(SheetOutlinesTest, PaftaIsCutTo250CharactersWithoutSplittingOne) {
  DrawBlock("9", 0, {"1"});
  app::Workspace& ws = OpenAndRead();
  const int index_layer = host_.Layers().AddLayer("PINDEX", 4);
  // 30 names of 9 characters, two bytes each for "Ş" and "İ": 298 characters.
  for (int i = 0; i < 30; ++i) Area("ŞİPAFTA" + std::to_string(10 + i), index_layer, Square(0, 0));
  SheetOutline("9/1", "9_1", Square(0, 0));
  RebuildSheetTable(ws);
  const std::string pafta = std::get<std::string>(ws.Database().QueryValue("SELECT pafta FROM parselkume"));
  std::size_t characters = 0;
  // Counts characters, not bytes: in UTF-8 each byte after the first of a character has the form
  // 10xxxxxx and is skipped. "Ş" is stored in two bytes and adds 1.
  for (const char c : pafta) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  EXPECT_EQ(characters, 250u);
  // 22 whole names and their separators are 240 characters; after ", "
  // the 23rd (ŞİPAFTA32) keeps its first 8 characters.
  EXPECT_TRUE(pafta.ends_with("ŞİPAFTA31, ŞİPAFTA3")) << pafta;
}

TEST_F(SheetOutlinesTest, OutlinesWithoutAKeyAreLoggedAndLeftOut) {
  DrawBlock("9", 0, {"1"});
  app::Workspace& ws = OpenAndRead();
  SheetOutline("el çizimi", "", Square(3, 0));
  // The key "92" lacks the underscore between block and number, so it is turned down like the
  // empty key above it. The log line ends with the key as found, which is why the first one ends
  // in dots.
  SheetOutline("9/2", "92", Square(4, 0));
  SheetOutline("9/1", "9_1", Square(0, 0));
  const std::size_t before = ui_.LogLines().size();
  RebuildSheetTable(ws);
  EXPECT_EQ(LogSince(before),
            (std::vector<std::string>{"el çizimi Küme gis kodu hatalı...", "9/2 Küme gis kodu hatalı...92"}));
  EXPECT_EQ(SheetTable(), (std::map<std::string, std::string>{{"9/1", "9_1"}}));
  // The recolouring covers the layer as a whole, including the two outlines that did not get a
  // row.
  for (const auto& [index, outline] : ObjectsOn(kSheetLayer)) EXPECT_EQ(outline.Colour(), 3) << outline.Name();
}

TEST_F(SheetOutlinesTest, ClearingABlockLeavesBlocksWithTheSamePrefix) {
  DrawBlock("12", 0, {"1", "2"});
  app::Workspace& ws = OpenAndRead();
  WorkingCopy("12/1");
  SheetOutline("12/2", "12_1", Square(0, 1));
  // Its name has no slash, so clearing must match the bare block name as well as names that begin
  // with "12/". A plain prefix test on "12" would also take 120/1.
  SheetOutline("12", "12_2", Square(0, 0));  // a whole block drawn as one sheet
  SheetOutline("120/1", "120_1", Square(2, 0));
  SheetOutline("1/5", "1_1", Square(3, 0));
  // WorkingCopy has created this layer above; without that call the index would not belong to a
  // layer.
  const int work_layer = host_.Layers().IndexOf(kWorkLayer);
  Area("120/4", work_layer, Square(2, 0));
  Area("1/5", work_layer, Square(3, 0));
  const std::size_t before = ui_.LogLines().size();
  ClearOldDivisions(ws, "12");
  EXPECT_EQ(LogSince(before), std::vector<std::string>{"Eski bölmeler temizlendi.."});
  std::vector<std::string> left;
  for (const char* layer : {kSheetLayer, kWorkLayer}) {
    for (const auto& [index, object] : ObjectsOn(layer)) left.push_back(std::string(layer) + ":" + object.Name());
  }
  EXPECT_EQ(left, (std::vector<std::string>{"PARSELKUME:120/1", "PARSELKUME:1/5", "PARSELYDK:120/4", "PARSELYDK:1/5"}));
  EXPECT_TRUE(ui_.Errors().empty());
}

TEST_F(SheetOutlinesTest, ClearingWithoutADrawingShowsTheErrorBox) {
  app::Workspace& ws = OpenAndRead();
  // With no drawing open the clearing fails. The function reports that in an error box and returns
  // normally, so the call below needs no exception check.
  host_.RunCommand("CLOSE ACTIVEPROJECT");
  ClearOldDivisions(ws, "12");
  ASSERT_EQ(ui_.Errors().size(), 1u);
  EXPECT_TRUE(ui_.Errors()[0].starts_with("Bölme Temizleme esnasında hata oluştu..")) << ui_.Errors()[0];
  // The box must be longer than its fixed opening, which shows that the cause of the failure
  // follows it.
  EXPECT_GT(ui_.Errors()[0].size(), std::string("Bölme Temizleme esnasında hata oluştu..").size());
}

TEST_F(SheetOutlinesTest, CountsTheOutlinesOfEveryBlock) {
  app::Workspace& ws = OpenAndRead();
  EXPECT_EQ(CountSheets(ws), 0);  // no "PARSELKUME" layer yet
  SheetOutline("1/1", "1_1", Square(0, 0));
  SheetOutline("2/1", "2_1", Square(1, 0));
  const int sheet_layer = host_.Layers().IndexOf(kSheetLayer);
  // A text on the sheet layer is not an outline, so the count stays at 2 for the two polylines,
  // one in each block.
  host_.AddObject(host_.MakeTextObject(Centre(0, 0), "not", 0, 1, 1.0, 0.0, "M", sheet_layer));
  EXPECT_EQ(CountSheets(ws), 2);
}

}  // namespace
}  // namespace kroki::sheets
