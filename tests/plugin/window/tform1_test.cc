// The tool window linked directly, its boxes and dialogs answered by the
// test: captions and initial values, the lists and their context menu, the
// commands' guard, zooming to a row's object, and pictures of the pages.
#include "plugin/tform1.h"

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

#include "cadhost/cad_host.h"
#include "db/names.h"
#include "db/project_lock.h"
#include "host/host_app.h"
#include "plugin/dialog_sink.h"
#include "plugin/plugin_test_support.h"
#include "plugin/window/window_fixture.h"
#include "sheets/sheet_layers.h"
#include "sketch/sketch_layers.h"
#include "test_support.h"

namespace kroki::testing {
namespace {

// Records what the host was asked to show.
class ViewRecorder final : public host::ViewListener {
 public:
  // Stores a copy of the box, so the test can still read it after the recorder has been
  // unsubscribed from the host.
  void OnZoom(const host::HostWorldType& window) override { zooms.push_back(window); }
  // The object's index comes first and the mode second; the zoom test compares the whole pair.
  void OnHighlight(int index, int mode) override { highlights.emplace_back(index, mode); }
  std::vector<host::HostWorldType> zooms;
  std::vector<std::pair<int, int>> highlights;
};

using testing::U;

TEST_F(TForm1Test, FreshWindowShowsTheSettingsPageWithTheInitialValues) {
  EXPECT_EQ(window_->windowTitle(), U("TUVAN----Velmar Kroki Programı"));
  // frameGeometry() counts the window frame in, so 605 by 650 is the outer size and (30, 100) the
  // outer corner, not those of the client area.
  EXPECT_EQ(window_->frameGeometry(), QRect(30, 100, 605, 650));
  EXPECT_TRUE(window_->windowFlags() & Qt::Tool);
  EXPECT_TRUE(window_->windowFlags() & Qt::WindowStaysOnTopHint);
  auto* pages = Find<QTabWidget>("cxPageControl1");
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(pages->tabText(pages->currentIndex()), U("Ayarlar"));
  auto* settings = Find<QTabWidget>("cxPageControl2");
  EXPECT_EQ(settings->tabText(settings->currentIndex()), U("Tabaka Ayarları"));
  EXPECT_EQ(Find<QSpinBox>("MinKrk")->value(), 0);
  EXPECT_EQ(Find<QSpinBox>("MaxKrk")->value(), 500);
  EXPECT_EQ(Find<QSpinBox>("FolyoOlcek")->value(), 3);
  EXPECT_EQ(Find<QSpinBox>("FolyoNo")->value(), 1);
  EXPECT_EQ(Find<QLineEdit>("FolyoAdano")->text(), QString());
  // The whole text is compared, not its end: a window that logs anything more while it opens fails
  // here.
  EXPECT_EQ(Log(), "Kontrol");
  EXPECT_TRUE(dialogs_.errors.empty());
  EXPECT_EQ(Find<QLineEdit>("editDbName")->text().toStdString(), project_.Database());
}

TEST_F(TForm1Test, PagesCarryTheirCaptions) {
  // Keyed by the tab widget's object name, with the captions in tab order. Adding, removing or
  // moving a tab has to be followed here.
  const std::map<std::string, std::vector<const char*>> pages = {
      {"cxPageControl1", {"Ayarlar", "İşlemler", "Kroki Listesi", "Kontroller/Raporlar"}},
      {"cxPageControl2", {"Tabaka Ayarları", "Kroki Ayarları", "Askı Bilgileri"}},
      {"cxPageControl5", {"Ayarlar", "Ayarlar2"}},
      {"cxPageControl3", {"Kroki İşlemleri", "Folya İşlemleri"}},
  };
  for (const auto& [name, captions] : pages) {
    auto* tabs = Find<QTabWidget>(name.c_str());
    // Has to be an ASSERT: the loop below runs to the window's tab count and uses it to index
    // captions, so with an extra tab it would read past the end of the vector.
    ASSERT_EQ(tabs->count(), static_cast<int>(captions.size())) << name;
    for (int i = 0; i < tabs->count(); ++i) EXPECT_EQ(tabs->tabText(i), U(captions[i])) << name;
  }
  // The check lists, chosen by name from a column beside them.
  const std::vector<const char*> lists = {"Alan Kontrolü",     "Çakışan Parseller", "Nokta Kontrolleri", "Küme Listesi",
                                          "Koordinat Listesi", "Komşu Adı",         "Çakışan Objeler"};
  // Unlike the other names of this pattern this one is a QListWidget, so its captions are item
  // texts and not tab texts. The row order matters elsewhere too: EveryPageRendersAtTheWindowsSize
  // picks row 4, "Koordinat Listesi", by number.
  auto* selector = Find<QListWidget>("cxPageControl4");
  ASSERT_EQ(selector->count(), static_cast<int>(lists.size()));
  for (int i = 0; i < selector->count(); ++i) EXPECT_EQ(selector->item(i)->text(), U(lists[i]));
  // "Askı Bilgileri" is never shown.
  EXPECT_FALSE(Find<QTabWidget>("cxPageControl2")->isTabVisible(2));
}

// A control of the window: its caption, whether the user sees it, and its
// initial tick for switches.
struct ControlCase {
  // The object name the control is found by. It also becomes the last part of the test's name, so
  // it must be unique in the table and made of letters, digits and underscores only.
  const char* name;
  const char* caption;
  // Compared with the control's own hidden flag, so a control on a page that is not in front still
  // counts as shown.
  bool shown;
  // Empty for plain buttons, whose tick is then not looked at. An explicit false is a real
  // expectation: the switch must start unticked.
  std::optional<bool> checked;
};

// Found by GoogleTest through the argument's namespace. Without it a failing case would be printed
// as the raw bytes of the struct instead of the control's name.
void PrintTo(const ControlCase& c, std::ostream* out) { *out << c.name; }

// Joins the window fixture with the table of cases, so each ControlCase is a test of its own with
// its own fixture object, and one wrong caption does not hide the next.
class ControlTest : public TForm1Test, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlTest, HasItsCaptionVisibilityAndInitialValue) {
  const ControlCase& c = GetParam();
  // QAbstractButton is the common base of push buttons and check boxes, which lets one test body
  // serve both kinds.
  auto* control = Find<QAbstractButton>(c.name);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->text(), U(c.caption));
  EXPECT_EQ(!control->isHidden(), c.shown);
  // Tests whether an expectation exists, not its value: a case with checked = false gets in here
  // and is compared through *c.checked.
  if (c.checked) {
    EXPECT_EQ(control->isChecked(), *c.checked);
  }
}

