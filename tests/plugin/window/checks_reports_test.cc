// "Kontrol", the report buttons and "Excele Gönder" of the tool window, as a
// surveyor clicks them: the lists the check fills, the report files in the
// chosen folder, the preview and the template editor, the exported list.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "plugin/report_view.h"
#include "plugin/window/window_fixture.h"
#include "test_support.h"

namespace kroki::testing {
namespace {

namespace fs = std::filesystem;

using testing::U;

// Binary mode keeps the bytes as they are on disk, so a saved template can be compared with the
// editor's text to the last byte. A file that cannot be opened gives an empty string and no
// failure here; the comparison in the calling test then fails.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sorted, since a directory iterator promises no order and the tests compare with fixed lists.
// Subfolders are listed by name beside the files but not entered, and a folder that does not exist
// throws.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The report templates copied into the test's folder and found there
// through KROKI_REPORT_TEMPLATES, so that the editor's saves stay in it.
class ReportsTest : public TForm1Test {
 protected:
  // The variable is set before the base SetUp, so whatever that builds already finds the copied
  // templates. The copy takes the files directly in the folder, not those of subfolders.
  void SetUp() override {
    templates_ = project_.Dir().Path() / "sablonlar";
    fs::copy(SourcePath("templates/reports"), templates_);
    setenv("KROKI_REPORT_TEMPLATES", templates_.c_str(), 1);
    TForm1Test::SetUp();
  }
  // The reverse of SetUp: the base is taken down while the variable still stands, and the variable
  // goes last, so a later test in the same process does not look in this test's folder.
  void TearDown() override {
    TForm1Test::TearDown();
    unsetenv("KROKI_REPORT_TEMPLATES");
  }

  // Reads the drawing and ticks the blocks at these places of the list.
  void TickBlocks(const std::vector<int>& rows) {
    // The click comes first because reading fills the list. Places count from 0, and a place
    // beyond the end gives a null item, which would crash here.
    Find<QPushButton>("btnGrafikOku")->click();
    auto* blocks = Find<QListWidget>("adalistbox");
    for (int row : rows) blocks->item(row)->setCheckState(Qt::Checked);
  }

  // The names come in list order, whatever order they were ticked in.
  std::vector<std::string> Ticked() {
    std::vector<std::string> texts;
    auto* blocks = Find<QListWidget>("adalistbox");
    for (int i = 0; i < blocks->count(); ++i) {
      if (blocks->item(i)->checkState() == Qt::Checked) texts.push_back(blocks->item(i)->text().toStdString());
    }
    return texts;
  }

  // A picture of a window for a person to look at: into
  // KROKI_SCREENSHOT_DIR when set, the test's folder otherwise.
  void Picture(QWidget& widget, const std::string& name) {
    const char* variable = std::getenv("KROKI_SCREENSHOT_DIR");
    const fs::path folder = variable != nullptr ? variable : project_.Dir().Path();
    // Lets waiting layout and paint events run before the window is grabbed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget.grab().toImage().save(QString::fromStdString((folder / (name + ".png")).string()))) << name;
  }

