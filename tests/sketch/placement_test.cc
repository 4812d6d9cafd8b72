/*
 * Checks the way of sheet objects from the project drawing into a sketch drawing: selection into a
 * collection, fitting of scale and centre, then placement with an optional turn. The shared
 * fixture runs that whole chain in SelectAndPlace and keeps the geometry and the placement as
 * members, from which Inverse maps a placed point back to its source. The test groups add a text
 * or point to the same block, run the chain and compare what arrives in the new drawing with rules
 * for height, angle, tag and point name.
 */
#include "sketch/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "host/host_math.h"
#include "sheets/sheet_layers.h"
#include "sketch/layer_list.h"
#include "sketch/selection.h"
#include "sketch/sheet_geometry.h"
#include "sketch/sketch_error.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostObject;
using host::HostPolyline;
using testing::At;
using testing::Box;
using testing::Ring;

// Block 105 with three parcels, sheet 105_1 over all of it; selection on
// the project drawing, then placement into a fresh drawing standing in for
// the template.
class PlacementTest : public testing::SketchTest {
 protected:
  void SetUp() override {
    SketchTest::SetUp();
    Area("105", kBlockLayer, {Box(0, 0, 30, 40)});
    // The three rings fill the 30 by 40 block without a gap and share the bent border 15 20, 17
    // 33, 12 40. Their uneven shape makes swapped axes or a mirrored sketch show up when vertices
    // are compared.
    parcels_ = {{"105/1", Ring("0 0, 0 20, 15 20, 15 0")},
                {"105/2", Ring("0 20, 0 40, 12 40, 17 33, 15 20")},
                {"105/3", Ring("15 0, 15 20, 17 33, 12 40, 30 40, 30 0")}};
    for (const auto& [name, ring] : parcels_) Area(name, kParcelLayer, {ring});
    const int sheet_layer = host_.Layers().AddLayer(sheets::kSheetLayer, 3);
    outline_ = host_.MakePolylineObject("105/1", 1, sheet_layer, 0, 5.0, Box(0, 0, 30, 40));
    outline_.SetGisKey("105_1");
    host_.AddObject(outline_);
  }

  // Selects around the sheet and places into a new drawing.
  void SelectAndPlace(const Rotation& rotation, SketchMode mode = SketchMode::kFit) {
    // Opened first because SetProfile and the steps below work on the open workspace. Opening
    // again starts from the stored profile, so a value a test needs here has to be saved
    // beforehand, as the text test does.
    Open();
    SetProfile("Tampon", std::int64_t{10});
    SetProfile("BinaTara", std::int64_t{0});
    block_ = BuildLayerList(*ws_, mode);
    sheet_ = MakeSheetGeometry(*ws_, outline_, "105");
    SheetCollection collection;
    AddBlockNumberText(*ws_, block_, sheet_, collection);
    SelectSheetObjects(*ws_, block_, sheet_, mode, collection);
    placement_ = FitPlacement(ws_->Profile(), sheet_, rotation);
    // Layer list, sheet geometry and selection have to be finished by now, since they read the
    // project drawing. From here on ObjectsOn looks at the new drawing, and the sources are
    // carried by the collection.
    host_.NewDocument();
    PlaceSheetObjects(*ws_, collection, block_, sheet_, placement_, mode);
  }

  // A point of the sketch mapped back onto the project drawing.
  HostCoord Inverse(const HostCoord& q) const {
    // Undoes the placement in reverse order. The turn pivots on the sketch's centre, so it is
    // taken back with the negated angle while the point is still in sketch coordinates; scaling
    // and shifting to the neighbourhood's centroid follow.
    const host::HostMath math;
    const HostCoord unturned =
        placement_.rotation.rotated ? math.RotatePoint(placement_.centre, q, -placement_.rotation.angle) : q;
    const HostCoord from = sheet_.neighbourhood.Centroid();
    // Scale is sketch length per 1000 of source length. With a scale of 2000 the factor is 0.5,
    // and a point 4 from the sketch's centre lies 2 from the neighbourhood's centroid.
    const double factor = 1000.0 / placement_.scale;
    return HostCoord(from.X() + (unturned.X() - placement_.centre.X()) * factor,
                     from.Y() + (unturned.Y() - placement_.centre.Y()) * factor);
  }

  std::map<std::string, HostPolyline> parcels_;
  HostObject outline_;
  BlockLayers block_;
  SheetGeometry sheet_;
  Placement placement_;
};

struct InverseCase {
  const char* label;
  Rotation rotation;
};

void PrintTo(const InverseCase& c, std::ostream* out) { *out << c.label; }

class PlacementInverseTest : public PlacementTest, public ::testing::WithParamInterface<InverseCase> {};

