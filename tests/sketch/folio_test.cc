/*
 * Draws small details around a centre, has them copied as an enlarged folio at a distant place,
 * and checks the copy by mapping its points back onto the source. Draw passes a complete plan to
 * DrawFolio, while the picking test goes through FolyoAc, which takes the circle and place from
 * scripted picks and the rest from the window. Source and copy share one drawing, so the tests
 * separate them by object index, layer or position. Source objects therefore have to be added
 * before the folio is drawn.
 */
#include "sketch/folio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/roles.h"
#include "host/picks.h"
#include "sketch/sketch_error.h"
#include "sketch/sketch_layers.h"
#include "sketch/sketch_names.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostObject;
using host::HostPolyline;
using testing::At;

constexpr double kR = 10.0;
constexpr int kRatio = 3;

class FolioTest : public testing::SketchTest {
 protected:
  void SetUp() override {
    SketchTest::SetUp();
    db::Database database(db_path_, "");
    // Gives the point layer a height of 0.8, which the copied point number is later expected to
    // show rounded to 1.0.
    db::EditRoleRow(database, 1, kPointLayer, {{"NOKTANO", true}}, 0.8);
    centre_ = At(0, 0);
    // About 360 away from the centre, so the enlarged circle of radius 30 stays well clear of the
    // source details.
    place_ = At(200, 300);
  }

  // Maps a point of the copy back onto the source.
  HostCoord Back(const HostCoord& p) const {
    // Undoes the enlargement: the offset from the place is divided by the ratio and added to the
    // centre. A copy 6 from the place maps back to 2 from the centre.
    return HostCoord(centre_.X() + (p.X() - place_.X()) / kRatio, centre_.Y() + (p.Y() - place_.Y()) / kRatio);
  }
  double FromCentre(const HostCoord& p) const { return std::hypot(p.X() - centre_.X(), p.Y() - centre_.Y()); }

  FolioResult Draw(int ratio = kRatio) {
    // Reuses a workspace the test has already opened, so profile values set before this call apply
    // to the folio.
    app::Workspace& ws = ws_ ? *ws_ : Open();
    FolioPlan plan;
    plan.centre = centre_;
    plan.radius = kR;
    plan.place = place_;
    plan.ratio = ratio;
    plan.number = "2";
    plan.block = "105";
    return DrawFolio(ws, plan);
  }

  // The objects drawn since `count` objects were in the drawing.
  std::vector<HostObject> DrawnAfter(int index) {
    std::vector<HostObject> drawn;
    host::HostScan scan = host_.BeginScan(std::nullopt, {}, {});
    HostObject object;
    while (scan.NextObject(object)) {
      // The argument is the index of the last source object, not a count, so the comparison is
      // strict and leaves that object out.
      if (scan.CurrentIndex() > index) drawn.push_back(object);
    }
    return drawn;
  }

  HostCoord centre_;
  HostCoord place_;
};

