#include "sketch/block_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sketch/sketch_names.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostObject;
using testing::At;
using testing::Box;

struct BlockNumberCase {
  const char* name;
  double parcel_size;       // the parcel: a square of this side at (0, 0)
  const char* block_class;  // GisKey of the block number
  bool building;            // a building fills the parcel's lower half
  bool moves;               // the block number is expected to move
  bool logged;              // the log says no free place was found
};

class BlockNumberTest : public testing::SketchTest, public ::testing::WithParamInterface<BlockNumberCase> {
 protected:
  // The block number's text, wherever it stands now.
  std::optional<HostObject> BlockNumber() {
    for (const HostObject& text : ObjectsOn(kBlockNoLayer, host::kTypeText)) {
      if (text.Tag() == tag::kBlockNumber) return text;
    }
    return std::nullopt;
  }
};

// A sheet of one parcel: its number, owner and land use stand at the
// centroid, where the block number is written too.
TEST_P(BlockNumberTest, MovesOffTheTextsItCoversWithinItsParcel) {
  const BlockNumberCase& c = GetParam();
  const double half = c.parcel_size / 2.0;
  Area("105/8", kParcelLayer, {Box(0, 0, c.parcel_size, c.parcel_size)});
  if (c.building) Area("105/8/A", kRegisteredLayer, {Box(0.5, 0.5, half - 1.0, c.parcel_size - 1.0)});
  host_.AddObject(host_.MakeTextObject(At(half, half), "8", 0, 1, 2.5, 0.0, "M", Layer(kParcelNoLayer)));
  host_.AddObject(host_.MakeTextObject(At(half - 2.5, half), "AHMET YILMAZ", 0, 1, 1.2, 0.0, "M", Layer(kOwnerLayer)));
  HostObject number = host_.MakeTextObject(At(half, half), "105", 0, 1, 4.5, 0.0, "M", Layer(kBlockNoLayer));
  number.SetTag(tag::kBlockNumber);
  number.SetGisKey(c.block_class);
  number.SetColour(1);
  host_.AddObject(number);
  app::Workspace& ws = Open();

  FreeBlockNumber(ws);

  const std::optional<HostObject> moved = BlockNumber();
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->TextValue(), "105");
  EXPECT_EQ(moved->Colour(), 1);
  EXPECT_EQ(moved->GisKey(), c.block_class);
  EXPECT_EQ(!moved->Point1().SameAs(At(half, half)), c.moves);
  bool logged = false;
  for (const std::string& line : ui_.LogLines()) logged = logged || line.find("block number 105") != std::string::npos;
  EXPECT_EQ(logged, c.logged);
  if (!c.moves) return;
  const host::HostWorldType window = moved->Extent();
  for (const char* layer : {kParcelNoLayer, kOwnerLayer}) {
    for (const HostObject& text : ObjectsOn(layer, host::kTypeText)) {
      EXPECT_FALSE(text.Extent().Intersects(window)) << text.TextValue();
    }
  }
  const host::HostPolyline parcel = Box(0, 0, c.parcel_size, c.parcel_size);
  for (const host::HostCoord& corner : {window.LowerCorner(), window.UpperCorner()}) {
    EXPECT_TRUE(parcel.ContainsPoint(corner));
  }
  if (c.building) {
    EXPECT_GT(window.LowerCorner().X(), At(half, 0).X() - 0.5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, BlockNumberTest,
    ::testing::Values(BlockNumberCase{"one_parcel_sheet", 40.0, cls::kIn, false, true, false},
                      BlockNumberCase{"beside_a_building", 40.0, cls::kIn, true, true, false},
                      BlockNumberCase{"parcel_too_small_for_it", 6.0, cls::kIn, false, false, true},
                      BlockNumberCase{"neighbouring_blocks_number_stays", 40.0, cls::kNeighbourBlock, false, false,
                                      false}),
    [](const ::testing::TestParamInfo<BlockNumberCase>& info) { return std::string(info.param.name); });

// Where it covers nothing it stays where the sheet put it.
TEST_F(BlockNumberTest, StaysWhereItIsFree) {
  Area("105/8", kParcelLayer, {Box(0, 0, 40, 40)});
  host_.AddObject(host_.MakeTextObject(At(5, 5), "8", 0, 1, 2.5, 0.0, "M", Layer(kParcelNoLayer)));
  HostObject number = host_.MakeTextObject(At(20, 20), "105", 0, 1, 4.5, 0.0, "M", Layer(kBlockNoLayer));
  number.SetTag(tag::kBlockNumber);
  host_.AddObject(number);
  app::Workspace& ws = Open();
  FreeBlockNumber(ws);
  ASSERT_TRUE(BlockNumber().has_value());
  EXPECT_TRUE(BlockNumber()->Point1().SameAs(At(20, 20)));
}

}  // namespace
}  // namespace kroki::sketch