// One row for each control, those the user sees first and the hidden ones after them. The function
// at the end names each test after its control, so a single one can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlTest,
    ::testing::Values(
        ControlCase{"btnSil", "Sil", true, {}}, ControlCase{"btnGuncelle", "Güncelle", true, {}},
        ControlCase{"btnKaydet1", "Kaydet", true, {}}, ControlCase{"btnKaydet2", "Kaydet", true, {}},
        ControlCase{"BtnIsaretle", "İşaretle/Kaldır", true, {}}, ControlCase{"BtnKaldir", "Kaldır", true, {}},
        ControlCase{"cxbMeskun", "Meskun", true, {}}, ControlCase{"cxBtnAdaSec", "Seç", true, {}},
        ControlCase{"btnGrafikOku", "Grafik oku", true, {}}, ControlCase{"btnAdaKume", "Adaları Al", true, {}},
        ControlCase{"btnAdabol", "Ada Böl", true, {}}, ControlCase{"btnUnion", "Bölme Birleştır", true, {}},
        ControlCase{"btnManuelBol", "Manuel Böl", true, {}},
        ControlCase{"cxButton11", "Parsellerden Bölme Oluştur", true, {}},
        ControlCase{"cxButton12", "Parsel Bölme Değiştir", true, {}}, ControlCase{"cxButton6", "Bölme Ayır", true, {}},
        ControlCase{"btnKaydet", "Kaydet", true, {}}, ControlCase{"btnkroki", "Kroki Oluştur", true, {}},
        ControlCase{"btnFolyo", "Folyo Aç", true, {}}, ControlCase{"btnTekDosya", "Tek Dosya Oluştur", true, {}},
        ControlCase{"btnKontrol", "Kontrol", true, {}}, ControlCase{"cxAlanKontrol", "Alan Kontrolleri", true, true},
        ControlCase{"cxNoktaKontrol", "Nokta Kontrolleri", true, true},
        ControlCase{"cxCakismaKontrol", "Çakışma Kontrolü", true, true},
        ControlCase{"btnKoordineOzet", "Koordine Özet", true, {}}, ControlCase{"btnAlanOzet", "Alan Özet", true, {}},
        ControlCase{"btnCepheliAlan", "Cepheli Alan", true, {}},
        ControlCase{"cxRaporDuzenle", "Raporu Düzenle", true, false}, ControlCase{"cxPdf", "PDF oluştur", true, false},
        ControlCase{"cxRtf", "Word (RTF) oluştur", true, false},
        ControlCase{"cbKrokiDuzenle", "Kroki Düzenle", true, true},
        ControlCase{"cxClearBolme", "Bölmeleri Sırala", true, false},
        // Never shown.
        ControlCase{"btnGenislet", "Genişlet", false, {}}, ControlCase{"btnAskiOku", "Askı oku", false, {}},
        ControlCase{"btnTest", "Test", false, {}}, ControlCase{"btnTamponAt", "Tampon At", false, {}},
        ControlCase{"btnArsiv", "Arşiv Oluştur", false, {}}, ControlCase{"btnIrtifak", "İrtifak Alan", false, {}},
        ControlCase{"btnFont", "Font", false, {}}, ControlCase{"btnBaglan", "Bağlan", false, {}},
        ControlCase{"cxBlokOlustur", "Blok Oluştur", false, false}, ControlCase{"cxNcUnion", "NcUnion", false, true},
        ControlCase{"cxAskiMalik", "Malik/Nitelik Askıdan Al", false, false},
        ControlCase{"cxKomsuLayer", "Komşu Adları Ayrı Tabakada", false, true},
        ControlCase{"cxKenarlasma", "Kenarlaşma Kontrolü", false, false}),
    [](const ::testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

TEST_F(TForm1Test, HiddenEditsExistAndStayHidden) {
  for (const char* name : {"editDbName", "edtTaramaLt", "NOTOLCU", "NOTSINIR"}) {
    // Hidden does not mean unused: editDbName carries the path of the project's database, which
    // the first test reads from it.
    auto* edit = Find<QLineEdit>(name);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isHidden()) << name;
  }
}