TEST_F(FolioTest, TheCopyMappedBackIsTheSourceCutAtTheCircleAndNothingOutsideIt) {
  // A line from outside into the circle, one wholly outside, an area
  // cut by the circle (a building: its half inside), points inside and
  // outside, a point number text inside.
  Line(kDetailLayer, At(-20, 3), At(4, 3));
  Line(kDetailLayer, At(30, 30), At(40, 40));
  // One edge of the building runs through the centre, so exactly half of the circle is covered by
  // it.
  const int building = Area("105/1/A", kRegisteredLayer, {testing::Box(-20, -20, 20, 40)});
  HostObject in_point = host_.MakePointObject(At(0, 2), "105007", "", Layer(kPointLayer));
  in_point.SetGisKey(cls::kIn);
  host_.AddObject(in_point);
  Line(kDetailLayer, At(0, 2), At(5, 2));  // gives the point a line to name it beside
  HostObject out_point = host_.MakePointObject(At(25, 25), "105008", "", Layer(kPointLayer));
  out_point.SetGisKey(cls::kIn);
  host_.AddObject(out_point);
  Text(kPointLayer, "7", At(1, 3));
  // Has to stay the last source object added, because its index is the border between source and
  // copy in DrawnAfter.
  const int last = Line(kDetailLayer, At(-3, -3), At(-3, -4));  // short, inside
  Open();
  // Switches on the building hatch, whose ticks are skipped in the loop and looked for at the end.
  SetProfile(setting::kBinaTara, std::int64_t{1});
  // The clips work on a grid of 0.1 mm.
  SetProfile("Koor_digit", std::int64_t{10000});
  const FolioResult result = Draw();
  EXPECT_GT(result.copied, 0);

  int lines = 0;
  int pieces = 0;
  int points = 0;
  for (const HostObject& copy : DrawnAfter(last)) {
    if (copy.LayerIndex() == host_.Layers().IndexOf(kFolioLayer)) continue;  // frame, label and names
    if (copy.Tag() == tag::kHatchTick) continue;                             // the hatch of the piece
    SCOPED_TRACE(std::to_string(copy.TypeCode()) + " " + copy.Name());
    switch (copy.TypeCode()) {
      case host::kTypeLine: {
        ++lines;
        const HostCoord a = Back(copy.Point1());
        const HostCoord b = Back(copy.Point2());
        EXPECT_LE(FromCentre(a), kR + 0.001);
        EXPECT_LE(FromCentre(b), kR + 0.001);
        // Recognises the cut line by its Y, which no other line in the circle shares.
        if (std::fabs(a.Y() - (testing::kY + 3)) < 0.001) {
          // The line from outside: cut where it enters the circle.
          const double entry = -std::sqrt(kR * kR - 9.0);
          // Taking the smaller and the larger X keeps the check independent of the direction in
          // which the clip returns the line.
          EXPECT_NEAR(std::min(a.X(), b.X()), testing::kX + entry, 0.001);
          EXPECT_NEAR(std::max(a.X(), b.X()), testing::kX + 4, 0.001);
        }
        break;
      }
      case host::kTypePolyline: {
        ++pieces;
        double area = 0.0;
        HostPolyline back;
        const HostPolyline ring = copy.Polyline();
        for (const HostCoord& v : ring.Vertices()) {
          EXPECT_LE(FromCentre(Back(v)), kR + 0.001);
          back.AddVertex(Back(v));
        }
        // The sign of the area depends on the ring's direction, so only its size is compared: half
        // the circle is about 157.08.
        area = std::fabs(back.SignedArea());
        // The building's part inside: the circle's half.
        EXPECT_NEAR(area, std::numbers::pi * kR * kR / 2.0, 0.05);
        EXPECT_EQ(copy.Name(), "105/1/A");
        EXPECT_EQ(copy.LayerIndex(), Layer(kRegisteredLayer));
        break;
      }
      case host::kTypePoint:
        ++points;
        EXPECT_LE(FromCentre(Back(copy.Point1())), kR + 0.001);
        break;
      case host::kTypeText:
        EXPECT_EQ(copy.TextValue(), "7");
        EXPECT_NEAR(FromCentre(Back(copy.Point1())), std::hypot(1.0, 3.0), 0.001);
        EXPECT_EQ(copy.TextHeight(), 1.0) << "a point number at its layer's height (0.8) rounded";
        break;
      default:
        ADD_FAILURE() << "copied a kind of object not drawn in the circle";
    }
  }
  EXPECT_EQ(lines, 3) << "the cut line, the point's line and the short one inside";
  EXPECT_EQ(pieces, 1);
  EXPECT_EQ(points, 1);
  EXPECT_FALSE(ObjectsOn("YAPI_TESCIL_TRM").empty()) << "the building piece is hatched";
  // The source is where it was.
  EXPECT_EQ(host_.ReadObject(building).Polyline(), testing::Box(-20, -20, 20, 40));
}

