/*
 * Drives a real drawing widget with synthetic mouse, wheel and key events and checks what it shows
 * and what its picks answer. The fixture draws a small known drawing into a host, puts a 400 by
 * 300 view on it and zooms to the extent. Requests mostly go in through the host and come out at
 * the view, so the tests cover the link between the two as well. A pick blocks its caller until
 * the user answers, so the answering events are queued before the pick starts. World X runs up the
 * screen and Y across it.
 */
#include "hostapp/drawing_view.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "view_fixture.h"

namespace kroki::hostapp {
namespace {

using host::HostCoord;
using host::HostWorldType;
using testing::Application;
using testing::DrawSmallDrawing;
using testing::SmallDrawing;

// The view works on host_, so host_ is declared first: members are destroyed in reverse order and
// the view goes before its host.
class DrawingViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application();
    drawing_ = DrawSmallDrawing(host_);
    view_ = std::make_unique<DrawingView>(host_);
    view_->resize(400, 300);
    view_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    // Comes after the resize and the wait, so the scale is worked out for the final 400 by 300
    // pixels.
    view_->ZoomExtent();
  }

  // Rounds to whole pixels, as mouse events need, so a click can land up to half a pixel from `p`
  // on either axis. Tests that compare a picked point with its target allow for that.
  QPoint ScreenOf(const HostCoord& p) const {
    cadhost::render::PagePoint q = view_->Geometry().ToScreen(p);
    return QPoint(static_cast<int>(std::lround(q.x)), static_cast<int>(std::lround(q.y)));
  }

  // Runs `act` as soon as the pick below waits for the user.
  void WhenPicking(std::function<void()> act) {
    // A zero timer fires when an event loop next runs, which here is the loop the pick waits in.
    // WhenPicking must therefore be called before the pick. Lambdas passed in may capture the
    // test's locals by reference, since the test is still inside the pick call when they run.
    QTimer::singleShot(0, view_.get(), [this, act] {
      EXPECT_TRUE(view_->Picking());
      act();
    });
  }

  cadhost::CadHost host_;
  SmallDrawing drawing_;
  std::unique_ptr<DrawingView> view_;
};

TEST_F(DrawingViewTest, ZoomExtentShowsTheWholeDrawing) {
  HostWorldType visible = view_->Geometry().VisibleWorld();
  HostWorldType extent = host_.DrawingExtent();
  // Strict comparisons, because the margin must leave room on all four sides. At 94 percent of the
  // height the scale below comes to 300 * 0.94 / 100 = 2.82 pixels per unit.
  EXPECT_LT(visible.LowerCorner().X(), extent.LowerCorner().X());
  EXPECT_LT(visible.LowerCorner().Y(), extent.LowerCorner().Y());
  EXPECT_GT(visible.UpperCorner().X(), extent.UpperCorner().X());
  EXPECT_GT(visible.UpperCorner().Y(), extent.UpperCorner().Y());
  // The drawing is 100 m high; the view 300 pixels with a margin.
  EXPECT_NEAR(view_->Geometry().PixelsPerUnit(), 300.0 * 0.94 / 100.0, 0.05);
}

TEST_F(DrawingViewTest, HostZoomWindowShowsThatWindow) {
  HostWorldType parcel(HostCoord(1010.0, 2010.0), HostCoord(1030.0, 2030.0));
  host_.ZoomWindow(parcel, -1);
  // The window is 20 by 20 and the view's height is the tighter side: 300 / 20 = 15 pixels per
  // unit against 400 / 20 = 20 across. Unlike ZoomExtent, no margin is taken off.
  EXPECT_DOUBLE_EQ(view_->Geometry().PixelsPerUnit(), 300.0 / 20.0);
  EXPECT_NEAR(view_->Geometry().Centre().X(), 1020.0, 1e-9);
  EXPECT_NEAR(view_->Geometry().Centre().Y(), 2020.0, 1e-9);
}