  // The copy of the templates; a test may delete or overwrite files here without touching the
  // source tree.
  fs::path templates_;
};

TEST_F(ReportsTest, KontrolFillsTheCheckListsAndTheirFooters) {
  Find<QPushButton>("btnGrafikOku")->click();
  Find<QTabWidget>("cxPageControl1")->setCurrentIndex(3);
  // Taken once and read again after the click, so the window has to refill this same model rather
  // than give the view a new one.
  QAbstractItemModel* points = Find<QTableView>("cxGridKoor")->model();
  ASSERT_EQ(points->rowCount(), 0);
  EXPECT_EQ(Find<QLabel>("cxGridKoorFooter")->text(), U("0 kayıt"));
  Find<QPushButton>("btnKontrol")->click();
  // The text after << is evaluated only when the assertion fails, so front() is not reached on an
  // empty list.
  ASSERT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
  EXPECT_TRUE(Log().contains(U("BAŞLANGIÇ:")));
  // The boundary points the check recorded, and the blocks of the area check.
  ASSERT_GT(points->rowCount(), 0);
  // The number of points is not fixed here; the footer has to agree with whatever the model holds.
  EXPECT_EQ(Find<QLabel>("cxGridKoorFooter")->text(), U("%1 kayıt").arg(points->rowCount()));
  QAbstractItemModel* areas = Find<QTableView>("cxGrid4")->model();
  EXPECT_EQ(areas->rowCount(), 3);
  EXPECT_EQ(Find<QLabel>("cxGrid4Footer")->text(), U("3 kayıt"));
}

TEST_F(ReportsTest, KontrolWithoutPointChecksKeepsThePointLists) {
  Find<QPushButton>("btnGrafikOku")->click();
  // Put straight into the table after the reading, so the row is there when the check runs.
  // Exactly one row afterwards means the check neither cleared the list nor added to it.
  window_->Session().Database().Exec(
      "INSERT INTO PARSEL_NOKTA (ADA, PARSEL, NoktaAdi, x, y, Tip) VALUES ('101', '1', 'ESKİ', 1.0, 2.0, 1);");
  Find<QCheckBox>("cxNoktaKontrol")->setChecked(false);
  Find<QPushButton>("btnKontrol")->click();
  ASSERT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
  Find<QTabWidget>("cxPageControl1")->setCurrentIndex(3);
  EXPECT_EQ(Find<QTableView>("cxGridKoor")->model()->rowCount(), 1);
  EXPECT_FALSE(Log().contains(U("NOKTA BULUNAMADI")));
}

// The report files of one click: which button, which switches, whether the
// folder dialog is answered, and the files the folder then holds.
struct ReportFileCase {
  // Also the last part of the test's name, so letters, digits and underscores only.
  const char* name;
  const char* button;
  bool pdf;
  bool rtf;
  // When false, no path is queued in dialogs_.paths, which stands for a cancelled folder dialog.
  bool answer_folder;
  // In sorted order, as FilesIn returns them; empty when the folder has to stay empty.
  std::vector<std::string> files;
};

// Found by GoogleTest through the argument's namespace; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const ReportFileCase& c, std::ostream* out) { *out << c.name; }

// The leading colons are needed: inside kroki::testing a plain "testing" names this project's
// namespace, not GoogleTest's.
class ReportFileTest : public ReportsTest, public ::testing::WithParamInterface<ReportFileCase> {};

TEST_P(ReportFileTest, WritesOneFilePerTickedBlockIntoTheChosenFolder) {
  const ReportFileCase& c = GetParam();
  TickBlocks({0, 2});
  // Ties places 0 and 2 to blocks 101 and 103, on which the file names in the cases rest.
  ASSERT_EQ(Ticked(), (std::vector<std::string>{"101", "103"}));
  Find<QCheckBox>("cxPdf")->setChecked(c.pdf);
  Find<QCheckBox>("cxRtf")->setChecked(c.rtf);
  const fs::path out = project_.Dir().Path() / "raporlar";
  fs::create_directory(out);
  if (c.answer_folder) dialogs_.paths.push_back(out.string());
  Find<QPushButton>(c.button)->click();
  ASSERT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
  // The whole folder is compared, so a file too many fails as well as a missing one.
  EXPECT_EQ(FilesIn(out), c.files);
  for (const std::string& file : c.files) {
    // Both signatures are five bytes long. A shorter or empty file gives a shorter string, which
    // fails the comparison without throwing.
    const std::string head = ReadFile(out / file).substr(0, 5);
    EXPECT_EQ(head, file.ends_with(".PDF") ? "%PDF-" : "{\\rtf") << file;
  }
  EXPECT_TRUE(dialogs_.windows.empty());
}

// The lambda makes the case's name the suffix, as in
// Reports/ReportFileTest.WritesOneFilePerTickedBlockIntoTheChosenFolder/AreasAsRtf. With both
// switches on, the PDF files are expected and no RTF beside them.
INSTANTIATE_TEST_SUITE_P(
    Reports, ReportFileTest,
    ::testing::Values(ReportFileCase{"CoordinatesAsPdf",
                                     "btnKoordineOzet",
                                     true,
                                     false,
                                     true,
                                     {"KOORDINE_OZET_101.PDF", "KOORDINE_OZET_103.PDF"}},
                      ReportFileCase{"BothSwitchesWritePdfOnly",
                                     "btnKoordineOzet",
                                     true,
                                     true,
                                     true,
                                     {"KOORDINE_OZET_101.PDF", "KOORDINE_OZET_103.PDF"}},
                      ReportFileCase{
                          "AreasAsRtf", "btnAlanOzet", false, true, true, {"ALAN_OZET_101.RTF", "ALAN_OZET_103.RTF"}},
                      ReportFileCase{"CancelledFolderWritesNothing", "btnKoordineOzet", true, false, false, {}}),
    [](const ::testing::TestParamInfo<ReportFileCase>& info) { return std::string(info.param.name); });

TEST_F(ReportsTest, MissingTemplateIsShownInTheErrorBoxAndNothingIsWritten) {
  // Removed with the window already open, so the loss has to be noticed at the click.
  fs::remove(templates_ / "koordineozet.xml");
  TickBlocks({0});
  Find<QCheckBox>("cxPdf")->setChecked(true);
  const fs::path out = project_.Dir().Path() / "raporlar";
  fs::create_directory(out);
  dialogs_.paths.push_back(out.string());
  Find<QPushButton>("btnKoordineOzet")->click();
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_NE(dialogs_.errors[0].find("koordineozet.xml"), std::string::npos) << dialogs_.errors[0];
  EXPECT_TRUE(FilesIn(out).empty());
  // The window goes on working.
  EXPECT_TRUE(Find<QPushButton>("btnKoordineOzet")->isEnabled());
}

// The preview shows one page group per ticked block, painted as the PDF
// files are.
TEST_F(ReportsTest, PreviewShowsThePagesOfTheTickedBlocks) {
  TickBlocks({0, 1});
  Find<QPushButton>("btnKontrol")->click();
  Find<QPushButton>("btnKoordineOzet")->click();
  ASSERT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
  ASSERT_EQ(dialogs_.windows.size(), 1u);
  QDialog* preview = dialogs_.windows[0];
  EXPECT_EQ(preview->windowTitle(), U("Koordine Özet"));
  auto* pages = preview->findChild<QPrintPreviewWidget*>();
  ASSERT_NE(pages, nullptr);
  // Has the widget paint its pages at once, so the count below does not depend on the dialog
  // having been shown.
  pages->updatePreview();
  // At least one page for each of the two blocks; a block may need more.
  EXPECT_GE(pages->pageCount(), 2);
  Picture(*preview, "rapor_onizleme");
}

TEST_F(ReportsTest, FrontageReportIsPreviewedEvenWithThePdfSwitch) {
  TickBlocks({0});
  Find<QCheckBox>("cxPdf")->setChecked(true);
  // No folder answer is queued: the PDF switch is on, yet a preview window is expected.
  Find<QPushButton>("btnCepheliAlan")->click();
  ASSERT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
  ASSERT_EQ(dialogs_.windows.size(), 1u);
  EXPECT_EQ(dialogs_.windows[0]->windowTitle(), U("Cepheli Alan"));
}

// Waits for the editor's timer to fill the preview again (the status line
// changes), at most a few seconds.
bool WaitForStatusChange(const plugin::TemplateEditor& editor, const QString& before) {
  QElapsedTimer clock;
  clock.start();
  // The timer can fire only while events are processed, so the loop runs them in slices of at most
  // 50 ms instead of sleeping. A new status with the same text as the old one is not seen: the
  // wait then lasts the full 5 seconds and returns false.
  while (editor.Status() == before && clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return editor.Status() != before;
}

TEST_F(ReportsTest, TemplateEditorFollowsEditsShowsErrorsAndSavesTheTemplate) {
  TickBlocks({0});
  Find<QCheckBox>("cxRaporDuzenle")->setChecked(true);
  Find<QPushButton>("btnKoordineOzet")->click();
  ASSERT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
  ASSERT_EQ(dialogs_.windows.size(), 1u);
  auto* editor = qobject_cast<plugin::TemplateEditor*>(dialogs_.windows[0].data());
  ASSERT_NE(editor, nullptr);
  const fs::path file = templates_ / "koordineozet.xml";
  const std::string original = ReadFile(file);
  // The text has passed through QString and the editor, so equality needs a template in valid
  // UTF-8 with plain "\n" line ends.
  EXPECT_EQ(editor->Editor().toPlainText().toStdString(), original);
  EXPECT_EQ(editor->PreviewPages(), 1);
  EXPECT_EQ(editor->Status(), U("Önizleme güncel: 1 sayfa"));
  Picture(*editor, "rapor_duzenle");

  // A template that is no longer markup: the status line names the error,
  // the last preview stays.
  QString before = editor->Status();
  // Half the file leaves elements unclosed, which no XML reader accepts.
  editor->Editor().setPlainText(QString::fromStdString(original.substr(0, original.size() / 2)));
  ASSERT_TRUE(WaitForStatusChange(*editor, before));
  EXPECT_TRUE(editor->Status().startsWith(U("Şablon hatası: "))) << editor->Status().toStdString();
  EXPECT_EQ(editor->PreviewPages(), 1);
  Picture(*editor, "rapor_duzenle_hata");

  // Mended and changed: the preview follows, "Kaydet" writes the file.
  std::string changed = original;
  const std::string heading = "ADA KOORDİNE ÖZET ÇİZELGESİ";
  // Positions and lengths are in bytes: the heading has 27 letters and spaces but 32 bytes in
  // UTF-8. If the template no longer holds it, find gives npos and replace throws.
  changed.replace(changed.find(heading), heading.size(), "ADA NOKTA LİSTESİ");
  // Taken anew, now the error text. With the value from before the first edit the wait would end
  // at once, as the error already differs from it, and the next check would read the status too
  // early.
  before = editor->Status();
  editor->Editor().setPlainText(QString::fromStdString(changed));
  ASSERT_TRUE(WaitForStatusChange(*editor, before));
  EXPECT_EQ(editor->Status(), U("Önizleme güncel: 1 sayfa"));
  editor->findChild<QPushButton*>("btnSablonKaydet")->click();
  EXPECT_EQ(ReadFile(file), changed);
  EXPECT_TRUE(editor->Status().startsWith(U("Kaydedildi: ")));
  EXPECT_TRUE(dialogs_.errors.empty());
}

TEST_F(ReportsTest, ExcelExportWritesTheListWhoseMenuWasOpened) {
  // A known clash put straight into the table, so the exported row does not depend on a check's
  // result.
  window_->Session().Database().Exec(
      "INSERT INTO AKontrolList (HATATIP, PARSEL1, PARSEL1Pos, PARSEL2, PARSEL2Pos, CAKISMA) VALUES "
      "('Parseller Çakışıyor', '105/1', 10, '105/2', 11, 0.4);");
  Find<QTabWidget>("cxPageControl1")->setCurrentIndex(3);
  auto* menu = Find<QMenu>("PopupMenu1");
  QAction* excel = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text() == U("Excele Gönder")) excel = action;
  }
  ASSERT_NE(excel, nullptr);
  // Sent by hand in place of a right click; it tells the shared menu which grid the export is for.
  emit Find<QTableView>("cxGrid5")->customContextMenuRequested(QPoint(5, 5));
  menu->hide();