TEST_F(TForm1Test, ListsHaveTheirColumnCaptions) {
  const std::map<std::string, std::vector<const char*>> grids = {
      {"cxGrid4", {"Ada No", "Ada Alan", "Toplam Parsel Alan", "Fark", "Parsel Sayısı"}},
      {"cxGrid5", {"Hata", "Parsel 1", "Parsel 2", "Çakışma m2"}},
      {"cxGrid6", {"Hata", "Parsel", "NoktaNo"}},
      {"cxGridKume", {"Adi", "giscode", "ADA", "SIRA"}},
      {"cxGridKoor", {"ADA", "PARSEL", "Y", "X", "NOKTA ADI", "TİP", "TABAKA"}},
      {"cxGrid9", {"Komşu Adı", "Komşu Kroki Adı"}},
      {"cxGrid7", {"Tabaka Adı", "Parsel No"}},
  };
  for (const auto& [name, captions] : grids) {
    // The captions are read from the model behind the view, in column order. Other tests address
    // these columns by number, such as column 3 of cxGrid4 for the difference and column 2 of
    // cxGridKume for the block, so a moved column breaks them as well.
    QAbstractItemModel* model = Find<QTableView>(name.c_str())->model();
    // Stops before the loop, which indexes captions by the model's column count.
    ASSERT_EQ(model->columnCount(), static_cast<int>(captions.size())) << name;
    for (int i = 0; i < model->columnCount(); ++i) {
      EXPECT_EQ(model->headerData(i, Qt::Horizontal).toString(), U(captions[i])) << name;
    }
  }
  for (const char* name : {"cxGrid5Yaklas", "cxGrid6Yaklas", "cxGrid7Yaklas"}) {
    EXPECT_EQ(Find<QPushButton>(name)->text(), U("Yaklaş"));
  }
}

// The export itself is replaced by a hook that only notes which list it was asked for. Menus are
// then opened on several lists and the action triggered in between, so the order of the noted
// targets shows which list each trigger took.
TEST_F(TForm1Test, ExcelExportTargetsTheListWhoseMenuWasOpened) {
  std::vector<app::ExportTarget> exported;
  plugin::CommandHooks hooks;
  hooks.export_list = [&](app::Workspace&, app::ExportTarget target) { exported.push_back(target); };
  // Hooks are handed over when a window is opened, so the fixture's window is closed first and a
  // new one opened with them. Widgets may only be looked up after that, or they would belong to
  // the old window.
  window_->close();
  Open(hooks);
  auto* menu = Find<QMenu>("PopupMenu1");
  QAction* excel = nullptr;
  // The action is looked up by its caption, so a changed caption leaves excel null and the
  // assertion below ends the test before it is used.
  for (QAction* action : menu->actions()) {
    if (action->text() == U("Excele Gönder")) excel = action;
  }
  ASSERT_NE(excel, nullptr);
  // Before any menu was opened there is nothing to export.
  excel->trigger();
  EXPECT_TRUE(exported.empty());
  // Sends the signal a right click would cause, without needing a mouse position on the screen,
  // and hides the menu again so that it does not stay open over the next step.
  const auto open_menu_on = [&](const char* grid) {
    emit Find<QTableView>(grid)->customContextMenuRequested(QPoint(5, 5));
    menu->hide();
  };
  open_menu_on("cxGrid5");
  excel->trigger();
  open_menu_on("cxGrid4");
  excel->trigger();
  // Opened but not followed by a trigger: the menu on cxGridKoor takes its place, so the three
  // triggers from here back and forward give three targets and none for cxGrid9.
  open_menu_on("cxGrid9");
  open_menu_on("cxGridKoor");
  excel->trigger();
  EXPECT_EQ(exported, (std::vector<app::ExportTarget>{app::ExportTarget::kOverlappingParcels,
                                                      app::ExportTarget::kAreaCheck, app::ExportTarget::kPointList}));
  // The window keeps the object name of the list whose menu was opened last, and keeps it after
  // the export has run.
  EXPECT_EQ(window_->property("exportTarget").toString(), "cxGridKoor");
}