TEST_F(DrawingViewTest, WheelZoomsAboutTheCursor) {
  const QPoint at(300, 80);
  const HostCoord under = view_->Geometry().ToWorld(at.x(), at.y());
  const double before = view_->Geometry().PixelsPerUnit();
  // An angle delta of 120 is one notch of a common wheel. One notch forward multiplies the scale
  // by 1.25, so 2.82 becomes about 3.53, and the world point under (300, 80) must not move.
  QWheelEvent wheel(QPointF(at), view_->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view_.get(), &wheel);
  EXPECT_NEAR(view_->Geometry().PixelsPerUnit(), before * 1.25, 1e-9);
  HostCoord still = view_->Geometry().ToWorld(at.x(), at.y());
  EXPECT_NEAR(still.X(), under.X(), 1e-6);
  EXPECT_NEAR(still.Y(), under.Y(), 1e-6);
}

TEST_F(DrawingViewTest, DragPansTheDrawingWithTheMouse) {
  const HostCoord grabbed = view_->Geometry().ToWorld(100, 100);
  QTest::mousePress(view_.get(), Qt::LeftButton, {}, QPoint(100, 100));
  // Two moves of (30, 10) add up to (60, 20). The point grabbed at (100, 100) must end at (160,
  // 120), so a step that is lost or counted twice shows up here.
  QTest::mouseMove(view_.get(), QPoint(130, 110));
  QTest::mouseMove(view_.get(), QPoint(160, 120));
  QTest::mouseRelease(view_.get(), Qt::LeftButton, {}, QPoint(160, 120));
  cadhost::render::PagePoint now = view_->Geometry().ToScreen(grabbed);
  EXPECT_NEAR(now.x, 160.0, 1e-6);
  EXPECT_NEAR(now.y, 120.0, 1e-6);
}

TEST_F(DrawingViewTest, PickPointAnswersTheClickedPointAndShowsThePrompt) {
  const HostCoord target(1050.0, 2050.0);
  QString prompt;
  WhenPicking([&] {
    // Read while the pick is still open, because the view empties the prompt once the pick is
    // answered.
    prompt = view_->Prompt();
    QTest::mouseClick(view_.get(), Qt::LeftButton, {}, ScreenOf(target));
  });
  std::optional<HostCoord> picked = host_.PickPoint("Folyo Oluşturulacak Dairenin Merkezini Seçin");
  ASSERT_TRUE(picked.has_value());
  // The size of one pixel in world units, about 0.35 at the fixture's scale, which covers the
  // rounding in ScreenOf.
  const double pixel = 1.0 / view_->Geometry().PixelsPerUnit();
  EXPECT_NEAR(picked->X(), target.X(), pixel);
  EXPECT_NEAR(picked->Y(), target.Y(), pixel);
  EXPECT_EQ(prompt, QString("Folyo Oluşturulacak Dairenin Merkezini Seçin"));
  EXPECT_FALSE(view_->Picking());
  EXPECT_TRUE(view_->Prompt().isEmpty());
}

TEST_F(DrawingViewTest, PickSecondPointAnswersTheClick) {
  const HostCoord target(1020.0, 2090.0);
  WhenPicking([&] { QTest::mouseClick(view_.get(), Qt::LeftButton, {}, ScreenOf(target)); });
  std::optional<HostCoord> picked = host_.PickSecondPoint("2. Noktayı seçin", HostCoord(1050.0, 2050.0));
  ASSERT_TRUE(picked.has_value());
  EXPECT_NEAR(picked->X(), target.X(), 0.5);
  EXPECT_NEAR(picked->Y(), target.Y(), 0.5);
}

TEST_F(DrawingViewTest, EscCancelsEveryKindOfPick) {
  WhenPicking([&] { QTest::keyClick(view_.get(), Qt::Key_Escape); });
  EXPECT_FALSE(host_.PickPoint("Nokta").has_value());
  WhenPicking([&] { QTest::keyClick(view_.get(), Qt::Key_Escape); });
  EXPECT_FALSE(host_.PickPlace("Folyo için Yer Seçin", host_.ReadObject(drawing_.parcel)).has_value());
  host::HostCollection picked;
  WhenPicking([&] {
    // Picks the parcel first, so that Esc has something to drop: the pick must fail and leave the
    // collection empty.
    QTest::mouseClick(view_.get(), Qt::LeftButton, {}, ScreenOf(HostCoord(1020.0, 2020.0)));
    QTest::keyClick(view_.get(), Qt::Key_Escape);
  });
  EXPECT_FALSE(host_.PickObjects("Ayrılacak Bölmeyi Seçiniz", {}, picked));
  EXPECT_EQ(picked.Count(), 0);
  EXPECT_FALSE(view_->Picking());
}

