/*
 * Runs the stray-line clean-up, the neighbour-parcel pass and the neighbour-block pass on small
 * drawings, then checks which objects survive and which number texts appear. The layers and shapes
 * are drawn before Open, because roles are resolved against the drawing as it stands at that
 * moment. Rows and profile values that go through the workspace can only be set after it. Objects
 * are followed by the index they got when added, so a deletion shows up as a read that throws,
 * while new texts are found by scanning their layer.
 */
#include "sketch/sketch_cleanup.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "db/roles.h"
#include "sheets/sheet_layers.h"
#include "sketch/sketch_layers.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostObject;
using testing::At;
using testing::Box;

class CleanupTest : public testing::SketchTest {
 protected:
  // "HATLAR" as a sketch layer, as a profile may mark it.
  void AddBlockLinesLayer() {
    // SetUp does not make this layer, so it is added here and its index recorded for Layer(). Call
    // this before Open, or the workspace will not see the layer and its role.
    layer_[kBlockLinesLayer] = host_.Layers().AddLayer(kBlockLinesLayer, 6);
    db::Database database(db_path_, "");
    db::EditRoleRow(database, 1, kBlockLinesLayer, {{"KROKI_LAYER", true}}, 0.0);
  }
  // Draws a line with both marks that decide its fate: the tag and the class, which is stored as
  // the GIS key. They are set before AddObject, so the drawing receives the finished line.
  int ClassedLine(const std::string& layer, const HostCoord& a, const HostCoord& b, const std::string& tag,
                  const std::string& cls) {
    HostObject line = host_.MakeLineObject(a, b, Layer(layer), 0, 0.0);
    line.SetTag(tag);
    line.SetGisKey(cls);
    return host_.AddObject(line);
  }
  // Relies on ReadObject throwing for an index whose object was deleted. Any std::exception counts
  // as gone, whatever its message.
  bool Exists(int index) {
    try {
      host_.ReadObject(index);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
};

// ---- Line clean-up -------------------------------------------------------------

struct CleanupLineCase {
  const char* label;
  const char* layer;
  // A block number, "trm" for a hatch tick, or empty for a line without a tag.
  const char* tag;
  // "in", "out" or empty, where empty means the sheet has given the line no class.
  const char* cls;
  bool deleted;
};

// GoogleTest finds this overload through the namespace of the argument and prints the label when a
// case fails, instead of the bytes of the struct.
void PrintTo(const CleanupLineCase& c, std::ostream* out) { *out << c.label; }

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the one from the fixture.
class StrayLineTest : public CleanupTest, public ::testing::WithParamInterface<CleanupLineCase> {};

TEST_P(StrayLineTest, DeletesOnlyTheLinesTheSheetDoesNotOwn) {
  const CleanupLineCase& c = GetParam();
  // Made for every case, also those that draw elsewhere, so that the cases differ only in the line
  // itself.
  AddBlockLinesLayer();
  const int line = ClassedLine(c.layer, At(0, 0), At(0, 10), c.tag, c.cls);
  app::Workspace& ws = Open();
  DeleteStrayLines(ws, "105");
  // Existence is negated to match the flag: a line that can still be read gives false, which has
  // to equal deleted == false.
  EXPECT_EQ(!Exists(line), c.deleted);
}

// The fixture's parcel, outer, detail-text and point layers.
constexpr const char* kParcel = "PARSEL";
// These names are repeated because the fixture's constants are protected members, which a table at
// namespace scope cannot reach. They must match the fixture's strings, or Layer() throws on the
// unknown key.
constexpr const char* kOuter = "YOL";
constexpr const char* kDetail = "DETAY";
// SetUp gives this layer no KROKI_LAYER flag, which is what puts it outside the sketch layers.
constexpr const char* kPoints = "NOKTA";

// The layer decides which mark protects a line. On the parcel layer a class is enough, and so is
// the tag "105" or "trm". On the outer layer the class "out" does not help, but either tag does.
// On the block lines the tag "106" with class "in" goes, while "trm" stays. The labels become part
// of the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, StrayLineTest,
                         ::testing::Values(
                             // A line on a plain sketch layer without a class of the sheet.
                             CleanupLineCase{"unclassed_line_goes", kParcel, "", "", true},
                             CleanupLineCase{"unclassed_line_of_the_block_stays", kParcel, "105", "", false},
                             CleanupLineCase{"unclassed_hatch_tick_stays", kParcel, "trm", "", false},
                             CleanupLineCase{"line_inside_the_sheet_stays", kParcel, "", "in", false},
                             CleanupLineCase{"line_outside_the_sheet_stays", kParcel, "", "out", false},
                             // A line on an outer layer.
                             CleanupLineCase{"outer_line_goes", kOuter, "", "out", true},
                             CleanupLineCase{"outer_line_of_the_block_stays", kOuter, "105", "out", false},
                             CleanupLineCase{"outer_hatch_tick_stays", kOuter, "trm", "in", false},
                             // A line on a detail-text layer always stays.
                             CleanupLineCase{"detail_line_stays", kDetail, "", "", false},
                             // A line of the sheet on the block lines.
                             CleanupLineCase{"sheet_line_on_block_lines_goes", kBlockLinesLayer, "106", "in", true},
                             CleanupLineCase{"hatch_tick_on_block_lines_stays", kBlockLinesLayer, "trm", "in", false},
                             // Not a sketch layer: not looked at.
                             CleanupLineCase{"line_off_the_sketch_layers_stays", kPoints, "", "", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Neighbour parcels ------------------------------------------------------------

struct NeighbourParcelCase {
  const char* label;
  bool old_numbers;  // KOMSUESKIPARSEL
};

void PrintTo(const NeighbourParcelCase& c, std::ostream* out) { *out << c.label; }

class NeighbourParcelTest : public CleanupTest, public ::testing::WithParamInterface<NeighbourParcelCase> {};

// Puts one object of each kind inside parcel 105/8 and checks which kinds the pass removes, then
// checks the number it writes in the cleared space.
TEST_P(NeighbourParcelTest, ClearsTheParcelAndWritesItsNumber) {
  const NeighbourParcelCase& c = GetParam();
  // The work and frontage layers are not among those SetUp makes.
  layer_[sheets::kWorkLayer] = host_.Layers().AddLayer(sheets::kWorkLayer, 3);
  layer_[kFrontageLayer] = host_.Layers().AddLayer(kFrontageLayer, 10);
  // The square covers 0 to 20 on both axes, so its middle is at (10, 10), where the new number is
  // expected later.
  Area("105/8", sheets::kWorkLayer, {Box(0, 0, 20, 20)});
  const int stray_point = Point("105012", At(5, 5));
  HostObject sheet_point = host_.MakePointObject(At(6, 6), "105013", "", Layer(kPointLayer));
  // The class "in" is the only difference in kind from the stray point above, so it alone explains
  // why this point stays.
  sheet_point.SetGisKey("in");
  const int kept_point = host_.AddObject(sheet_point);
  HostObject label = host_.MakePointObject(At(7, 7), "14", "", Layer(kPointLayer));
  // This point has no class; the tag "nadi" is what keeps it.
  label.SetTag("nadi");
  const int name_point = host_.AddObject(label);
  // Lies inside the parcel like the text below, but survives because of its layer.
  const int frontage = Text(kFrontageLayer, "12.50", At(8, 8));
  // Has the same value and place as the number the pass will write, but on another layer, so the
  // check of the number layer cannot mistake one for the other.
  const int old_text = Text(kDetailLayer, "8", At(10, 10));
  const int inner_line = Line(kParcelLayer, At(2, 2), At(2, 15));
  const int tick = Line(kParcelLayer, At(3, 2), At(3, 15), "trm");
  // Within 0.2 of the border: outside the shrunk outline.
  const int border_point = Point("105015", At(0.1, 10));
  app::Workspace& ws = Open();
  // The old number comes from this row, which is matched by block and parcel: "105/8" is block
  // 105, parcel 8.
  ws.Database().Prepare("INSERT INTO ParselGeo (ADA, PARSEL, EPARSELNO) VALUES ('105', '8', '(3)')").Run();
  SetProfile("KOMSUESKIPARSEL", std::int64_t{c.old_numbers});
  ClearNeighbourParcels(ws, "105", 0.0);

  EXPECT_FALSE(Exists(stray_point));
  EXPECT_TRUE(Exists(kept_point));
  EXPECT_TRUE(Exists(name_point));
  EXPECT_TRUE(Exists(frontage));
  EXPECT_FALSE(Exists(old_text));
  EXPECT_FALSE(Exists(inner_line));
  EXPECT_TRUE(Exists(tick));
  EXPECT_TRUE(Exists(border_point));

  const std::vector<HostObject> numbers = ObjectsOn(kParcelNoLayer, host::kTypeText);
  // An ASSERT, because the lines below index the first element and must not run on an empty list.
  ASSERT_EQ(numbers.size(), 1u);
  // Only the part of "105/8" after the slash is written.
  EXPECT_EQ(numbers[0].TextValue(), "8");
  EXPECT_EQ(numbers[0].GisKey(), "komsu");
  EXPECT_EQ(numbers[0].Colour(), 0);
  // The height that SetUp gave the PARSELNO role.
  EXPECT_DOUBLE_EQ(numbers[0].TextHeight(), 2.5);
  EXPECT_NEAR(numbers[0].Point1().X(), testing::kX + 10, 1e-3);
  EXPECT_NEAR(numbers[0].Point1().Y(), testing::kY + 10, 1e-3);

  const std::vector<HostObject> old_numbers = ObjectsOn(kOldParcelNoLayer, host::kTypeText);
  // With the switch off the layer has to stay empty, although the row does hold an old number.
  ASSERT_EQ(old_numbers.size(), c.old_numbers ? 1u : 0u);
  if (c.old_numbers) {
    EXPECT_EQ(old_numbers[0].TextValue(), "(3)");
    EXPECT_EQ(old_numbers[0].GisKey(), "komsu");
    EXPECT_EQ(old_numbers[0].Colour(), 1);
    EXPECT_EQ(old_numbers[0].TextFlag(), 0);
    // The old number stands 3.0 lower along X and level in Y: with the number at kX + 10 it is at
    // kX + 7. It is compared with the number's real position, hence the tighter tolerance.
    EXPECT_NEAR(old_numbers[0].Point1().X(), numbers[0].Point1().X() - 3.0, 1e-9);
    EXPECT_NEAR(old_numbers[0].Point1().Y(), numbers[0].Point1().Y(), 1e-9);
  }
  EXPECT_TRUE(ui_.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(OldNumbers, NeighbourParcelTest,
                         ::testing::Values(NeighbourParcelCase{"with_komsueskiparsel", true},
                                           NeighbourParcelCase{"without_komsueskiparsel", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Shrinking by 0.2 on each side would leave 0.3 - 0.4 = -0.1, so no outline remains. The pass must
// log this, go on with the unshrunk outline and still write the number, without an error box.
TEST_F(CleanupTest, NeighbourParcelTooSmallToShrinkIsLoggedAndUsedAsItIs) {
  layer_[sheets::kWorkLayer] = host_.Layers().AddLayer(sheets::kWorkLayer, 3);
  Area("105/9", sheets::kWorkLayer, {Box(0, 0, 0.3, 0.3)});
  app::Workspace& ws = Open();
  ClearNeighbourParcels(ws, "105", 0.0);
  EXPECT_TRUE(Logged("105/9 buffer hata"));
  const std::vector<HostObject> numbers = ObjectsOn(kParcelNoLayer, host::kTypeText);
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0].TextValue(), "9");
  EXPECT_TRUE(ui_.Errors().empty());
}

// ---- Neighbour blocks ----------------------------------------------------------------

TEST_F(CleanupTest, NeighbourBlockIsClearedAndNumbered) {
  // Only the layer is made here; unlike in AddBlockLinesLayer, it gets no role row.
  layer_[kBlockLinesLayer] = host_.Layers().AddLayer(kBlockLinesLayer, 6);
  HostObject block = host_.MakePolylineObject("106", 1, Layer(kBlockLayer), 0, 0, Box(0, 0, 20, 20));
  // This key marks the area as a neighbour block. Block 107 below has no such key, which is why
  // its point stays and it gets no number.
  block.SetGisKey("KOMSUADA");
  host_.AddObject(block);
  Area("107", kBlockLayer, {Box(0, 40, 20, 20)});  // not a neighbour block: left alone
  const int stray_point = Point("106001", At(5, 5));
  HostObject own = host_.MakePointObject(At(6, 6), "105001", "", Layer(kPointLayer));
  own.SetGisKey("in");
  const int sheet_point = host_.AddObject(own);
  // Starts inside the block at X 10 and ends outside at X 30, so a line need not lie wholly inside
  // to be removed.
  const int crossing_line = Line(kParcelLayer, At(10, 10), At(10, 30));
  // Lies wholly inside and still stays, because of its layer.
  const int block_line = Line(kBlockLinesLayer, At(2, 2), At(2, 15));
  const int text = Text(kDetailLayer, "106", At(10, 10));
  const int other_block_point = Point("107001", At(5, 45));
  app::Workspace& ws = Open();
  // Takes no block number: the pass finds its blocks by their key.
  ClearNeighbourBlocks(ws, 0.0);

  EXPECT_FALSE(Exists(stray_point));
  EXPECT_TRUE(Exists(sheet_point));
  EXPECT_FALSE(Exists(crossing_line));
  EXPECT_TRUE(Exists(block_line));
  EXPECT_TRUE(Exists(text));  // texts are not cleared here
  EXPECT_TRUE(Exists(other_block_point));
  const std::vector<HostObject> numbers = ObjectsOn(kBlockNoLayer, host::kTypeText);
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0].TextValue(), "106");
  EXPECT_EQ(numbers[0].GisKey(), "KOMSUADA");
  // The height of the ADANO role from SetUp, not the 2.5 of the parcel numbers.
  EXPECT_DOUBLE_EQ(numbers[0].TextHeight(), 4.5);
  EXPECT_NEAR(numbers[0].Point1().X(), testing::kX + 10, 1e-3);
  EXPECT_NEAR(numbers[0].Point1().Y(), testing::kY + 10, 1e-3);
  EXPECT_TRUE(ui_.Errors().empty());
}

// ---- Role layers the sketch does not hold -------------------------------------------

// A role layer whose profile row leaves it out of the sketch (not a sketch
// layer) is not in the sketch drawing: the number is written on the layer
// made for it, instead of one error box per sheet.
struct MissingRoleLayerCase {
  const char* name;
  const char* layer;
  bool blocks;  // the neighbour-block pass, else the neighbour-parcel pass
  const char* number;
};

void PrintTo(const MissingRoleLayerCase& c, std::ostream* out) { *out << c.name; }

class MissingRoleLayerTest : public CleanupTest, public ::testing::WithParamInterface<MissingRoleLayerCase> {};

// Deletes the layer but leaves its role row in the database, then expects the pass to make the
// layer again and write the number there without an error box.
TEST_P(MissingRoleLayerTest, NumberGoesOnTheLayerMadeForIt) {
  const MissingRoleLayerCase& c = GetParam();
  if (c.blocks) {
    HostObject block = host_.MakePolylineObject("106", 1, Layer(kBlockLayer), 0, 0, Box(0, 0, 20, 20));
    block.SetGisKey("KOMSUADA");
    host_.AddObject(block);
  } else {
    layer_[sheets::kWorkLayer] = host_.Layers().AddLayer(sheets::kWorkLayer, 3);
    Area("105/8", sheets::kWorkLayer, {Box(0, 0, 20, 20)});
  }
  // Layer() needs the entry in layer_, so the layer is deleted before the entry is erased.
  host_.Layers().DeleteLayer(Layer(c.layer), true);
  layer_.erase(c.layer);
  // Proves the starting state; if the layer were still there, the checks below would pass without
  // showing anything.
  ASSERT_EQ(host_.Layers().IndexOf(c.layer), -1);
  app::Workspace& ws = Open();
  if (c.blocks) {
    ClearNeighbourBlocks(ws, 0.0);
  } else {
    ClearNeighbourParcels(ws, "105", 0.0);
  }
  // The streamed message is evaluated only on failure, when the list has a first element to show.
  EXPECT_TRUE(ui_.Errors().empty()) << ui_.Errors().front();
  ASSERT_GE(host_.Layers().IndexOf(c.layer), 0) << "no layer made";
  // The layer may have a new index, so the map is brought back in step with the drawing.
  layer_[c.layer] = host_.Layers().IndexOf(c.layer);
  const std::vector<HostObject> numbers = ObjectsOn(c.layer, host::kTypeText);
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0].TextValue(), c.number);
}

INSTANTIATE_TEST_SUITE_P(
    Roles, MissingRoleLayerTest,
    ::testing::Values(MissingRoleLayerCase{"ParcelNumbers", "PARSELNO", false, "8"},
                      MissingRoleLayerCase{"BlockNumbers", "ADANO", true, "106"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kroki::sketch