TEST_F(TForm1Test, CommandWithoutItsOperationSaysSoInTheLog) {
  window_->close();
  // Default hooks hold no operation for the command, so the click has nothing to run. The answer
  // goes to the log under the button's caption, and no error box appears.
  Open(plugin::CommandHooks());
  Find<QPushButton>("btnKontrol")->click();
  EXPECT_TRUE(Log().endsWith(U("\"Kontrol\" bu sürümde yok.")));
  EXPECT_TRUE(dialogs_.errors.empty());
}

// click() returns only when the command has ended, so the hook's body is the moment at which the
// command runs. What can only be seen then is noted there and checked after the click.
TEST_F(TForm1Test, CommandsAreDisabledAndNotReentrantWhileOneRuns) {
  int runs = 0;
  // Starts as true so that a hook that never ran cannot pass for one that found the buttons
  // disabled.
  bool others_enabled = true;
  plugin::CommandHooks hooks;
  hooks.kontrol = [&](app::Workspace& session) {
    ++runs;
    // Covers another command's button and the running command's own; one of them still enabled is
    // enough to make this true.
    others_enabled = Find<QPushButton>("btnGrafikOku")->isEnabled() || Find<QPushButton>("btnKontrol")->isEnabled();
    // A second click while running is dropped; closing is refused.
    Find<QPushButton>("btnKontrol")->click();
    // Asked for from inside the command, when the window's session is still in use by it. The
    // visibility check after the run shows that the request had no effect.
    window_->close();
    session.Ui().Log("Kontrol çalıştı");
  };
  window_->close();
  Open(hooks);
  Find<QPushButton>("btnKontrol")->click();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(others_enabled);
  EXPECT_TRUE(window_->isVisible());
  // Disabling lasts for the run only; a button left disabled would lock the user out after the
  // first command.
  EXPECT_TRUE(Find<QPushButton>("btnGrafikOku")->isEnabled());
  EXPECT_TRUE(Log().endsWith(U("Kontrol çalıştı")));
}