// An object pick: a click at `at`, then Enter.
struct ObjectPickCase {
  // Becomes part of the test's name, so it must be unique in the suite and hold just letters,
  // digits and underscores.
  std::string name;
  HostCoord at;
  // Types that may be picked; an empty list sets no limit.
  std::vector<int> types;
  // The object of the small drawing that is picked: "block", "parcel",
  // "line", "point", "text", or "" when the pick is a cancel (as Enter
  // with nothing picked is).
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const ObjectPickCase& c, std::ostream* out) { *out << c.name; }

// Turns the name in a case into the index the object got when the drawing was made. A name that is
// not listed gives nullopt just as "" does, so a misspelt one makes the test expect a cancel.
std::optional<int> IndexOf(const SmallDrawing& d, const std::string& name) {
  if (name == "block") return d.block;
  if (name == "parcel") return d.parcel;
  if (name == "line") return d.line;
  if (name == "point") return d.point;
  if (name == "text") return d.text;
  return std::nullopt;
}

class ObjectPickTest : public DrawingViewTest, public ::testing::WithParamInterface<ObjectPickCase> {};

TEST_P(ObjectPickTest, ClickPicksTheObjectMeant) {
  const ObjectPickCase& c = GetParam();
  WhenPicking([&] {
    QTest::mouseClick(view_.get(), Qt::LeftButton, {}, ScreenOf(c.at));
    QTest::keyClick(view_.get(), Qt::Key_Return);
  });
  host::HostEnumSet types;
  for (int type : c.types) types.Add(type);
  host::HostCollection picked;
  const bool answered = host_.PickObjects("Kümesi Değişecek Parseli Seçiniz", types, picked);
  std::optional<int> expected = IndexOf(drawing_, c.expected);
  // Compared first, because a cancelled pick has no item to look at.
  ASSERT_EQ(answered, expected.has_value());
  if (expected) {
    ASSERT_EQ(picked.Count(), 1);
    EXPECT_EQ(picked.ItemIndex(0), *expected);
  }
}

// Some cases share a click and differ in the filter. At (1040, 2080) an empty filter gives the
// line, while {7} passes over it and reaches the block beneath. At (1020, 2020) an empty filter
// gives the parcel and {2} gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Clicks, ObjectPickTest,
    ::testing::Values(ObjectPickCase{"InsideAParcelPicksTheParcelNotTheBlock", HostCoord(1020.0, 2020.0), {}, "parcel"},
                      ObjectPickCase{
                          "InsideTheBlockOutsideParcelsPicksTheBlock", HostCoord(1045.0, 2060.0), {}, "block"},
                      ObjectPickCase{"InTheBlocksHolePicksNothing", HostCoord(1065.0, 2035.0), {}, ""},
                      ObjectPickCase{"OnALinePicksTheLine", HostCoord(1040.0, 2080.0), {}, "line"},
                      ObjectPickCase{"OnAPointPicksThePoint", HostCoord(1050.0, 2050.0), {}, "point"},
                      ObjectPickCase{"OnATextPicksTheText", HostCoord(1090.8, 2011.0), {}, "text"},
                      ObjectPickCase{"OutsideTheDrawingPicksNothing", HostCoord(1200.0, 2200.0), {}, ""},
                      ObjectPickCase{"ATypeLeftOutIsNotPicked", HostCoord(1040.0, 2080.0), {7}, "block"},
                      ObjectPickCase{"OnlyTheTypesAskedFor", HostCoord(1020.0, 2020.0), {2}, ""}),
    [](const ::testing::TestParamInfo<ObjectPickCase>& info) { return info.param.name; });

