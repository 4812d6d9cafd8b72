// The Workspace: opening as the window does, the window's initial state,
// the block checklist, the layer commands and zoom to object.
#include "app/workspace.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "cadhost/cad_host.h"
#include "db/schema.h"
#include "host/errors.h"
#include "host/view_events.h"
#include "test_support.h"

namespace kroki::app {
namespace {

namespace li = db::layerinfo;
using host::HostCoord;
using host::HostPolyline;

// The corners run counter-clockwise from the lower left one. The ring is marked closed instead of
// repeating its first corner, so Square(0, 0, 50) has four vertices, not five.
HostPolyline Square(double x, double y, double size) {
  return HostPolyline({HostCoord(x, y), HostCoord(x + size, y), HostCoord(x + size, y + size), HostCoord(x, y + size)},
                      true);
}

// What the view is told.
class ViewRecorder : public host::ViewListener {
 public:
  void OnHighlight(int index, int mode) override { highlights.emplace_back(index, mode); }
  void OnZoom(const host::HostWorldType& window) override { zooms.push_back(window); }
  std::vector<std::pair<int, int>> highlights;
  std::vector<host::HostWorldType> zooms;
};

// Gives a test its own project database with five role rows, and a drawing whose "ADA" layer holds
// three blocks. Opening a Workspace is left to the test, so that it can change the database or the
// requested profile first.
class WorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.NewDocument();
    path_ = dir_.File("proje.db");
    db::CreateProjectDatabase(path_, "");
    // This handle goes out of scope at the end of SetUp, before a test body opens its workspace. A
    // session still open on the file would make Open skip the compaction and add a message that
    // the tests do not expect.
    db::Database database(path_, "");
    const std::int64_t profile = db::FirstProfileId(database);
    // A row ties a layer name to a role. The last argument is a text height, given for the number
    // layers and left out for the area layers; the 3.0 of "ADANO" comes back as RoleBlockNoHeight.
    db::EditRoleRow(database, profile, "ADA", {{li::kAdaAlan, true}}, std::nullopt);
    db::EditRoleRow(database, profile, "PARSEL", {{li::kParselAlan, true}}, std::nullopt);
    db::EditRoleRow(database, profile, "ADANO", {{li::kAdaNo, true}}, 3.0);
    db::EditRoleRow(database, profile, "PARSELNO", {{li::kParselNo, true}}, 2.0);
    db::EditRoleRow(database, profile, "ESKI", {{li::kEParselNo, true}}, 1.5);
    // Of the five layers with a role row, "ADA" and "PARSEL" alone are put in the drawing. The
    // layer update test relies on the other three being absent.
    block_layer_ = host_.Layers().AddLayer("ADA", 1);
    host_.Layers().AddLayer("PARSEL", 3);
    // The names are chosen for their order: as text they sort to 105, 12, 9, which is neither
    // their numeric order nor the order they are added in. The blocks share one outline because
    // the list tests look at names alone.
    for (const char* name : {"12", "105", "9"}) {
      host_.AddObject(host_.MakePolylineObject(name, 1, block_layer_, 0, 0.0, Square(0, 0, 50)));
    }
  }

  // Declared first, so the directory outlives the host and the port when the fixture is destroyed.
  testing::TempDir dir_;
  std::string path_;
  cadhost::CadHost host_;
  RecordingUiPort ui_;
  int block_layer_ = 0;
};

TEST_F(WorkspaceTest, WindowStartsWithItsInitialValues) {
  Workspace workspace(host_, ui_, path_, Secret());
  const WindowState& w = workspace.Window();
  EXPECT_EQ(w.MinKrk, 0);
  EXPECT_EQ(w.MaxKrk, 500);
  EXPECT_EQ(w.FolyoOlcek, 3);
  EXPECT_EQ(w.FolyoAdano, "");
  EXPECT_EQ(w.FolyoNo, 1);
  EXPECT_TRUE(w.cxNcUnion);
  EXPECT_TRUE(w.cbKrokiDuzenle);
  EXPECT_FALSE(w.cxClearBolme);
  EXPECT_TRUE(w.cxKomsuLayer);
  EXPECT_TRUE(w.area_checks);
  EXPECT_TRUE(w.point_checks);
  EXPECT_TRUE(w.overlap_check);
  EXPECT_FALSE(w.edit_report);
  EXPECT_FALSE(w.write_pdf);
  EXPECT_FALSE(w.write_rtf);
  // The database path is already in the window state after construction, while the session is
  // still closed.
  EXPECT_EQ(w.editDbName, path_);
  EXPECT_FALSE(workspace.IsOpen());
  EXPECT_FALSE(workspace.DrawingRead());
  EXPECT_EQ(workspace.GetExportTarget(), ExportTarget::kNone);
  // The drawing has three blocks by now, but the list is filled on opening and not by the
  // constructor.
  EXPECT_EQ(workspace.adalistbox().Count(), 0);
}