TEST_F(FolioTest, FrameLabelAndPointNamesAreOnTheFolioLayer) {
  HostObject point = host_.MakePointObject(At(2, 0), "105007", "", Layer(kPointLayer));
  point.SetGisKey(cls::kIn);
  host_.AddObject(point);
  Line(kDetailLayer, At(2, 0), At(2, 5));
  // The sheet's own point-name label, as a separate point-name layer holds
  // it: the folio removes it from the source and names the copy itself.
  const int names = host_.Layers().AddLayer(kPointNameTextLayer, 1);
  // The label lies about 3.16 from the centre, inside the circle of 10, so it is among those to be
  // removed.
  host_.AddObject(host_.MakeTextObject(At(3, 1), "7", 0, 1, 1.0, 0.0, "M", names));
  Open();
  const FolioResult result = Draw();
  EXPECT_EQ(result.named, 1);
  std::vector<HostObject> circles;
  std::vector<std::string> texts;
  for (const HostObject& object : ObjectsOn(kFolioLayer)) {
    if (object.TypeCode() == host::kTypeCircle) circles.push_back(object);
    if (object.TypeCode() == host::kTypeText) texts.push_back(object.TextValue());
  }
  ASSERT_EQ(circles.size(), 2u) << "the circle at the detail and its enlarged copy framing the folio";
  // The circles come in drawing order: first the one at the detail, then its copy with radius 10 *
  // 3 = 30.
  EXPECT_EQ(circles[0].Point1(), centre_);
  EXPECT_EQ(circles[0].Radius(), kR);
  EXPECT_EQ(circles[1].Point1(), place_);
  EXPECT_EQ(circles[1].Radius(), kR * kRatio);
  EXPECT_EQ(circles[1].Name(), "Folyo");
  // The point 105007 is named without its block 105 and the leading zeros, which leaves 7.
  EXPECT_EQ(texts, (std::vector<std::string>{"FOLYO-2", "7"}));
  EXPECT_TRUE(ObjectsOn(kPointNameTextLayer).empty()) << "the source's label inside the circle is removed";
  // A point 2 m from the centre stands 6 m from the place.
  std::vector<HostObject> copies;
  for (const HostObject& p : ObjectsOn(kPointLayer, host::kTypePoint)) {
    // The source point is still on the same layer, so it is filtered out by its position.
    if (!(p.Point1() == At(2, 0))) copies.push_back(p);
  }
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_NEAR(copies[0].Point1().X(), place_.X() + 6.0, 1e-9);
  EXPECT_NEAR(copies[0].Point1().Y(), place_.Y(), 1e-9);
}

TEST_F(FolioTest, FolyoAcTakesItsCircleAndPlaceFromPicksAndTheWindow) {
  Open();
  ws_->Window().FolyoOlcek = kRatio;
  ws_->Window().FolyoNo = 1;
  ws_->Window().FolyoAdano = "105";
  // The cases run on one drawing in this order, so the circle counts add up: a folio cancelled at
  // the place leaves its detail circle and still returns true, and the whole run adds two more.
  // Reordering the cases would change the expected counts.
  const struct {
    const char* name;
    std::vector<std::optional<HostCoord>> picks;
    bool drawn;
    int circles;  // on the folio layer afterwards (cumulative)
  } cases[] = {
      {"CancelledAtTheCentre", {}, false, 0},
      {"CancelledAtTheRim", {HostCoord(100, 200)}, false, 0},
      {"CancelledAtThePlace", {HostCoord(100, 200), HostCoord(100, 210)}, true, 1},
      {"Whole", {HostCoord(100, 200), HostCoord(100, 210), HostCoord(500, 500)}, true, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host::ScriptedPickProvider picks;
    // A case with fewer than three picks stands for a cancel at the first one missing.
    for (const auto& p : c.picks) picks.Push(*p);
    host_.SetPickProvider(&picks);
    EXPECT_EQ(FolyoAc(*ws_), c.drawn);
    // The provider is local to this pass of the loop, so the host must let go of its pointer
    // before the pass ends.
    host_.SetPickProvider(nullptr);
    int circles = 0;
    for (const HostObject& object : ObjectsOn(kFolioLayer, host::kTypeCircle)) {
      ++circles;
      // Checks the first circle only, since the framing one is larger. Its radius is the distance
      // between the first two picks, from (100, 200) to (100, 210).
      if (circles == 1) {
        EXPECT_EQ(object.Radius(), 10.0);
      }
    }
    EXPECT_EQ(circles, c.circles);
  }
  // The label of centre (100, 200), radius 10: at (111, 200).
  std::vector<HostObject> labels = ObjectsOn(kFolioLayer, host::kTypeText);
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels[0].TextValue(), "FOLYO-1");
  EXPECT_EQ(labels[0].Point1(), HostCoord(111, 200));
}

TEST_F(FolioTest, ARatioBelowOneIsRefusedBeforeAnythingIsDrawn) {
  Open();
  EXPECT_THROW(Draw(0), SketchError);
  // The folio layer does not exist either, so the ratio is checked before the drawing is touched
  // at all.
  EXPECT_LT(host_.Layers().IndexOf(kFolioLayer), 0);
}

}  // namespace
}  // namespace kroki::sketch