  // Cancelled: nothing is written.
  excel->trigger();
  // These lists grow with each dialog, so they are checked before the second export adds to them.
  EXPECT_EQ(dialogs_.filters, (std::vector<std::string>{"Excel (*.xls)"}));
  // The dialog offers the list's name.
  EXPECT_EQ(dialogs_.suggestions, (std::vector<std::string>{"Çakışan Parseller.xls"}));
  EXPECT_EQ(FilesIn(project_.Dir().Path()), (std::vector<std::string>{"proje.kdb", "proje.ncz", "sablonlar"}));

  // Given without an extension; the export is expected to add ".xls".
  dialogs_.paths.push_back(project_.Dir().File("liste"));
  excel->trigger();
  ASSERT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
  const std::string written = project_.Dir().File("liste.xls");
  ASSERT_TRUE(fs::exists(written));
  // The workbook is read back by a separate script, so the test does not rely on the writer's own
  // code.
  const CommandResult read = testing::Run(Python() + " " + ShellQuote(SourcePath("tests/reports/xls_oracle.py")) +
                                          " dump " + ShellQuote(written));
  ASSERT_EQ(read.exit_code, 0) << read.output;
  // The two Pos columns of the table do not appear in the sheet. 0.40000000000000002 is the double
  // nearest to 0.4 written with 17 significant digits.
  EXPECT_EQ(read.output,
            "sheet\tÇakışan Parseller\n"
            "S:Hata\tS:Parsel 1\tS:Parsel 2\tS:Çakışma m2\n"
            "s:Parseller Çakışıyor\ts:105/1\ts:105/2\tn:0.40000000000000002\n");
}

}  // namespace
}  // namespace kroki::testing