TEST_P(PlacementInverseTest, EveryPlacedParcelMapsBackOntoItsSourceWithinAMillimetre) {
  SelectAndPlace(GetParam().rotation);
  // Kosegen over the diagonal of the neighbourhood's box (about 50.1 by
  // 60.1).
  const double kosegen = ws_->Profile().Kosegen();
  // The expected scale has no angle in it, so the three rotation cases must give the same value:
  // turning the sketch does not shrink it.
  EXPECT_NEAR(placement_.scale, kosegen / sheet_.neighbourhood_extent.Diagonal() * 1000.0, 1e-9);
  const std::vector<HostObject> placed = ObjectsOn(kParcelLayer, host::kTypePolyline);
  ASSERT_EQ(placed.size(), parcels_.size());
  for (const HostObject& parcel : placed) {
    const HostPolyline& source = parcels_.at(parcel.Name());
    const HostPolyline ring = parcel.Polyline();
    // Vertices are compared index by index below, so the count has to match first, and the ring
    // must keep its starting vertex and direction as well as its shape.
    ASSERT_EQ(ring.VertexCount(), source.VertexCount()) << parcel.Name();
    for (int i = 0; i < ring.VertexCount(); ++i) {
      const HostCoord back = Inverse(ring.Vertex(i));
      EXPECT_NEAR(back.X(), source.Vertex(i).X(), 0.001) << parcel.Name() << " vertex " << i;
      EXPECT_NEAR(back.Y(), source.Vertex(i).Y(), 0.001) << parcel.Name() << " vertex " << i;
    }
    EXPECT_EQ(parcel.GisKey(), "icBina");
    EXPECT_EQ(parcel.LineWidth(), GetParam().rotation.rotated ? 0.0 : 1.0);  // own width when turned
  }
}

INSTANTIATE_TEST_SUITE_P(Rotations, PlacementInverseTest,
                         ::testing::Values(InverseCase{"not_turned", {false, 0.0}},
                                           InverseCase{"turned_a_little", {true, 0.3}},
                                           InverseCase{"quarter_turn_clockwise", {true, -std::numbers::pi / 2}}),
                         [](const auto& info) { return std::string(info.param.label); });

struct TextCase {
  const char* label;
  const char* layer;
  bool yazi_dondur;
  // Expected height in the sketch. The source text is drawn 1.0 high and no case expects 1.0, so a
  // height simply carried over would fail.
  double height;
  int flag;
  // Whether the sketch's angle is added to the text's own: 0.1 + 0.4 = 0.5 if so, otherwise the
  // text stays at 0.1.
  bool turns;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.label; }

class TextRuleTest : public PlacementTest, public ::testing::WithParamInterface<TextCase> {};

constexpr double kTextAngle = 0.1;
constexpr double kSketchAngle = 0.4;

TEST_P(TextRuleTest, HeightFlagAndAngleFollowTheLayersRole) {
  const TextCase& c = GetParam();
  HostObject text = host_.MakeTextObject(At(5, 5), "yazi", 7, 1, 1.0, kTextAngle, "BL", Layer(c.layer));
  host_.AddObject(text);
  // Stored, since SelectAndPlace opens the session again.
  Open();
  // The two YOL cases differ in this setting alone, which the profile holds as the integer 0 or 1;
  // DETAY turns even with 0.
  ws_->Profile().Set("Yazi_Dondur", std::int64_t{c.yazi_dondur});
  ws_->SaveProfile();
  // The sketch is turned in each case, as an unturned one could not tell a text that keeps its
  // angle from one that follows.
  SelectAndPlace({true, kSketchAngle});
  const std::vector<HostObject> placed = ObjectsOn(c.layer, host::kTypeText);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_DOUBLE_EQ(placed[0].TextHeight(), c.height);
  EXPECT_EQ(placed[0].TextFlag(), c.flag);
  EXPECT_EQ(placed[0].TextAttribute(), 7);
  EXPECT_EQ(placed[0].Justification(), "BL");
  EXPECT_NEAR(placed[0].TextAngle(), c.turns ? kTextAngle + kSketchAngle : kTextAngle, 1e-12);
  // The position turns with the sketch either way.
  const HostCoord back = Inverse(placed[0].Point1());
  EXPECT_NEAR(back.X(), At(5, 5).X(), 0.001);
  EXPECT_NEAR(back.Y(), At(5, 5).Y(), 0.001);
}

