// The hand tools driven through the tool window as a surveyor drives them:
// a button, then clicks (Enter ends a pick of several objects, Esc ends
// the tool's picking) in the drawing view beside it.
#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/undo_record.h"
#include "cadhost/files.h"
#include "hostapp/drawing_view.h"
#include "plugin/window/window_fixture.h"
#include "sheets/sheet_layers.h"
#include "sketch/folio.h"

namespace kroki::testing {
namespace {

using host::HostCoord;
using host::HostObject;

// One action of the user in the view while a pick waits.
struct Action {
  enum class Kind { kClick, kEnter, kEscape } kind = Kind::kClick;
  // In drawing coordinates, turned into a pixel when the action is played; read for kClick alone.
  HostCoord at;
};
Action Click(const HostCoord& at) { return {Action::Kind::kClick, at}; }
const Action kEnter{Action::Kind::kEnter, {}};
const Action kEscape{Action::Kind::kEscape, {}};

class HandToolsWindowTest : public TForm1Test {
 protected:
  // The order matters: the view has to be on screen before it gets clicks, the blocks have to be
  // read before one is ticked, and the sheets whose extent sets the zoom exist only after the
  // division. A point outside the zoomed area could not be clicked.
  void SetUp() override {
    TForm1Test::SetUp();
    view_ = std::make_unique<hostapp::DrawingView>(host_);
    view_->resize(900, 700);
    view_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    Find<QPushButton>("btnGrafikOku")->click();
    Find<QListWidget>("adalistbox")->item(0)->setCheckState(Qt::Checked);
    Find<QPushButton>("btnAdabol")->click();
    ASSERT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
    block_ = Find<QListWidget>("adalistbox")->item(0)->text().toStdString();
    view_->ZoomToWindow(BlockSheetsExtent());
  }
  // The view was built on host_, so it goes before the base takes its parts down.
  void TearDown() override {
    view_.reset();
    TForm1Test::TearDown();
  }

