// The tool window keeps the project drawing and the project database
// together, as the command line does: a command that changes the project
// saves the drawing it changed before its database work is kept, works on
// the project drawing whatever the view shows, and on a failure leaves both
// as their files held them.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>

#include "app/undo_record.h"
#include "cadhost/cad_host.h"
#include "cadhost/files.h"
#include "checks/check_texts.h"
#include "db/database.h"
#include "plugin/dialog_sink.h"
#include "plugin/window/window_fixture.h"
#include "sheets/sheet_layers.h"
#include "test_support.h"

namespace kroki::testing {
namespace {

class ProjectDrawingTest : public TForm1Test {
 protected:
  // The rows of the sheet table and the outlines of the project drawing's
  // file.
  int SheetRows() {
    return static_cast<int>(
        std::get<std::int64_t>(window_->Session().Database().QueryValue("SELECT count(*) FROM parselkume")));
  }
  static int OutlinesOnDisk(const std::string& drawing) {
    const std::unique_ptr<cadhost::Document> saved = cadhost::ReadDrawing(drawing);
    const int layer = saved->IndexOfLayer(sheets::kSheetLayer);
    return layer < 0 ? 0 : static_cast<int>(saved->OnLayers({layer}).size());
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string FirstSheet() {
    return std::get<std::string>(
        window_->Session().Database().QueryValue("SELECT giscode FROM parselkume ORDER BY giscode LIMIT 1"));
  }
  void TickFirstBlock() { Find<QListWidget>("adalistbox")->item(0)->setCheckState(Qt::Checked); }
};

// After every command that changes the project, the drawing's file holds
// what the command did (the window shows no unsaved change) and agrees
// with the database: a close and reopen loses nothing.
TEST_F(ProjectDrawingTest, CommandsThatChangeTheProjectSaveItsDrawing) {
  struct Step {
    const char* button;
    const char* caption;
  };
  for (const Step& step :
       {Step{"btnGrafikOku", "Grafik oku"}, Step{"btnAdabol", "Ada Böl"}, Step{"btnKontrol", "Kontrol"}}) {
    SCOPED_TRACE(step.caption);
    if (std::string(step.button) == "btnAdabol") TickFirstBlock();
    Find<QPushButton>(step.button)->click();
    ASSERT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
    EXPECT_EQ(host_.ActiveDrawingPath(), std::filesystem::absolute(project_.Drawing()).string());
    EXPECT_FALSE(host_.ActiveDrawingModified());
    EXPECT_EQ(cadhost::ReadDrawing(project_.Drawing())->ObjectCount(), host_.Active().ObjectCount());
    if (std::string(step.button) == "btnAdabol") {
      EXPECT_GT(SheetRows(), 0);
      EXPECT_EQ(OutlinesOnDisk(project_.Drawing()), SheetRows());
    }
  }
  // Each command can be taken back, the last first.
  EXPECT_EQ(app::UndoRecord(project_.Drawing()).NextUndo()->caption, "Kontrol");
  // The checks' marks are in the file too.
  EXPECT_GE(cadhost::ReadDrawing(project_.Drawing())->IndexOfLayer(checks::kErrorLayer), 0);
}

// A sketch opened to look at stays as it is: the command works on the
// project drawing, which it brings back to the view.
TEST_F(ProjectDrawingTest, CommandsWorkOnTheProjectDrawingWhateverTheViewShows) {
  Find<QPushButton>("btnGrafikOku")->click();
  const std::string sketch = project_.Dir().File("bakilan.ncz");
  std::filesystem::copy_file(project_.Drawing(), sketch);
  const std::string sketch_bytes = Bytes(sketch);
  host_.OpenDrawing(sketch);
  ASSERT_EQ(host_.DocumentCount(), 2);
  Find<QPushButton>("btnKontrol")->click();
  ASSERT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
  EXPECT_EQ(host_.ActiveDrawingPath(), std::filesystem::absolute(project_.Drawing()).string());
  EXPECT_GE(host_.Active().IndexOfLayer(checks::kErrorLayer), 0);
  const cadhost::Document& looked_at = host_.DocumentAt(0);
  EXPECT_EQ(looked_at.Path(), std::filesystem::absolute(sketch).string());
  EXPECT_LT(looked_at.IndexOfLayer(checks::kErrorLayer), 0);
  EXPECT_FALSE(looked_at.Modified());
  EXPECT_EQ(Bytes(sketch), sketch_bytes);
}

// With its project drawing closed a command says so and changes nothing,
// whatever other drawing is open.
TEST_F(ProjectDrawingTest, ACommandWhoseProjectDrawingIsClosedSaysSo) {
  Find<QPushButton>("btnGrafikOku")->click();
  const std::string other = project_.Dir().File("baska.ncz");
  std::filesystem::copy_file(project_.Drawing(), other);
  host_.RunCommand("CLOSE ACTIVEPROJECT");
  host_.OpenDrawing(other);
  TickFirstBlock();
  Find<QPushButton>("btnAdabol")->click();
  const std::string expected = "\"Ada Böl\" çalıştırılmadı: proje çizimi açık değil (" +
                               std::filesystem::absolute(project_.Drawing()).string() + ")";
  EXPECT_NE(Log().toStdString().find(expected), std::string::npos) << Log().toStdString();
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors[0], expected);
  EXPECT_EQ(SheetRows(), 0);
  EXPECT_FALSE(host_.ActiveDrawingModified());
  EXPECT_EQ(OutlinesOnDisk(other), 0);
}

// The drawing's file changed behind the window's back (another program
// saved it): the save refuses, the division's database work goes back,
// and the window reads the drawing again as the file holds it now.
TEST_F(ProjectDrawingTest, ASaveThatFailsTakesTheCommandBackFromBoth) {
  Find<QPushButton>("btnGrafikOku")->click();
  ASSERT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
  std::size_t objects_elsewhere = 0;
  {
    cadhost::CadHost elsewhere;
    elsewhere.OpenDrawing(project_.Drawing());
    elsewhere.AddObject(elsewhere.MakePointObject(elsewhere.NewCoord(1.0, 1.0), "N1", "", 0));
    elsewhere.SaveDrawingAs(project_.Drawing());
    objects_elsewhere = elsewhere.Active().ObjectCount();
  }
  TickFirstBlock();
  Find<QPushButton>("btnAdabol")->click();
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_NE(dialogs_.errors[0].find("çizim okunduktan sonra diskte başka bir program ya da işlem tarafından "
                                    "değiştirildi"),
            std::string::npos)
      << dialogs_.errors[0];
  EXPECT_NE(Log().toStdString().find("Proje çizimi dosyasındaki haliyle yeniden açıldı"), std::string::npos)
      << Log().toStdString();
  EXPECT_EQ(SheetRows(), 0);
  EXPECT_EQ(OutlinesOnDisk(project_.Drawing()), 0);
  // The division changed nothing: there is nothing of it to undo.
  EXPECT_EQ(app::UndoRecord(project_.Drawing()).NextUndo()->caption, "Grafik oku");
  EXPECT_EQ(host_.DocumentCount(), 1);
  EXPECT_EQ(host_.Active().ObjectCount(), objects_elsewhere);
  EXPECT_FALSE(host_.ActiveDrawingModified());
  // The next division works on what the file holds now, and keeps it.
  Find<QPushButton>("btnAdabol")->click();
  EXPECT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_GT(SheetRows(), 0);
  EXPECT_EQ(OutlinesOnDisk(project_.Drawing()), SheetRows());
  EXPECT_EQ(cadhost::ReadDrawing(project_.Drawing())->ObjectCount(), host_.Active().ObjectCount());
}

// A new project has no template file and no sketch folder: the first
// "Kroki Oluştur" makes both, says so, and writes the sketches.
TEST_F(ProjectDrawingTest, TheFirstSketchRunMakesTheTemplateAndTheSketchFolder) {
  ASSERT_FALSE(std::filesystem::exists(project_.Dir().File("templates")));
  ASSERT_FALSE(std::filesystem::exists(project_.Dir().File("kroki")));
  Find<QPushButton>("btnGrafikOku")->click();
  TickFirstBlock();
  Find<QPushButton>("btnAdabol")->click();
  Find<QPushButton>("btnkroki")->click();
  ASSERT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
  const std::string log = Log().toStdString();
  EXPECT_NE(log.find("templates/kroki_sablon.ncz: kroki şablonu yoktu; varsayılan şablon oraya yazıldı"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("kroki/: kroki klasörü yoktu, oluşturuldu"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::is_regular_file(project_.Dir().File("templates/kroki_sablon.ncz")));
  EXPECT_TRUE(std::filesystem::is_regular_file(project_.Dir().File("kroki/" + FirstSheet() + ".ncz")));
  // The project drawing is the active one again, saved.
  EXPECT_EQ(host_.ActiveDrawingPath(), std::filesystem::absolute(project_.Drawing()).string());
  EXPECT_FALSE(host_.ActiveDrawingModified());
}

// "PDF de oluştur" and "Kitap PDF": each sketch also as an A3 PDF beside
// it, and the run's sketches as one book in the sketch folder, a page each.
TEST_F(ProjectDrawingTest, TheSketchRunWritesPdfsAndTheBook) {
  Find<QPushButton>("btnGrafikOku")->click();
  TickFirstBlock();
  Find<QPushButton>("btnAdabol")->click();
  Find<QCheckBox>("cbKrokiPdf")->setChecked(true);
  Find<QCheckBox>("cbKitapPdf")->setChecked(true);
  Find<QPushButton>("btnkroki")->click();
  ASSERT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
  const int sheets = SheetRows();
  ASSERT_GT(sheets, 0);
  int pdfs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(project_.Dir().File("kroki"))) {
    if (entry.path().extension() != ".ncz") continue;
    std::filesystem::path pdf = entry.path();
    pdf.replace_extension(".pdf");
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u) << pdf;
    ++pdfs;
  }
  EXPECT_EQ(pdfs, sheets);
  const std::string book = project_.Dir().File("kroki/KROKI_KITABI.pdf");
  const CommandResult info = kroki::testing::Run("pdfinfo " + ShellQuote(book));
  EXPECT_NE(info.output.find("Pages:           " + std::to_string(sheets) + "\n"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("(A3)"), std::string::npos) << info.output;
  EXPECT_NE(Log().toStdString().find(book + " yazıldı (" + std::to_string(sheets) + " sayfa)."), std::string::npos)
      << Log().toStdString();
}

// Every block ticked: the window builds the blocks on every core, and its
// sketches are those the command line writes on one thread from the same
// project, each with its PDF.
TEST_F(ProjectDrawingTest, TheSketchRunOnEveryCoreWritesWhatOneThreadWrites) {
  Find<QPushButton>("btnGrafikOku")->click();
  auto* blocks = Find<QListWidget>("adalistbox");
  ASSERT_GE(blocks->count(), 2);
  for (int i = 0; i < blocks->count(); ++i) blocks->item(i)->setCheckState(Qt::Checked);
  Find<QPushButton>("btnAdabol")->click();
  ASSERT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
  // The divided project, for the command line.
  const std::filesystem::path copy = project_.Dir().Path() / "copy";
  std::filesystem::create_directories(copy / "kroki");
  std::filesystem::copy_file(project_.Drawing(), copy / "proje.ncz");
  std::filesystem::copy_file(project_.Database(), copy / "proje.kdb");

  Find<QCheckBox>("cbKrokiPdf")->setChecked(true);
  Find<QPushButton>("btnkroki")->click();
  ASSERT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
  const CommandResult one = RunKroki("sketch " + ShellQuote((copy / "proje.ncz").string()) + " --db " +
                                     ShellQuote((copy / "proje.kdb").string()) + " --all --jobs 1 --out " +
                                     ShellQuote((copy / "kroki").string()));
  ASSERT_EQ(one.exit_code, 0) << one.output;

  int sketches = 0;
  for (const auto& entry : std::filesystem::directory_iterator(copy / "kroki")) {
    const std::filesystem::path window_sketch = project_.Dir().Path() / "kroki" / entry.path().filename();
    EXPECT_TRUE(Bytes(entry.path().string()) == Bytes(window_sketch.string())) << window_sketch << " differs";
    EXPECT_GT(std::filesystem::file_size(std::filesystem::path(window_sketch).replace_extension(".pdf")), 1000u)
        << window_sketch;
    ++sketches;
  }
  EXPECT_EQ(sketches, SheetRows());
  EXPECT_FALSE(host_.ActiveDrawingModified());
}

}  // namespace
}  // namespace kroki::testing

namespace kroki::testing {
namespace {

// The template and the sketch folder are chosen with their "..." buttons;
// a choice inside the project's folder is kept relative to it.
TEST_F(ProjectDrawingTest, TheTemplateAndTheSketchFolderAreChosenInDialogs) {
  std::filesystem::create_directories(project_.Dir().File("ciktilar/krokiler"));
  const std::string own = project_.Dir().File("sablonum.ncz");
  ASSERT_EQ(RunKroki("template new " + ShellQuote(own)).exit_code, 0);
  const TempDir other_place;
  const std::string elsewhere = other_place.Path().string();
  struct Case {
    const char* button;
    std::string chosen;
    const char* column;
    std::string stored;
  };
  for (const Case& c :
       {Case{"Kayit_yeriSec", project_.Dir().File("ciktilar/krokiler"), "Kayit_yeri", "ciktilar/krokiler/"},
        Case{"Kroki_SablonSec", own, "Kroki_Sablon", "sablonum.ncz"},
        Case{"Kayit_yeriSec", elsewhere, "Kayit_yeri", elsewhere + "/"}}) {
    SCOPED_TRACE(c.button + std::string(" ") + c.chosen);
    dialogs_.paths.push_back(c.chosen);
    Find<QPushButton>(c.button)->click();
    EXPECT_EQ(window_->Session().Profile().Text(c.column), c.stored);
    EXPECT_EQ(Find<QLineEdit>(c.column)->text().toStdString(), c.stored);
  }
  // Cancelled: unchanged.
  Find<QPushButton>("Kroki_SablonSec")->click();
  EXPECT_EQ(window_->Session().Profile().Text("Kroki_Sablon"), "sablonum.ncz");
}

}  // namespace
}  // namespace kroki::testing

namespace kroki::testing {
namespace {

// The file dialogs open in the project's folder until one is used; then
// each (the report folder, the Excel export) opens where it was used last.
TEST(DialogFoldersTest, EachDialogOpensWhereItWasUsedLast) {
  const TempDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(settings.Path().string()));
  const TempDir project;
  const TempDir reports;
  plugin::DialogFolders folders;
  folders.SetStartFolder(QString::fromStdString(project.Path().string()));
  const QString report_caption = QString::fromUtf8("Raporların kaydedileceği klasör");
  EXPECT_EQ(folders.Start(report_caption).toStdString(), project.Path().string());
  folders.Remember(report_caption, QString::fromStdString(reports.Path().string()), true);
  folders.Remember("Excele Gönder", QString::fromStdString(reports.File("liste.xls")), false);
  plugin::DialogFolders next_session;
  next_session.SetStartFolder(QString::fromStdString(project.Path().string()));
  EXPECT_EQ(next_session.Start(report_caption).toStdString(), reports.Path().string());
  EXPECT_EQ(next_session.Start("Excele Gönder").toStdString(), reports.Path().string());
  EXPECT_EQ(next_session.Start("Komşu Adı Excelden Al").toStdString(), project.Path().string());
}

}  // namespace
}  // namespace kroki::testing