INSTANTIATE_TEST_SUITE_P(Layers, TextRuleTest,
                         ::testing::Values(TextCase{"parcel_number", "PARSELNO", false, 2.5, 1, false},
                                           TextCase{"old_parcel_number_flag_0", "ESKIPARSELNO", false, 1.8, 0, false},
                                           TextCase{"detail_text_always_turns", "DETAY", false, 0.9, 1, true},
                                           TextCase{"other_layer_own_height_keeps_angle", "YOL", false, 3.0, 1, false},
                                           TextCase{"other_layer_turns_with_yazi_dondur", "YOL", true, 3.0, 1, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PlacementTest, BlockNumberTextTakesTheBlockNumberHeight) {
  SelectAndPlace({false, 0.0});
  const std::vector<HostObject> placed = ObjectsOn(kBlockNoLayer, host::kTypeText);
  ASSERT_EQ(placed.size(), 1u);
  // The text comes from the AddBlockNumberText step of SelectAndPlace, which takes the bare block
  // number of the sheet.
  EXPECT_EQ(placed[0].TextValue(), "105");
  EXPECT_DOUBLE_EQ(placed[0].TextHeight(), 4.5);
  EXPECT_EQ(placed[0].Tag(), "Adano");
}

struct PointCase {
  const char* label;
  const char* name;
  HostCoord at;  // relative
  bool placed;
  const char* tag;
};

void PrintTo(const PointCase& c, std::ostream* out) { *out << c.label; }

class PointRuleTest : public PlacementTest, public ::testing::WithParamInterface<PointCase> {};

// At X -5 a point lies outside the sheet, which begins at 0, but within the 10 of Tampon around
// it. There the name decides: block 105, P. and OS names are placed, while 106004 is dropped.
// Inside the sheet a point of another block is placed too.
TEST_P(PointRuleTest, PointsOfTheBlockAndOfTheSheetArePlaced) {
  const PointCase& c = GetParam();
  HostObject point = host_.MakePointObject(At(c.at.X(), c.at.Y()), c.name, "", Layer(kPointLayer));
  point.SetTag("t");  // selection copies points without their tag
  host_.AddObject(point);
  SelectAndPlace({false, 0.0});
  const std::vector<HostObject> placed = ObjectsOn(kPointLayer, host::kTypePoint);
  ASSERT_EQ(placed.size(), c.placed ? 1u : 0u);
  if (!c.placed) return;
  EXPECT_EQ(placed[0].Name(), c.name);
  // The tag "t" set above must not survive: own points arrive with an empty tag, those of another
  // block with BITISIKADA.
  EXPECT_EQ(placed[0].Tag(), c.tag);
  EXPECT_EQ(placed[0].PointCode(), "");
  const HostCoord back = Inverse(placed[0].Point1());
  // Cutting to centimetres can take off almost 0.01, and the remaining 0.001 is the tolerance for
  // mapping back that the other tests use.
  EXPECT_NEAR(back.X(), At(c.at.X(), c.at.Y()).X(), 0.011);  // cut to centimetres, then moved
}

INSTANTIATE_TEST_SUITE_P(Points, PointRuleTest,
                         ::testing::Values(PointCase{"leading_zero_is_of_the_block", "0105003", {-5, 5}, true, ""},
                                           PointCase{"p_dot_is_always_placed", "P.5", {-5, 5}, true, ""},
                                           PointCase{"os_is_always_placed", "OS12", {-5, 5}, true, ""},
                                           PointCase{
                                               "other_block_inside_the_sheet", "106005", {5, 5}, true, "BITISIKADA"},
                                           PointCase{"other_block_outside_the_sheet", "106004", {-5, 5}, false, ""},
                                           PointCase{"leading_zero_not_a_number_fails", "0A12", {5, 5}, false, ""}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PlacementTest, AFailingEntryIsLoggedWithItsTypeAndLayer) {
  // The point lies inside the sheet, so its position gives no reason to leave it out; the name
  // fails because what follows the leading zero is no number.
  HostObject point = host_.MakePointObject(At(5, 5), "0A12", "", Layer(kPointLayer));
  host_.AddObject(point);
  SelectAndPlace({false, 0.0});
  // The expected line runs its parts together: the name 0A12, the type 1, then the layer NOKTA
  // directly followed by "HATA:".
  EXPECT_TRUE(Logged("Objeleri alma işleminde Hata oluştu..0A12__Tipi:1__TABAKA:NOKTAHATA:")) << ui_.LogLines().back();
  // The closing message is still the last line, so one failing entry does not end the run.
  EXPECT_EQ(ui_.LogLines().back(), "Objeler Alındı");
}

TEST(PointTestName, DropsLeadingZerosOfANumber) {
  EXPECT_EQ(PointTestName("0105003"), "105003");
  EXPECT_EQ(PointTestName("105003"), "105003");
  // Without a leading zero the name comes back as it is and need not be a number, whereas "0A"
  // below has to be one once its zero is gone, and throws.
  EXPECT_EQ(PointTestName("P.5"), "P.5");
  EXPECT_THROW(PointTestName("0A"), SketchError);
}

}  // namespace
}  // namespace kroki::sketch