  // Clicks the button and plays the actions, each when a pick waits for
  // the user, as they come.
  void Use(const char* button, std::vector<Action> actions) {
    // The click on the button does not return while the tool is picking, so the actions are played
    // by a timer that fires inside that click. The list has to bring the tool to its end: with too
    // few actions the last pick goes on waiting and the click does not return.
    std::deque<Action> left(actions.begin(), actions.end());
    QTimer player;
    player.setInterval(5);
    QObject::connect(&player, &QTimer::timeout, [&] {
      // A tick that finds no pick waiting does nothing; the next one, 5 ms later, looks again.
      if (!view_->Picking() || left.empty()) return;
      // Copied and taken off the list before it is played, so if the click itself runs the event
      // loop, a tick in there finds the next action and not this one again.
      const Action action = left.front();
      left.pop_front();
      switch (action.kind) {
        case Action::Kind::kClick: {
          // Converted at this moment, with the zoom the view has now.
          const cadhost::render::PagePoint p = view_->Geometry().ToScreen(action.at);
          // Rounded to the nearest pixel; a bare cast would cut the fraction off and could land
          // almost a whole pixel away.
          QTest::mouseClick(view_.get(), Qt::LeftButton, {},
                            QPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))));
          break;
        }
        case Action::Kind::kEnter:
          QTest::keyClick(view_.get(), Qt::Key_Return);
          break;
        case Action::Kind::kEscape:
          QTest::keyClick(view_.get(), Qt::Key_Escape);
          break;
      }
    });
    player.start();
    Find<QPushButton>(button)->click();
    player.stop();
    // Actions left over mean that the tool ended before it had asked for all of them.
    EXPECT_TRUE(left.empty()) << left.size() << " actions were not asked for";
    EXPECT_FALSE(view_->Picking());
  }

  // The block's sheets by key, as the project drawing holds them.
  std::map<std::string, HostObject> Sheets() {
    std::map<std::string, HostObject> sheets;
    // Negative when the drawing has no such layer; the loop below tests this before it asks for an
    // object, and the map stays empty.
    const int layer = host_.Layers().IndexOf(sheets::kSheetLayer);
    host::HostScan scan = host_.BeginScan(std::nullopt, host::HostEnumSet{layer}, {});
    HostObject outline;
    while (layer >= 0 && scan.NextObject(outline)) {
      // A test for the start of the key. The underscore keeps block "10" from taking "101_1". Two
      // outlines with one key would leave a single entry, the later one.
      if (outline.GisKey().rfind(block_ + "_", 0) == 0) sheets[outline.GisKey()] = outline;
    }
    return sheets;
  }
  // Without sheets the box stays as it was constructed.
  host::HostWorldType BlockSheetsExtent() {
    host::HostWorldType box;
    for (const auto& [key, sheet] : Sheets()) box.Include(sheet.Extent());
    return box;
  }
  // The block's parcels, each with a point inside it (those whose centre
  // is one).
  std::vector<std::pair<HostObject, HostCoord>> Parcels() {
    std::vector<std::pair<HostObject, HostCoord>> parcels;
    const int layer = host_.Layers().IndexOf("PARSEL");
    host::HostScan scan = host_.BeginScan(std::nullopt, host::HostEnumSet{layer}, {});
    HostObject parcel;
    while (scan.NextObject(parcel)) {
      // Clicked at its centre, when that lies inside it.
      const HostCoord centre = parcel.Polyline().Centroid();
      // The slash marks the end of the block's name, as in "101/3". The centroid of a concave
      // parcel can lie outside it, and a click there would hit a neighbour, so such parcels are
      // left out.
      if (parcel.Name().rfind(block_ + "/", 0) == 0 && parcel.ContainsPoint(centre))
        parcels.emplace_back(parcel, centre);
    }
    return parcels;
  }
  // A parcel inside the sheet (its centre in it), and that centre.
  HostCoord InsideSheet(const HostObject& sheet) {
    // The first parcel that fits is taken. Without one the failure is recorded but the test runs
    // on with a default coordinate.
    for (const auto& [parcel, centre] : Parcels()) {
      if (sheet.ContainsPoint(centre)) return centre;
    }
    ADD_FAILURE() << "no parcel in " << sheet.GisKey();
    return {};
  }
  // Counts the outlines of the whole layer whatever their keys, so it also sees one that Sheets()
  // would leave out or merge.
  int OutlineCount() {
    const int layer = host_.Layers().IndexOf(sheets::kSheetLayer);
    return static_cast<int>(host_.Active().OnLayers({layer}).size());
  }
  // More than one key means that sheets overlap at the point, none that the point has lost its
  // sheet.
  std::vector<std::string> HoldersOf(const HostCoord& p) {
    std::vector<std::string> keys;
    for (const auto& [key, sheet] : Sheets()) {
      if (sheet.ContainsPoint(p)) keys.push_back(key);
    }
    return keys;
  }
  void ExpectSavedAndUnlocked() {
    EXPECT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
    EXPECT_FALSE(host_.ActiveDrawingModified()) << "the command saved the project drawing";
    // Layer numbers can have gaps, so each place is tested before its layer is read.
    for (int i = 0; i < host_.Layers().LayerCount(); ++i) {
      if (host_.Layers().Exists(i)) {
        EXPECT_FALSE(host_.Layers().LayerAt(i).IsLocked()) << i;
      }
    }
    EXPECT_FALSE(Log().contains(U("bu sürümde yok")));
  }

  std::unique_ptr<hostapp::DrawingView> view_;
  std::string block_;
};

TEST_F(HandToolsWindowTest, AdalariAlMakesEveryBlockOneSheet) {
  dialogs_.confirm_answer = true;
  // The tool picks nothing in the drawing, so there are no actions to play.
  Use("btnAdaKume", {});
  ExpectSavedAndUnlocked();
  ASSERT_EQ(Sheets().size(), 1u);
  EXPECT_EQ(Sheets().begin()->first, block_ + "_1");
}

TEST_F(HandToolsWindowTest, BolmeBirlestirMergesTwoClickedSheets) {
  const auto before = Sheets();
  ASSERT_GE(before.size(), 2u);
  // Both points are found before the merge, while each sheet still has its own key and outline.
  const HostCoord a = InsideSheet(before.at(block_ + "_1"));
  const HostCoord b = InsideSheet(before.at(block_ + "_2"));
  Use("btnUnion", {Click(a), Click(b), kEnter});
  ExpectSavedAndUnlocked();
  EXPECT_EQ(Sheets().size(), before.size() - 1);
  // Equal lists alone would also hold for two points in no sheet, hence the check for exactly one
  // holder after it.
  EXPECT_EQ(HoldersOf(a), HoldersOf(b));
  EXPECT_EQ(HoldersOf(a).size(), 1u);
}

