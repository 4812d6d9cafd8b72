#include "sketch/edit_sketch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sketch/sketch_layers.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostObject;
using testing::At;
using testing::Box;

class EditSketchTest : public testing::SketchTest {
 protected:
  // A sheet of block 105 with parcel 23 (its number text in the sheet) and
  // a registered building.
  void DrawSheet() {
    HostObject number = host_.MakeTextObject(At(10, 10), "23", 0, 1, 2.5, 0.0, "M", Layer(kParcelNoLayer));
    number.SetGisKey("in");
    host_.AddObject(number);
    Area("105/23/A", kRegisteredLayer, {Box(0, 0, 5, 5)});
  }
  std::vector<std::string> TextsOn(const std::string& layer) {
    std::vector<std::string> texts;
    for (const HostObject& t : ObjectsOn(layer, host::kTypeText)) texts.push_back(t.TextValue());
    return texts;
  }
};

TEST_F(EditSketchTest, RunsThePassesAndReturnsTheSheetParcels) {
  DrawSheet();
  app::Workspace& ws = Open();
  ws.Database()
      .Prepare("INSERT INTO ParselGeo (ADA, PARSEL, MALIK, NITELIK) VALUES ('105', '23', 'AHMET', 'TARLA')")
      .Run();
  ws.Database().Prepare("INSERT INTO tblListeKomsuAd VALUES ('TARLA', 'Tarla')").Run();
  // The default profile writes owners, land uses and building names.
  const SheetParcelList parcels = EditSketch(ws, "105", 0.0);

  EXPECT_EQ(parcels, SheetParcelList{"\"105/23\""});
  EXPECT_EQ(TextsOn(kOwnerLayer), std::vector<std::string>{"AHMET"});
  // The report name replaces the land use the labels wrote before.
  EXPECT_EQ(TextsOn(kQualityLayer), std::vector<std::string>{"Tarla"});
  EXPECT_EQ(TextsOn(kRegisteredNameLayer), std::vector<std::string>{"A"});
  EXPECT_TRUE(ui_.Errors().empty());
  EXPECT_FALSE(ui_.Busy());
}

TEST_F(EditSketchTest, AnErrorBeforeTheGuardedPassesEndsTheEditingWithItsBox) {
  DrawSheet();
  app::Workspace& ws = Open();
  ws.Database().Exec("DROP TABLE ParselGeo");
  const SheetParcelList parcels = EditSketch(ws, "105", 0.0);

  // The list was collected before the labels failed; nothing after them ran.
  EXPECT_EQ(parcels, SheetParcelList{"\"105/23\""});
  ASSERT_EQ(ui_.Errors().size(), 1u);
  EXPECT_EQ(ui_.Errors()[0].rfind("Parsel Bilgilerini Alma esnasında hata oluştu..", 0), 0u) << ui_.Errors()[0];
  EXPECT_EQ(host_.Layers().IndexOf(kRegisteredNameLayer), -1);
  EXPECT_FALSE(ui_.Busy());
}

}  // namespace
}  // namespace kroki::sketch
