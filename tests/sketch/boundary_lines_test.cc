/*
 * Checks how outlines are broken into single edge lines on a layer of their own for each kind of
 * boundary. The tests draw areas, open the workspace, call BuildBoundaryLines with a kind and look
 * at the lines on the target layer. An edge common to two areas must give one line, and lines
 * carry the block in their tag and the name of an area in GisKey.
 */
#include "sketch/boundary_lines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "sketch/sketch_layers.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostObject;
using testing::Ring;

// The shared edge is the one that closes the second ring, so the order of its points decides
// whether it runs with or against (0 10)-(10 10) of the first parcel.
struct SharedEdgeCase {
  const char* label;
  const char* second;  // the second parcel, sharing the edge (0 10)-(10 10)
};

using BoundaryLinesTest = testing::SketchTest;

void PrintTo(const SharedEdgeCase& c, std::ostream* out) { *out << c.label; }

class SharedEdgeTest : public testing::SketchTest, public ::testing::WithParamInterface<SharedEdgeCase> {};

TEST_P(SharedEdgeTest, AnEdgeSharedByTwoParcelsGivesOneLine) {
  Area("105/1", kParcelLayer, {Ring("0 0, 0 10, 10 10, 10 0")});
  Area("105/2", kParcelLayer, {Ring(GetParam().second)});
  app::Workspace& ws = Open();
  BuildBoundaryLines(ws, kParcelLines);
  const std::vector<HostObject> lines = ObjectsOn(kParcelLinesLayer);
  EXPECT_EQ(lines.size(), 7u);  // 4 + 4 edges, one shared
  for (const HostObject& line : lines) {
    EXPECT_EQ(line.Tag(), "105");
    EXPECT_EQ(line.LineWidth(), 1.0);
    // Which of the two parcels the shared line is filed under is left open.
    EXPECT_TRUE(line.GisKey() == "105/1" || line.GisKey() == "105/2") << line.GisKey();
  }
  const int layer = host_.Layers().IndexOf(kParcelLinesLayer);
  EXPECT_EQ(host_.Layers().LayerAt(layer).Colour(), 0);
  // Parcel lines join the set of sketch layers; block lines, checked further down, do not.
  EXPECT_TRUE(ws.Roles().SketchLayerSet.Contains(layer));
}

INSTANTIATE_TEST_SUITE_P(Directions, SharedEdgeTest,
                         ::testing::Values(SharedEdgeCase{"opposite_direction", "0 10, 0 20, 10 20, 10 10"},
                                           SharedEdgeCase{"same_direction", "10 10, 10 20, 0 20, 0 10"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(BoundaryLinesTest, BlockLinesUseOnlyTheOuterRingAndTheBlockName) {
  Area("105", kBlockLayer, {Ring("0 0, 0 30, 30 30, 30 0")}, {Ring("10 10, 20 10, 20 20, 10 20")});
  Area("106", kParcelLayer, {Ring("50 0, 50 30, 80 30, 80 0")});
  app::Workspace& ws = Open();
  BuildBoundaryLines(ws, kBlockLines);
  const std::vector<HostObject> lines = ObjectsOn(kBlockLinesLayer);
  // The hole would add four lines of 10 and area 106, on the parcel layer, four more of 30.
  ASSERT_EQ(lines.size(), 4u);
  for (const HostObject& line : lines) {
    EXPECT_EQ(line.Tag(), "105");
    EXPECT_EQ(line.GisKey(), "105");
    EXPECT_DOUBLE_EQ(line.Length(), 30.0);
  }
  EXPECT_FALSE(ws.Roles().SketchLayerSet.Contains(host_.Layers().IndexOf(kBlockLinesLayer)));
}

TEST_F(BoundaryLinesTest, BuildingLinesTakeEveryBuildingLayerAndOtherKindsDoNothing) {
  Area("105/1/A", kRegisteredLayer, {Ring("0 0, 0 5, 5 5, 5 0")});
  Area("105/1/B", kUnregisteredLayer, {Ring("0 5, 0 10, 5 10, 5 5")});
  app::Workspace& ws = Open();
  // Has to run before the real kind, as the layer must still be missing after it; IndexOf answers
  // -1 for a layer that does not exist.
  BuildBoundaryLines(ws, "YOL");
  EXPECT_EQ(host_.Layers().IndexOf(kBuildingLinesLayer), -1);
  BuildBoundaryLines(ws, kBuildingLines);
  // 4 + 4 edges less the shared (0 5)-(5 5): a duplicate is dropped even when its two areas lie on
  // different layers.
  EXPECT_EQ(ObjectsOn(kBuildingLinesLayer).size(), 7u);
}

}  // namespace
}  // namespace kroki::sketch