TEST_F(HandToolsWindowTest, ManuelBolMakesASheetOfTheCommonPartOfADrawnAreaAndASheet) {
  const HostObject sheet = Sheets().at(block_ + "_1");
  const HostCoord inside = InsideSheet(sheet);
  // A 4 m square drawn round a point of the sheet; the surveyor shows only
  // the sheets and layer 0, where the square is, to pick them.
  host_.AddObject(host_.MakePolylineObject(
      "KESIM", 1, 0, 0, 0.0,
      host::HostPolyline({HostCoord(inside.X() - 2, inside.Y() - 2), HostCoord(inside.X() - 2, inside.Y() + 2),
                          HostCoord(inside.X() + 2, inside.Y() + 2), HostCoord(inside.X() + 2, inside.Y() - 2)},
                         true)));
  const int sheet_layer = host_.Layers().IndexOf(sheets::kSheetLayer);
  for (int i = 1; i < host_.Layers().LayerCount(); ++i) {
    if (host_.Layers().Exists(i) && i != sheet_layer) host_.Layers().LayerAt(i).TurnOn(false);
  }
  // The square reaches 2 m from the first point, so the second click, 3 m along X, lies outside it
  // and can hit only the sheet. Enter ends the pick of the objects, Esc the tool.
  Use("btnManuelBol", {Click(inside), Click(HostCoord(inside.X() + 3, inside.Y())), kEnter, kEscape});
  ExpectSavedAndUnlocked();
  std::optional<HostObject> made;
  // Scanned directly, since the new key starts with the sheet's name and Sheets() keeps only keys
  // that start with the block's.
  host::HostScan scan = host_.BeginScan(std::nullopt, host::HostEnumSet{sheet_layer}, {});
  HostObject outline;
  while (scan.NextObject(outline)) {
    if (outline.GisKey() == sheet.Name() + "_1") made = outline;
  }
  ASSERT_TRUE(made) << "a sheet keyed " << sheet.Name() << "_1\n" << Log().toStdString();
  // The sign of an area can depend on the direction of the ring, so its size is compared: 4 m by 4
  // m is 16.
  EXPECT_NEAR(std::fabs(made->Area()), 16.0, 0.01);
}

TEST_F(HandToolsWindowTest, ParsellerdenBolmeOlusturMakesASheetOfClickedParcels) {
  const auto parcels = Parcels();
  ASSERT_GE(parcels.size(), 2u);
  // Counted by outline and not by key, so the new sheet is seen whatever key it gets.
  const int outlines = OutlineCount();
  Use("cxButton11", {Click(parcels[0].second), Click(parcels[1].second), kEnter});
  ExpectSavedAndUnlocked();
  EXPECT_EQ(OutlineCount(), outlines + 1);
  EXPECT_TRUE(Log().contains(U("2 Adet Parsel Birleştirildi.")));
}

TEST_F(HandToolsWindowTest, ParselBolmeDegistirMovesAClickedParcelToAClickedSheet) {
  // Each parcel along the border of another sheet is tried until one
  // moves: a parcel whose sheet would fall into two pieces without it is
  // refused with a box, and nothing changes.
  int refused = 0;
  // The loop runs over a copy taken at the start. It stays true to the drawing because a refused
  // move changes nothing and the first move that succeeds ends the test.
  for (const auto& [key, sheet] : Sheets()) {
    for (const auto& [parcel, centre] : Parcels()) {
      // Passes over a parcel that is already in this sheet, and one whose longest common border
      // with it is 1.0 or less, such as a touch at a corner.
      if (sheet.ContainsPoint(centre) || host_.IntersectObjects(parcel, sheet).longest.Length() <= 1.0) continue;
      const auto before = Sheets();
      // Two picks, each closed with Esc: first the parcel, then the sheet it goes to.
      Use("cxButton12", {Click(centre), kEscape, Click(InsideSheet(sheet)), kEscape});
      if (!dialogs_.errors.empty()) {
        EXPECT_NE(dialogs_.errors.back().find(U("ayrı parçadan").toStdString()), std::string::npos)
            << dialogs_.errors.back();
        // Cleared so that the next round, and ExpectSavedAndUnlocked after a success, see only
        // their own errors.
        dialogs_.errors.clear();
        EXPECT_EQ(Sheets().size(), before.size());
        ++refused;
        continue;
      }
      ExpectSavedAndUnlocked();
      EXPECT_EQ(HoldersOf(centre), std::vector<std::string>{key}) << parcel.Name();
      return;
    }
  }
  // Reached when no candidate was found or all were refused, so the test cannot pass without a
  // move.
  ADD_FAILURE() << "no parcel could be moved (" << refused << " refused)";
}

