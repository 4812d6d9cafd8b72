// The free drawing area of a template, and what the sheet puts past it.
#include "sketch/free_area.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sketch/template_layers.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostObject;
using host::HostPolyline;

// X runs up the sheet and Y across it, so Rect(0, 150, 100, 200) is 100 high and 50 wide. The
// closing flag joins the last corner to the first, which is why the first is not repeated.
HostPolyline Rect(double x0, double y0, double x1, double y1) {
  return HostPolyline({HostCoord(x0, y0), HostCoord(x1, y0), HostCoord(x1, y1), HostCoord(x0, y1)}, true);
}

// A template of a frame 200 wide (along Y) and 100 high, a title block
// over its last 50 and a north arrow in its upper left corner; then the
// sheet's objects.
class FreeAreaTest : public testing::SketchTest {
 protected:
  void SetUp() override {
    SketchTest::SetUp();
    const int frame = host_.Layers().AddLayer(template_layer::kFrame, 7);
    const int arrow = host_.Layers().AddLayer(template_layer::kNorthArrow, 1);
    host_.AddObject(host_.MakePolylineObject("", 1, frame, 0, 0.0, Rect(0, 0, 100, 200)));
    host_.AddObject(host_.MakePolylineObject("", 1, frame, 0, 0.0, Rect(0, 150, 100, 200)));
    host_.AddObject(host_.MakeLineObject(HostCoord(85, 10), HostCoord(95, 10), arrow, 0, 0.0));
    // Taken after the last template object and before a test adds its own. The index splits the
    // drawing: what lies below it is the template, what lies from it on is the sheet's content.
    first_content_ = NextDrawingIndex(host_);
  }
  int first_content_ = 0;
};

TEST_F(FreeAreaTest, IsTheFrameLessTheTitleBlockAndTheNorthArrowsCorner) {
  const std::optional<FreeArea> free = FreeDrawingArea(host_, first_content_);
  ASSERT_TRUE(free.has_value());
  const HostPolyline& area = free->outline;
  EXPECT_TRUE(area.ContainsPoint(HostCoord(50, 100)));
  EXPECT_TRUE(area.ContainsPoint(HostCoord(2, 2)));
  EXPECT_FALSE(area.ContainsPoint(HostCoord(50, 160)));  // the title block
  EXPECT_FALSE(area.ContainsPoint(HostCoord(90, 10)));   // the north arrow
  // The arrow line runs from (85, 10) to (95, 10), so this point does not touch it. It is out
  // because the piece between the arrow and the frame's corner goes with the arrow.
  EXPECT_FALSE(area.ContainsPoint(HostCoord(99, 1)));    // its corner
  EXPECT_FALSE(area.ContainsPoint(HostCoord(-1, 50)));   // off the frame
  // Both boxes start at Y 20, clear of the arrow. The first ends 10 short of the title block's
  // edge at 150; the second reaches 5 past it and so does not fit.
  EXPECT_TRUE(free->Holds(host::HostWorldType(HostCoord(10, 20), HostCoord(60, 140))));
  EXPECT_FALSE(free->Holds(host::HostWorldType(HostCoord(10, 20), HostCoord(60, 155))));
}

TEST_F(FreeAreaTest, CutsLinesAndAreasAndLeavesOutWhatDoesNotFit) {
  const int line = Line(kDetailLayer, HostCoord(50, 50), HostCoord(50, 180));
  const int inside_line = Line(kDetailLayer, HostCoord(20, 20), HostCoord(30, 40));
  // From Y 100 to 300 the area passes both the title block's edge at 150 and the frame's at 200.
  const int area =
      host_.AddObject(host_.MakePolylineObject("101/1", 1, Layer(kParcelLayer), 0, 0.0, Rect(40, 100, 60, 300)));
  // The insertion point is still 2 short of the title block, yet the text has to go.
  const int text_out = Text(kOwnerLayer, "Ahmet Yılmaz", HostCoord(50, 148));
  const int text_in = Text(kOwnerLayer, "Ayşe", HostCoord(50, 100));
  const int point_out = Point("101001", HostCoord(120, 50));
  app::Workspace& ws = Open();
  const std::optional<FreeArea> free = FreeDrawingArea(host_, first_content_);
  ASSERT_TRUE(free.has_value());
  KeepInFreeArea(ws, *free, first_content_);

  const HostObject cut = host_.ReadObject(line);
  EXPECT_NEAR(cut.Point1().Y(), 50.0, 1e-6);
  // The cut end must stop short of the edge at 150 itself, but by less than 5.
  EXPECT_GT(cut.Point2().Y(), 145.0);
  EXPECT_LT(cut.Point2().Y(), 150.0);
  EXPECT_EQ(host_.ReadObject(inside_line).Point2().Y(), 40.0);
  EXPECT_THROW(host_.ReadObject(area), std::exception);  // replaced by its part inside
  // The part inside is a new object, so it is looked up by layer; its old index no longer reads.
  const std::vector<HostObject> parcels = ObjectsOn(kParcelLayer, host::kTypePolyline);
  ASSERT_EQ(parcels.size(), 1u);
  EXPECT_EQ(parcels[0].Name(), "101/1");
  EXPECT_LT(parcels[0].Extent().UpperCorner().Y(), 150.0);
  EXPECT_GT(parcels[0].Extent().UpperCorner().Y(), 145.0);
  EXPECT_THROW(host_.ReadObject(text_out), std::exception);
  EXPECT_TRUE(Logged("Çizim alanına sığmayan yazı çıkarıldı: Ahmet Yılmaz"));
  EXPECT_EQ(host_.ReadObject(text_in).TextValue(), "Ayşe");
  EXPECT_THROW(host_.ReadObject(point_out), std::exception);
}

// Without a frame on the template nothing is cut.
class FreeAreaWithoutFrameTest : public testing::SketchTest {};

TEST_F(FreeAreaWithoutFrameTest, IsNothing) {
  Text(kOwnerLayer, "Ayşe", HostCoord(50, 100));
  EXPECT_FALSE(FreeDrawingArea(host_, NextDrawingIndex(host_)).has_value());
}

}  // namespace
}  // namespace kroki::sketch
