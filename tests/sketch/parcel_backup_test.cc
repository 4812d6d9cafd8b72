/*
 * Checks that BackupSheetParcels rebuilds the work layer from the parcels around one sheet
 * outline. The drawing holds a parcel with a courtyard, one reaching past the sheet and one far
 * off, so a single call shows copying, cutting and leaving out.
 */
#include "sketch/parcel_backup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheets/sheet_layers.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostObject;
using testing::Box;

using ParcelBackupTest = testing::SketchTest;

TEST_F(ParcelBackupTest, RebuildsTheLayerWithTheParcelsCutToTheGrownSheetHolesKept) {
  Area("105/1", kParcelLayer, {Box(0, 0, 20, 20)}, {Box(5, 5, 5, 5)});  // a courtyard
  Area("105/2", kParcelLayer, {Box(0, 20, 20, 50)});                    // reaches far east
  Area("105/9", kParcelLayer, {Box(0, 200, 20, 20)});                   // far away
  // The work layer already exists with colour 5 and one object. Colour 3 and exactly two copies
  // afterwards show that its old colour and content are gone.
  const int old = host_.Layers().AddLayer(sheets::kWorkLayer, 5);
  host_.AddObject(host_.MakePolylineObject("eski", 1, old, 0, 0.0, Box(0, 0, 1, 1)));
  const int sheets_layer = host_.Layers().AddLayer(sheets::kSheetLayer, 3);
  HostObject outline = host_.MakePolylineObject("105/1", 1, sheets_layer, 0, 5.0, Box(0, 0, 20, 20));
  outline.SetGisKey("105_1");
  app::Workspace& ws = Open();
  // Grows the sheet's edge from 20 to 30 in Y, so 105/2, which runs from 20 to 70, keeps a strip
  // 10 long and 20 wide.
  SetProfile("Tampon", std::int64_t{10});
  BackupSheetParcels(ws, outline);

  EXPECT_TRUE(ui_.Errors().empty()) << ui_.Errors().front();
  const int layer = host_.Layers().IndexOf(sheets::kWorkLayer);
  EXPECT_EQ(host_.Layers().LayerAt(layer).Colour(), 3);
  EXPECT_EQ(host_.CurrentLayer(), layer);
  const std::vector<HostObject> copies = ObjectsOn(sheets::kWorkLayer);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].Name(), "105/1");
  EXPECT_EQ(copies[0].ComplexPolygon().Holes().size(), 1u);
  EXPECT_NEAR(copies[0].Area(), 400.0 - 25.0, 1e-6);
  EXPECT_EQ(copies[1].Name(), "105/2");
  // Cut 10 m east of the sheet (round corners do not touch this side).
  EXPECT_NEAR(copies[1].Area(), 20.0 * 10.0, 0.5);
}

}  // namespace
}  // namespace kroki::sketch