TEST_F(HandToolsWindowTest, BolmeAyirCutsAClickedSheetBetweenTwoClickedVertices) {
  const auto before = Sheets();
  // The sheet with the most vertices, cut between its first and its
  // middle vertex.
  HostObject sheet;
  for (const auto& [key, outline] : before) {
    // Strictly more, so of sheets with equally many vertices the first by key is kept.
    if (outline.Polyline().VertexCount() > sheet.Polyline().VertexCount()) sheet = outline;
  }
  const std::vector<HostCoord> v = sheet.Polyline().Vertices();
  // With four vertices the cut runs from 0 to 2, a diagonal. With three it would run from 0 to 1,
  // along an edge, and divide nothing.
  ASSERT_GE(v.size(), 4u);
  // Closer in, a pixel covers less ground, so the clicks fall nearer to the vertices.
  view_->ZoomToWindow(sheet.Extent());
  Use("cxButton6", {Click(InsideSheet(sheet)), kEscape, Click(v[0]), Click(v[v.size() / 2])});
  ExpectSavedAndUnlocked();
  EXPECT_EQ(Sheets().size(), before.size() + 1) << Log().toStdString();
}

TEST_F(HandToolsWindowTest, KaydetWritesTheSheetsAsTheirOwnDrawing) {
  const std::size_t outlines = Sheets().size();
  Use("btnKaydet", {});
  ExpectSavedAndUnlocked();
  // The name carries the number of sheets: block 101 with 4 sheets gives "101_B4_.NCZ".
  const std::string file = project_.Dir().File(block_ + "_B" + std::to_string(outlines) + "_.NCZ");
  EXPECT_TRUE(std::filesystem::exists(file)) << Log().toStdString();
  EXPECT_EQ(Sheets().size(), outlines) << "the project keeps its sheets";
  // Nothing of the project changed: nothing to undo but the division.
  EXPECT_EQ(app::UndoRecord(project_.Drawing()).NextUndo()->caption, "Ada Böl");
}

TEST_F(HandToolsWindowTest, FolyoAcDrawsTheFolioOfTheClickedCircleAtTheClickedPlace) {
  const HostObject sheet = Sheets().at(block_ + "_1");
  const HostCoord centre = InsideSheet(sheet);
  const host::HostWorldType box = BlockSheetsExtent();
  // 60 m beyond the upper corner on both axes, clear of the block's sheets.
  const HostCoord place(box.UpperCorner().X() + 60.0, box.UpperCorner().Y() + 60.0);
  // The zoom of SetUp covers the sheets alone; the place has to be in view as well to be clicked.
  host::HostWorldType shown = box;
  shown.Include(place);
  view_->ZoomToWindow(shown);
  // The centre, a point on the rim 10 m away, then the place for the folio.
  Use("btnFolyo", {Click(centre), Click(HostCoord(centre.X() + 10.0, centre.Y())), Click(place)});
  // ExpectSavedAndUnlocked does not fit here, as this tool leaves the drawing modified.
  EXPECT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
  const int layer = host_.Layers().IndexOf(sketch::kFolioLayer);
  ASSERT_GE(layer, 0);
  std::vector<double> radii;
  host::HostScan scan = host_.BeginScan(std::nullopt, host::HostEnumSet{layer}, {host::kTypeCircle});
  HostObject circle;
  while (scan.NextObject(circle)) radii.push_back(circle.Radius());
  ASSERT_EQ(radii.size(), 2u);
  // The radius comes from two clicks rounded to pixels, hence the wide tolerance. The second
  // circle is three times the radius actually got, say 9.9 and 29.7, so that ratio is held to
  // 1e-9.
  EXPECT_NEAR(radii[0], 10.0, 0.5);
  EXPECT_NEAR(radii[1], radii[0] * 3, 1e-9);
  EXPECT_TRUE(host_.ActiveDrawingModified()) << "a folio is saved as the user saves the drawing";
}

}  // namespace
}  // namespace kroki::testing