TEST_F(TForm1Test, AreaListShowsBlocksWithAPositiveDifferenceInRed) {
  db::Database& database = window_->Session().Database();
  // Block 7 has 1000.0 against parcels of 400.0 + 590.0 = 990.0, a difference of 10.00. Block 8
  // has 500.0 against a single parcel of 500.0, a difference of 0.00, the limit case that must not
  // turn red. The old rows go first so that exactly these two blocks are listed.
  database.Exec(
      "DELETE FROM ada; DELETE FROM ParselGeo;"
      "INSERT INTO ada (adi, alan) VALUES ('7', 1000.0), ('8', 500.0);"
      "INSERT INTO ParselGeo (ADI, ADA, PARSEL, ALAN) VALUES ('7/1', '7', '1', 400.0), ('7/2', '7', '2', 590.0),"
      "('8/1', '8', '1', 500.0);");
  // The rows were written straight to the database, past the window, so the page with the lists is
  // opened only after they are in.
  Find<QTabWidget>("cxPageControl1")->setCurrentIndex(3);
  QAbstractItemModel* model = Find<QTableView>("cxGrid4")->model();
  ASSERT_EQ(model->rowCount(), 2);
  // Ordered by the difference, largest first.
  EXPECT_EQ(model->index(0, 0).data().toString(), "7");
  EXPECT_EQ(model->index(0, 3).data().toString(), "10.00");
  EXPECT_EQ(model->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
  EXPECT_EQ(model->index(1, 3).data().toString(), "0.00");
  // No colour at all is expected, not black: an invalid value leaves the choice to the view's own
  // palette.
  EXPECT_FALSE(model->index(1, 0).data(Qt::ForegroundRole).isValid());
  EXPECT_EQ(Find<QLabel>("cxGrid4Footer")->text(), U("2 kayıt"));
}

TEST_F(TForm1Test, ZoomShowsTheRowsObjectInTheHostView) {
  int index = -1;
  {
    // Takes the first object the scan gives, whatever it is, and remembers its index. The braces
    // end the scan before the window works with the same host.
    host::HostScan scan = host_.BeginScan(std::nullopt, {}, {});
    host::HostObject object;
    ASSERT_TRUE(scan.NextObject(object));
    index = scan.CurrentIndex();
  }
  // PARSELPos is the link between a row and the drawing: it holds the object's index in the host,
  // and the zoom has to find the object by it.
  window_->Session()
      .Database()
      .Prepare("INSERT INTO ParselCakisan (TABAKA, PARSEL, PARSELPos) VALUES (?, ?, ?)")
      .BindAll("YAPI", "101/1", index)
      .Run();
  ViewRecorder view;
  host_.Subscribe(&view);
  Find<QTabWidget>("cxPageControl1")->setCurrentIndex(3);
  auto* grid = Find<QTableView>("cxGrid7");
  ASSERT_EQ(grid->model()->rowCount(), 1);
  // The zoom button works on the current row, so one has to be made current before the click.
  grid->setCurrentIndex(grid->model()->index(0, 0));
  Find<QPushButton>("cxGrid7Yaklas")->click();
  // The recorder is a local object and the host was given its address, so it is taken off before
  // the test can end.
  host_.Unsubscribe(&view);
  ASSERT_EQ(view.zooms.size(), 1u);
  ASSERT_EQ(view.highlights.size(), 1u);
  EXPECT_EQ(view.highlights[0], std::make_pair(index, 4));
  // The object's box grown by a tenth of its size on each side.
  host::HostWorldType box = host_.ReadObject(index).Extent();
  // A tenth of the width. For a box from x = 100 to x = 150 it is 5, so the view has to start at x
  // = 95.
  const double dx = (box.UpperCorner().X() - box.LowerCorner().X()) / 10.0;
  EXPECT_NEAR(view.zooms[0].LowerCorner().X(), box.LowerCorner().X() - dx, 1e-9);
  EXPECT_TRUE(dialogs_.errors.empty());
}

TEST_F(TForm1Test, DeleteAllRolesAsksFirstAndKeepsThemOnNo) {
  QAbstractItemModel* roles = Find<QTableView>("cxGridLayer")->model();
  const int before = roles->rowCount();
  // With an empty list "unchanged" and "deleted" would look the same, so there must be roles to
  // begin with.
  ASSERT_GT(before, 0);
  // The answer the test's dialogs give to the next question; the question itself is collected in
  // confirmations.
  dialogs_.confirm_answer = false;
  Find<QPushButton>("btnSil")->click();
  ASSERT_EQ(dialogs_.confirmations.size(), 1u);
  EXPECT_EQ(dialogs_.confirmations[0], "Tüm tabaka ayarları silinecek. Onaylıyor musunuz?");
  EXPECT_EQ(roles->rowCount(), before);
  dialogs_.confirm_answer = true;
  Find<QPushButton>("btnSil")->click();
  // Read through the model fetched at the start, so the deletion has to show in the list that is
  // already open.
  EXPECT_EQ(roles->rowCount(), 0);
}

TEST_F(TForm1Test, BlockListCommandsTickByBuildingsAndByNumberRange) {
  Find<QPushButton>("btnGrafikOku")->click();
  auto* blocks = Find<QListWidget>("adalistbox");
  ASSERT_EQ(blocks->count(), 3);
  const auto ticked = [&] {
    std::vector<std::string> texts;
    for (int i = 0; i < blocks->count(); ++i) {
      if (blocks->item(i)->checkState() == Qt::Checked) texts.push_back(blocks->item(i)->text().toStdString());
    }
    return texts;
  };
  Find<QPushButton>("BtnIsaretle")->click();
  EXPECT_EQ(ticked(), (std::vector<std::string>{"101", "102", "103"}));
  Find<QPushButton>("BtnKaldir")->click();
  EXPECT_TRUE(ticked().empty());

  // "Meskun": blocks with more than four buildings.
  db::Database& database = window_->Session().Database();
  // The drawing's own buildings are removed so that the counts below are exact.
  database.Exec("DELETE FROM yapi;");
  // Five buildings in block 102 and four in 103 stand on either side of the limit: 5 is more than
  // 4 and is ticked, 4 is not. Block 101 has none.
  for (int i = 0; i < 5; ++i) database.Exec("INSERT INTO yapi (ADA, PARSEL, ADI) VALUES ('102', '102/1', 'A');");
  for (int i = 0; i < 4; ++i) database.Exec("INSERT INTO yapi (ADA, PARSEL, ADI) VALUES ('103', '103/1', 'A');");
  Find<QPushButton>("cxbMeskun")->click();
  EXPECT_EQ(ticked(), (std::vector<std::string>{"102"}));

  // "Seç": exactly the blocks of the range.
  blocks->item(0)->setCheckState(Qt::Checked);
  // Both ends belong to the range. Block 101, ticked just before, lies outside it and must lose
  // its tick, so the range replaces the ticks and does not add to them.
  Find<QLineEdit>("cxIlkAda")->setText("102");
  Find<QLineEdit>("cxSonAda")->setText("103");
  Find<QPushButton>("cxBtnAdaSec")->click();
  EXPECT_EQ(ticked(), (std::vector<std::string>{"102", "103"}));
  EXPECT_TRUE(dialogs_.errors.empty());

  // A block number that is not a whole number makes the range fail.
  database.Exec("INSERT INTO ada (adi) VALUES ('11a');");
  // The fields still say 102 to 103, but the one block named 11a is enough to fail the whole
  // command. The ticks of the earlier range do not survive the failure.
  Find<QPushButton>("cxBtnAdaSec")->click();
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_NE(dialogs_.errors[0].find("11a"), std::string::npos);
  EXPECT_TRUE(ticked().empty());
}

// From the drawing to the sketches of one block, as a surveyor clicks
// through the window: the sketch list shows what the run wrote.
TEST_F(TForm1Test, SketchRunWritesTheSheetsOfTheTickedBlockIntoTheSketchList) {
  // The sketches need a template and a folder to go to, and both are laid out in the project's
  // folder before the window's commands run. The template is made by the command line program,
  // whose output is shown if it fails.
  std::filesystem::create_directory(project_.Dir().Path() / "templates");
  const CommandResult made = RunKroki("template new " + ShellQuote(project_.Dir().File("templates/kroki_sablon.ncz")));
  ASSERT_EQ(made.exit_code, 0) << made.output;
  std::filesystem::create_directory(project_.Dir().Path() / "kroki");
  // The order of the clicks matters: reading fills the block list, the tick picks a block from it,
  // the division makes that block's sheets, and the sketches are drawn from the sheets.
  Find<QPushButton>("btnGrafikOku")->click();
  auto* blocks = Find<QListWidget>("adalistbox");
  blocks->item(0)->setCheckState(Qt::Checked);
  Find<QPushButton>("btnAdabol")->click();
  Find<QPushButton>("btnkroki")->click();
  ASSERT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
  int sheets = 0;
  QAbstractItemModel* sheet_list = Find<QTableView>("cxGridKume")->model();
  // Column 2 is "ADA"; each comparison adds 1 for a sheet of block 101 and 0 for others.
  for (int row = 0; row < sheet_list->rowCount(); ++row) sheets += sheet_list->index(row, 2).data() == "101";
  ASSERT_GT(sheets, 0);
  auto* pages = Find<QTabWidget>("cxPageControl1");
  pages->setCurrentIndex(2);
  auto* sketches = Find<QListWidget>("cxkrokiList");
  // One sketch file for each sheet of the ticked block, no more and no fewer.
  ASSERT_EQ(sketches->count(), sheets);
  EXPECT_TRUE(sketches->item(0)->text().startsWith("101_"));
  EXPECT_TRUE(sketches->item(0)->text().endsWith(".ncz"));
  // The progress display is gone once the run has ended.
  EXPECT_TRUE(Find<QProgressBar>("pbIlerleme")->isHidden());

  // The window runs under a Turkish locale here (plugin_test_support.h):
  // koor holds its coordinates as numbers, and the frontages of a sketch
  // are written with a decimal point.
  db::Statement koor = window_->Session().Database().Prepare(
      "SELECT count(*), coalesce(sum(typeof(x) = 'real' AND typeof(y) = 'real'), 0) FROM koor");
  ASSERT_TRUE(koor.Step());
  // Needed beside the next check, which an empty table would pass with 0 equal to 0. For the same
  // reason the query turns the sum over no rows, which is null, into 0.
  EXPECT_GT(koor.Int(0), 0);
  EXPECT_EQ(koor.Int(1), koor.Int(0));
  cadhost::CadHost sketch_host;
  sketch_host.OpenDrawing(project_.Dir().File("kroki/" + sketches->item(0)->text().toStdString()));
  const int frontage_layer = sketch_host.Layers().IndexOf(sketch::kFrontageLayer);
  ASSERT_GT(frontage_layer, 0);
  int frontages = 0;
  // Reads the finished sketch file in a host of its own, limited to texts on the frontage layer,
  // so commas in other texts do not count.
  host::HostScan scan = sketch_host.BeginScan(std::nullopt, {frontage_layer}, {host::kTypeText});
  while (scan.Next()) {
    const std::string text = scan.Current().TextValue();
    EXPECT_EQ(text.find(','), std::string::npos) << text;
    // Counts the texts that do have a decimal point. Without the check after the loop, a sketch
    // with no frontages would pass, since it has no commas either.
    frontages += text.find('.') != std::string::npos;
  }
  EXPECT_GT(frontages, 0);
}

// The project drawing kept in the sketch folder under a sheet's name: the
// run leaves it alone and says so.
TEST_F(TForm1Test, SketchRunNeverWritesOverTheProjectDrawing) {
  std::filesystem::create_directory(project_.Dir().Path() / "templates");
  const CommandResult made = RunKroki("template new " + ShellQuote(project_.Dir().File("templates/kroki_sablon.ncz")));
  ASSERT_EQ(made.exit_code, 0) << made.output;
  std::filesystem::create_directory(project_.Dir().Path() / "kroki");
  // Block 101's first sheet is 101_1, so its sketch would get exactly this path: the name is
  // chosen to make the run collide with the drawing that is open.
  const std::string drawing = project_.Dir().File("kroki/101_1.ncz");
  std::filesystem::copy_file(project_.Drawing(), drawing);
  // The surveyor works on that drawing: the window is opened on it.
  window_->close();
  // Carries out deletions that were put off until later, so that nothing of the closed window is
  // left when its drawing is closed in the host.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  host_.RunCommand("CLOSE ACTIVEPROJECT");
  host_.OpenDrawing(drawing);
  Open();
  Find<QPushButton>("btnGrafikOku")->click();
  Find<QListWidget>("adalistbox")->item(0)->setCheckState(Qt::Checked);
  Find<QPushButton>("btnAdabol")->click();
  Find<QPushButton>("btnkroki")->click();
  EXPECT_NE(Log().toStdString().find("101_1 Nolu kümenin krokisi projenin kendi dosyasının yerine yazılamaz"),
            std::string::npos)
      << Log().toStdString();
  // Still the project drawing, saved with its division, not a sketch.
  cadhost::CadHost saved;
  // A fresh host reads the file from disk, so the checks below see what was really saved and not
  // what the window's host has in memory.
  saved.OpenDrawing(drawing);
  EXPECT_GT(saved.Layers().IndexOf(sheets::kSheetLayer), 0);
  EXPECT_LT(saved.Layers().IndexOf("SABLON_CERCEVE"), 0);
  // The parcels are still in the file, which shows that the surveyor's own content survived the
  // refused sketch.
  EXPECT_FALSE(saved.Active().OnLayers({saved.Layers().IndexOf("PARSEL")}).empty());
}

// A command line run that holds the project: the window's command does
// not run (the window does not wait either) and its log says why; once the
// project is free the same click works.
TEST_F(TForm1Test, CommandDoesNotRunWhileAnotherProcessHoldsTheProject) {
  Find<QPushButton>("btnGrafikOku")->click();
  Find<QListWidget>("adalistbox")->item(0)->setCheckState(Qt::Checked);
  const auto sheets = [&] { return Find<QTableView>("cxGridKume")->model()->rowCount(); };
  // Starting from zero, a row that appears later can only come from a division that ran.
  ASSERT_EQ(sheets(), 0);
  // Held in an optional so that the test can let the project go in the middle. The lock is taken
  // here with no waiting time, and its purpose, "divided", comes back in the window's log as
  // "bölme sürüyor".
  std::optional<db::ProjectLock> other =
      db::ProjectLock::Exclusive(project_.Database(), "divided", nullptr, std::chrono::milliseconds(0));
  Find<QPushButton>("btnAdabol")->click();
  EXPECT_EQ(sheets(), 0);
  const std::string log = Log().toStdString();
  EXPECT_NE(log.find("\"Ada Böl\" çalıştırılmadı: " + project_.Database() +
                     " projesi başka bir işlemde kullanılıyor (bölme sürüyor"),
            std::string::npos)
      << log;
  // Destroys the lock and so frees the project. The second click differs from the first in nothing
  // else, so the rows it brings show that the lock alone held the command back.
  other.reset();
  Find<QPushButton>("btnAdabol")->click();
  EXPECT_GT(sheets(), 0);
  // While the window's command ran it held the project: it is free again.
  EXPECT_TRUE(db::ProjectLock::TryExclusive(project_.Database(), "checked"));
}

TEST_F(TForm1Test, NeighbourNamesAreAddedEditedAndDeletedInTheirList) {
  db::Database& database = window_->Session().Database();
  // Reads the table itself and not the model, so the test can tell what is stored from what is
  // only shown.
  const auto stored = [&] {
    std::vector<std::string> rows;
    db::Statement all = database.Prepare("SELECT KOMSU_ADI, KOMSU_RAPOR_ADI FROM tblListeKomsuAd ORDER BY KOMSU_ADI");
    while (all.Step()) rows.push_back(all.Text(0) + "=" + all.Text(1));
    return rows;
  };
  database.Exec("DELETE FROM tblListeKomsuAd;");
  Find<QTabWidget>("cxPageControl1")->setCurrentIndex(3);
  auto* grid = Find<QTableView>("cxGrid9");
  QAbstractItemModel* model = grid->model();
  ASSERT_EQ(model->rowCount(), 0);

  // The new row exists in the list first and reaches the table when its name is set, which is why
  // the two are compared separately from here on.
  Find<QPushButton>("btnKomsuEkle")->click();
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_TRUE(stored().empty());  // not stored before it has a name
  EXPECT_TRUE(model->setData(model->index(0, 0), "YOL"));
  EXPECT_TRUE(model->setData(model->index(0, 1), "Kadastro Yolu"));
  EXPECT_EQ(stored(), (std::vector<std::string>{"YOL=Kadastro Yolu"}));
  // Renaming has to change the stored row: had it added a second one, stored() would also return
  // "YOL=Kadastro Yolu".
  EXPECT_TRUE(model->setData(model->index(0, 0), "YOL 1"));
  EXPECT_EQ(stored(), (std::vector<std::string>{"YOL 1=Kadastro Yolu"}));
  EXPECT_EQ(Find<QLabel>("cxGrid9Footer")->text(), U("1 kayıt"));

  // Deletion takes the current row, which the edits through the model have not set.
  grid->setCurrentIndex(model->index(0, 0));
  Find<QPushButton>("btnKomsuSil")->click();
  EXPECT_EQ(model->rowCount(), 0);
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(Find<QLabel>("cxGrid9Footer")->text(), U("0 kayıt"));
  EXPECT_TRUE(dialogs_.errors.empty());
}

// Pictures of every page, written to KROKI_SCREENSHOT_DIR when it is set
// (to look at them), into the test's folder otherwise.
TEST_F(TForm1Test, EveryPageRendersAtTheWindowsSize) {
  Find<QPushButton>("btnGrafikOku")->click();
  const char* folder_variable = std::getenv("KROKI_SCREENSHOT_DIR");
  // The variable may name a folder that lies outside the test's own. It has to exist already,
  // because saving a picture does not create folders and would fail.
  const std::filesystem::path folder = folder_variable != nullptr ? folder_variable : project_.Dir().Path();
  auto* pages = Find<QTabWidget>("cxPageControl1");
  // The steps build on each other and must stay in this order. "ayarlar_kroki2" only switches the
  // inner tabs and relies on the step before it having opened "Kroki Ayarları"; "islemler_folyo"
  // and "kontroller_koordinat" likewise need the page their predecessor chose.
  const std::vector<std::pair<std::string, std::function<void()>>> shots = {
      {"ayarlar_tabaka", [&] { pages->setCurrentIndex(0); }},
      {"ayarlar_kroki1",
       [&] {
         Find<QTabWidget>("cxPageControl2")->setCurrentIndex(1);
         Find<QTabWidget>("cxPageControl5")->setCurrentIndex(0);
       }},
      {"ayarlar_kroki2", [&] { Find<QTabWidget>("cxPageControl5")->setCurrentIndex(1); }},
      {"islemler", [&] { pages->setCurrentIndex(1); }},
      {"islemler_folyo", [&] { Find<QTabWidget>("cxPageControl3")->setCurrentIndex(1); }},
      {"kroki_listesi", [&] { pages->setCurrentIndex(2); }},
      {"kontroller", [&] { pages->setCurrentIndex(3); }},
      {"kontroller_koordinat", [&] { Find<QListWidget>("cxPageControl4")->setCurrentRow(4); }},
  };
  for (const auto& [name, show] : shots) {
    show();
    // Lets the pending layout and paint events of the page switch run, so the picture shows the
    // page in its final arrangement.
    QCoreApplication::processEvents();
    const QImage picture = window_->grab().toImage();
    // grab() measures in device pixels and size() in logical ones; the two agree at a scale factor
    // of 1. A page whose contents forced the window larger would still pass, as both sides are
    // read after the switch.
    EXPECT_EQ(picture.size(), window_->size()) << name;
    EXPECT_TRUE(picture.save(QString::fromStdString((folder / (name + ".png")).string()))) << name;
  }
}

}  // namespace
}  // namespace kroki::testing