TEST_F(WorkspaceTest, OpeningResolvesRolesAndFillsTheBlockList) {
  Workspace workspace(host_, ui_, path_, Secret());
  ASSERT_TRUE(workspace.Open()) << (ui_.Errors().empty() ? "" : ui_.Errors().front());
  EXPECT_TRUE(workspace.IsOpen());
  // No message is expected because the rows of SetUp cover the roles and no other session holds
  // the database, so the compaction is not skipped.
  EXPECT_TRUE(ui_.Informations().empty());
  EXPECT_EQ(workspace.Roles().RoleBlockLayer, "ADA");
  EXPECT_DOUBLE_EQ(workspace.Roles().RoleBlockNoHeight, 3.0);
  EXPECT_EQ(workspace.Profile().Tampon(), 30);
  EXPECT_EQ(db::RecordedCurrentProfile(workspace.Database()), workspace.ProfileId());
  std::vector<std::string> texts;
  for (const BlockItem& item : workspace.adalistbox().Items()) {
    texts.push_back(item.text);
    EXPECT_FALSE(item.checked);
  }
  // Text order, not numeric order: "105" comes before "12" because '0' sorts before '2'.
  EXPECT_EQ(texts, (std::vector<std::string>{"105", "12", "9"}));
}

// What shows whether a file was written or replaced.
struct FileState {
  // The inode shows a file replaced by another under the same name, even when the bytes are equal;
  // the bytes show a change made in place. Either one alone would miss a case.
  ino_t inode = 0;
  std::string bytes;
  bool operator==(const FileState&) const = default;
};