TEST_F(DrawingViewTest, ObjectPickTakesSeveralObjectsAndASecondClickTakesOneBack) {
  // The clicks hit the parcel, the line, the point and the line again, so the line drops out and
  // the parcel and the point remain.
  WhenPicking([&] {
    QTest::mouseClick(view_.get(), Qt::LeftButton, {}, ScreenOf(HostCoord(1020.0, 2020.0)));
    QTest::mouseClick(view_.get(), Qt::LeftButton, {}, ScreenOf(HostCoord(1040.0, 2080.0)));
    QTest::mouseClick(view_.get(), Qt::LeftButton, {}, ScreenOf(HostCoord(1050.0, 2050.0)));
    QTest::mouseClick(view_.get(), Qt::LeftButton, {}, ScreenOf(HostCoord(1040.0, 2080.0)));
    EXPECT_EQ(view_->PickedSoFar(), (std::vector<int>{drawing_.parcel, drawing_.point}));
    // A right click ends the pick as Enter does.
    QTest::mouseClick(view_.get(), Qt::RightButton, {}, QPoint(5, 5));
  });
  std::optional<std::vector<int>> picked = view_->PickObjects("Seçiniz", {}, kroki::host::PickCount::kSeveral);
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(*picked, (std::vector<int>{drawing_.parcel, drawing_.point}));
}

TEST_F(DrawingViewTest, ObjectsOnLockedLayersAreNotPicked) {
  host_.Layers().LayerAt(drawing_.parcel_layer).SetLocked(true);
  WhenPicking([&] {
    QTest::mouseClick(view_.get(), Qt::LeftButton, {}, ScreenOf(HostCoord(1020.0, 2020.0)));
    QTest::keyClick(view_.get(), Qt::Key_Return);
  });
  std::optional<std::vector<int>> picked = view_->PickObjects("Seçiniz", {}, kroki::host::PickCount::kSeveral);
  ASSERT_TRUE(picked.has_value());
  // The same click gives the parcel while its layer is unlocked. With the layer locked the pick
  // falls through to the block around it instead of coming back empty.
  EXPECT_EQ(*picked, (std::vector<int>{drawing_.block}));
}

TEST_F(DrawingViewTest, HighlightMarksTheObjectUntilRedraw) {
  const QPoint edge = ScreenOf(HostCoord(1020.0, 2010.0));  // the parcel's west edge
  host_.HighlightObject(drawing_.parcel, 4);
  EXPECT_EQ(view_->Highlighted(), std::vector<int>{drawing_.parcel});
  QImage shown = view_->grab().toImage();
  QColor colour = shown.pixelColor(edge);
  // Bounds on each channel rather than one exact colour: strong red, some green, little blue.
  EXPECT_GT(colour.red(), 200);
  EXPECT_GT(colour.green(), 60);
  EXPECT_LT(colour.blue(), 80);
  host_.Redraw();
  EXPECT_TRUE(view_->Highlighted().empty());
}

TEST_F(DrawingViewTest, PaintsTheDrawingAnewWhenItChanges) {
  // The circle added below has its centre at Y 2025 and radius 5, so its outline passes through Y
  // 2020, exactly here. The spot is blank until then.
  const QPoint place = ScreenOf(HostCoord(1080.0, 2020.0));
  auto ink = [&] {
    QImage shown = view_->grab().toImage();
    return shown.pixelColor(place) != QColor(Qt::white);
  };
  EXPECT_FALSE(ink());
  host_.AddObject(host_.MakeCircleObject(HostCoord(1080.0, 2025.0), 5.0, 0, 0, 0.0));
  EXPECT_TRUE(ink());
}

TEST_F(DrawingViewTest, FollowsTheActiveDrawingAndReturnsToTheViewLeft) {
  host_.ZoomWindow(HostWorldType(HostCoord(1010.0, 2010.0), HostCoord(1030.0, 2030.0)));
  // A copy, so the zooms that follow can't change what the last line compares with.
  const ViewGeometry project_view = view_->Geometry();
  // A sketch opened on top shows whole.
  host_.NewDocument();
  host_.AddObject(host_.MakeLineObject(HostCoord(0.0, 0.0), HostCoord(297.0, 420.0), 0, 0, 0.0));
  // Makes the view paint the sketch before its geometry is read.
  view_->grab();
  EXPECT_TRUE(view_->Geometry().VisibleWorld().ContainsPoint(HostCoord(297.0, 420.0)));
  host_.RunCommand("CLOSE ACTIVEPROJECT");
  EXPECT_EQ(view_->Geometry(), project_view);
}
}  // namespace
}  // namespace kroki::hostapp