// The status starts zeroed, so a path that cannot be read gives inode 0 and no bytes.
FileState StateOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  std::ifstream in(path, std::ios::binary);
  return {status.st_ino, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

TEST_F(WorkspaceTest, ReadOnlyAccessOpensTheSessionWithoutWriting) {
  const FileState before = StateOf(path_);
  {
    // The inner scope ends the session before the file is looked at again, so a write made while
    // closing would be noticed too.
    Workspace workspace(host_, ui_, path_, Secret(), DatabaseAccess::kReadOnly);
    ASSERT_TRUE(workspace.Open()) << (ui_.Errors().empty() ? "" : ui_.Errors().front());
    EXPECT_EQ(workspace.Roles().RoleBlockLayer, "ADA");
    EXPECT_EQ(workspace.adalistbox().Count(), 3);
    EXPECT_EQ(db::RecordedCurrentProfile(workspace.Database()), std::nullopt) << "the current profile is not recorded";
  }
  EXPECT_TRUE(StateOf(path_) == before) << "the database was written or replaced";
}

TEST_F(WorkspaceTest, OpeningWhileAnotherSessionHasTheDatabaseSkipsTheCompactionAndSaysSo) {
  RecordingUiPort other_ui;
  // This session stays open until the end of the test, which is what denies the second one
  // exclusive use. It has its own port, so its messages do not mix with those checked below.
  Workspace other(host_, other_ui, path_, Secret());
  ASSERT_TRUE(other.Open());
  Workspace workspace(host_, ui_, path_, Secret());
  ASSERT_TRUE(workspace.Open()) << (ui_.Errors().empty() ? "" : ui_.Errors().front());
  EXPECT_EQ(ui_.Informations(), std::vector<std::string>{"Error opening " + path_ +
                                                         " for exclusive use. It is opened without compaction."});
  // Both sessions work on the same file.
  workspace.Profile().SetFromText("PROJE_ADI", "Ortak");
  workspace.SaveProfile();
  // The edit reaches the other session through the database: one side has to save and the other to
  // reload, as each Workspace holds its own profile values.
  other.ReloadProfile();
  EXPECT_EQ(std::get<std::string>(other.Profile().Get("PROJE_ADI")), "Ortak");
}

TEST_F(WorkspaceTest, OpeningShowsTheRoleMessages) {
  {
    db::Database database(path_, "");
    // The rows are removed before the opening because that is when roles are resolved. Missing
    // roles are not an error: Open succeeds and reports them as messages.
    db::DeleteRoleRows(database, db::FirstProfileId(database));
  }
  Workspace workspace(host_, ui_, path_, Secret());
  ASSERT_TRUE(workspace.Open());
  EXPECT_EQ(ui_.Informations().size(), 5u);
  // Without a role row no layer is known as the block layer, so the list is empty although the
  // drawing still has its three blocks.
  EXPECT_EQ(workspace.adalistbox().Count(), 0);
}

TEST_F(WorkspaceTest, FailedOpeningShowsTheErrorBoxAndStaysClosed) {
  struct Case {
    const char* what;
    std::string path;
    std::string cause;  // part of the message
  };
  const std::string not_db = dir_.File("not.db");
  std::ofstream(not_db) << "not a database";
  const Case cases[] = {
      {"missing file", dir_.File("yok.db"), "yok.db"},
      {"not a database", not_db, "not.db"},
  };
  for (const Case& c : cases) {
    // A fresh port for each case, so that the count of one error box below belongs to that case
    // alone.
    RecordingUiPort ui;
    Workspace workspace(host_, ui, c.path, Secret());
    EXPECT_FALSE(workspace.Open()) << c.what;
    EXPECT_FALSE(workspace.IsOpen()) << c.what;
    ASSERT_EQ(ui.Errors().size(), 1u) << c.what;
    // rfind with position 0 tests for a prefix: the result is 0 when the text starts with it and
    // npos otherwise. The cause is then looked for anywhere in the message.
    EXPECT_EQ(ui.Errors()[0].rfind("Tuvan Yüklenirken hata oluştu..", 0), 0u) << ui.Errors()[0];
    EXPECT_NE(ui.Errors()[0].find(c.cause), std::string::npos) << ui.Errors()[0];
    // A failed opening leaves no database to hand out, so asking for it throws. OpenOrThrow
    // reports the same failure as an exception where Open shows a box and returns false.
    EXPECT_THROW(workspace.Database(), std::logic_error);
    EXPECT_THROW(workspace.OpenOrThrow(), WorkspaceOpenError);
  }
}

TEST_F(WorkspaceTest, AMissingProfileFailsTheOpening) {
  Workspace workspace(host_, ui_, path_, Secret());
  // The request has to come before Open, which loads the profile. The new database has no profile
  // 999, and the message must name the number.
  workspace.RequestProfile(999);
  EXPECT_FALSE(workspace.Open());
  ASSERT_EQ(ui_.Errors().size(), 1u);
  EXPECT_NE(ui_.Errors()[0].find("999"), std::string::npos);
}

TEST_F(WorkspaceTest, BlockChecklistChecksGivenBlocksAndAll) {
  Workspace workspace(host_, ui_, path_, Secret());
  ASSERT_TRUE(workspace.Open());
  BlockChecklist& blocks = workspace.adalistbox();
  // Three names are given but "77" is no block, so the count is 2. Unknown names are passed over
  // without an error.
  EXPECT_EQ(blocks.Check(std::vector<std::string>{"9", "12", "77"}), 2);
  // Checked blocks come back in list order, not in the order they were named.
  EXPECT_EQ(blocks.Checked(), (std::vector<std::string>{"12", "9"}));
  blocks.Check("9", false);
  EXPECT_EQ(blocks.Checked(), std::vector<std::string>{"12"});
  blocks.CheckAll();
  EXPECT_EQ(blocks.Checked(), (std::vector<std::string>{"105", "12", "9"}));
  blocks.CheckAll(false);
  // Position 0 is "105", the first in text order. With three items the positions run from 0 to 2,
  // so 3 is the first one out of range.
  blocks.SetChecked(0, true);
  EXPECT_EQ(blocks.Checked(), std::vector<std::string>{"105"});
  EXPECT_THROW(blocks.SetChecked(3, true), std::out_of_range);
  // Refilling unchecks everything.
  workspace.FillBlockList();
  EXPECT_TRUE(blocks.Checked().empty());
}

TEST_F(WorkspaceTest, LayerUpdateRefillsTheBlockListAndLeavesTheDrawing) {
  Workspace workspace(host_, ui_, path_, Secret());
  ASSERT_TRUE(workspace.Open());
  // Added after the opening, so the list does not know this block until UpdateLayers refills it.
  // As text "10" sorts before "105", which makes it the first of four.
  host_.AddObject(host_.MakePolylineObject("10", 1, block_layer_, 0, 0.0, Square(0, 0, 50)));
  const int objects = host_.Active().ObjectCount();
  const db::LayerUpdateResult result = workspace.UpdateLayers();
  // ADANO, PARSELNO and ESKI are not in the drawing.
  EXPECT_EQ(result.removed, (std::vector<std::string>{"ADANO", "PARSELNO", "ESKI"}));
  // "ADA" and "PARSEL" have both a row and a layer in the drawing and so appear in neither list.
  // Layer "0" is in the drawing without a row; the two others are added although SetUp draws
  // nothing on them.
  EXPECT_EQ(result.added, (std::vector<std::string>{"0", "PARSELMALIK", "PARSELNITELIK"}));
  EXPECT_EQ(workspace.adalistbox().Count(), 4);
  EXPECT_EQ(workspace.adalistbox().Items()[0].text, "10");
  EXPECT_EQ(host_.Active().ObjectCount(), objects);
}

TEST_F(WorkspaceTest, DeleteAllRolesAsksAndDeletesOnlyOnYes) {
  Workspace workspace(host_, ui_, path_, Secret());
  ASSERT_TRUE(workspace.Open());
  // Reads the rows from the database at each call, so the counts show what is stored and not what
  // the workspace keeps in memory.
  const auto rows = [&] { return db::LoadRoleRows(workspace.Database(), workspace.ProfileId()).size(); };
  // The answers are used up in order: the first question gets no and leaves the five rows, the
  // second gets yes and removes them.
  ui_.AnswerConfirmations({false, true});
  EXPECT_FALSE(workspace.DeleteAllRoles());
  EXPECT_EQ(rows(), 5u);
  EXPECT_TRUE(workspace.DeleteAllRoles());
  EXPECT_EQ(rows(), 0u);
  EXPECT_EQ(ui_.Confirmations(), (std::vector<std::string>{"Tüm tabaka ayarları silinecek. Onaylıyor musunuz?",
                                                           "Tüm tabaka ayarları silinecek. Onaylıyor musunuz?"}));
}

TEST_F(WorkspaceTest, SavedProfileEditsSurviveReopening) {
  Workspace workspace(host_, ui_, path_, Secret());
  ASSERT_TRUE(workspace.Open());
  workspace.Profile().Set("Tampon", std::int64_t{12});
  workspace.SaveProfile();
  workspace.Profile().Set("Tampon", std::int64_t{99});
  workspace.ReloadProfile();  // the unsaved edit is dropped
  EXPECT_EQ(workspace.Profile().Tampon(), 12);
  // Open may be called again on an open workspace; the profile is then read anew from the database
  // and still holds the saved 12.
  ASSERT_TRUE(workspace.Open());
  EXPECT_EQ(workspace.Profile().Tampon(), 12);
}

TEST_F(WorkspaceTest, ClosingClearsTheDrawingReadFlagAndTheSets) {
  {
    db::Database database(path_, "");
    // Gives "ADA" the sketch layer role, so that the set has something in it before Close.
    // Otherwise finding it empty afterwards would prove nothing.
    db::EditRoleRow(database, db::FirstProfileId(database), "ADA", {{li::kKrokiLayer, true}}, std::nullopt);
  }
  Workspace workspace(host_, ui_, path_, Secret());
  ASSERT_TRUE(workspace.Open());
  EXPECT_FALSE(workspace.Roles().SketchLayerSet.Empty());
  workspace.SetDrawingRead(true);
  workspace.Close();
  EXPECT_FALSE(workspace.IsOpen());
  EXPECT_FALSE(workspace.DrawingRead());
  EXPECT_TRUE(workspace.Roles().SketchLayerSet.Empty());
}

TEST_F(WorkspaceTest, ZoomToObjectShowsItsGrownExtentAndHighlightsIt) {
  // The expected window grows the extent by a tenth of its size on every side. The 10 by 10 square
  // gets 1 all round; the 20 by 50 shape gets 2 in X and 5 in Y, which shows that the two
  // directions are handled separately.
  struct Case {
    HostPolyline shape;
    host::HostWorldType expected;
  };
  const Case cases[] = {
      {Square(100, 200, 10), host::HostWorldType(HostCoord(99, 199), HostCoord(111, 211))},
      {HostPolyline({HostCoord(0, 0), HostCoord(20, 0), HostCoord(20, 50), HostCoord(0, 50)}, true),
       host::HostWorldType(HostCoord(-2, -5), HostCoord(22, 55))},
  };
  Workspace workspace(host_, ui_, path_, Secret());
  ViewRecorder view;
  host_.Subscribe(&view);
  for (const Case& c : cases) {
    const int index = host_.AddObject(host_.MakePolylineObject("p", 1, block_layer_, 0, 0.0, c.shape));
    // The recorder stays subscribed through the loop, so what the earlier case left is dropped
    // before its calls are counted.
    view.zooms.clear();
    view.highlights.clear();
    workspace.ZoomToObject(index);
    ASSERT_EQ(view.zooms.size(), 1u);
    EXPECT_NEAR(view.zooms[0].LowerCorner().X(), c.expected.LowerCorner().X(), 1e-9);
    EXPECT_NEAR(view.zooms[0].LowerCorner().Y(), c.expected.LowerCorner().Y(), 1e-9);
    EXPECT_NEAR(view.zooms[0].UpperCorner().X(), c.expected.UpperCorner().X(), 1e-9);
    EXPECT_NEAR(view.zooms[0].UpperCorner().Y(), c.expected.UpperCorner().Y(), 1e-9);
    EXPECT_EQ(view.highlights, (std::vector<std::pair<int, int>>{{index, 4}}));
  }
  EXPECT_THROW(workspace.ZoomToObject(12345), host::HostError);
  // The host was given a pointer to a local object, so it is taken back before the recorder goes
  // out of scope.
  host_.Unsubscribe(&view);
}

}  // namespace
}  // namespace kroki::app
