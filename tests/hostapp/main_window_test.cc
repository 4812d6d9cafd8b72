/*
 * Runs the main window on a real host and checks that the drawing list, title, status line, menus
 * and layer panel follow what the host does, and that the window's own commands reach the host.
 * Each test starts with an empty host and a five-object drawing saved in a temporary folder, which
 * it opens through the window as a user would. Texts the window wants to show go to a list, where
 * tests count and search them. Questions about saving are answered by a callback in the same way.
 * The undo test also runs the command-line program, to get a project with a database and a command
 * to take back.
 */
#include "hostapp/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSettings>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

#include "cadhost/files.h"
#include "db/database.h"
#include "host/tool_contract.h"
#include "hostapp/drawing_view.h"
#include "hostapp/layer_panel.h"
#include "hostapp/tool_library.h"
#include "hostapp/translations.h"
#include "test_support.h"
#include "view_fixture.h"

namespace kroki::hostapp {
namespace {

using testing::Application;

// dir_ is declared first and so removed last, after the window and host that work with its files.
// The window is built on host_ and is destroyed before it.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application();
    // A project drawing on disk.
    cadhost::CadHost maker;
    // Drawn in a host of its own that ends with SetUp, so host_ starts with no drawing and the
    // tests read the project from disk.
    drawing_ = testing::DrawSmallDrawing(maker);
    project_ = dir_.File("proje.ncz");
    cadhost::WriteDrawing(maker.Active(), project_);
    // SetUp puts no library at this path, which is what the test of the missing tool relies on.
    window_ = std::make_unique<MainWindow>(host_, QString::fromStdString(dir_.File("zorelinK.so")));
    // Keeps each message as "caption: text", so that a test can check how many came and what they
    // said.
    window_->SetMessageSink([this](const QString& caption, const QString& text) {
      messages_.push_back((caption + ": " + text).toStdString());
    });
    window_->resize(900, 600);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  QStringList DocumentNames() const {
    QStringList names;
    for (int i = 0; i < window_->Documents()->count(); ++i) names << window_->Documents()->itemText(i);
    return names;
  }

  kroki::testing::TempDir dir_;
  std::string project_;
  testing::SmallDrawing drawing_;
  cadhost::CadHost host_;
  std::unique_ptr<MainWindow> window_;
  std::vector<std::string> messages_;
};

TEST_F(MainWindowTest, ShowsTheOpenDrawingsAsTheHostStacksThem) {
  ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(project_)));
  EXPECT_EQ(DocumentNames(), QStringList({"proje.ncz"}));
  // A sketch run opens its template on top while it works ...
  host_.OpenTemplate(project_);
  // A template opens as a new, unnamed drawing, so the list shows "Adsız 1" and not the name of
  // the file it came from.
  EXPECT_EQ(DocumentNames(), QStringList({"proje.ncz", "Adsız 1"}));
  EXPECT_EQ(window_->Documents()->currentIndex(), 1);
  // ... and the project drawing returns when it closes the sketch.
  host_.RunCommand("CLOSE ACTIVEPROJECT");
  EXPECT_EQ(DocumentNames(), QStringList({"proje.ncz"}));
  EXPECT_EQ(window_->Documents()->currentIndex(), 0);
  EXPECT_TRUE(messages_.empty());
}

// The list keeps the order of opening and lets any open drawing be the
// active one; two drawings of one name are told apart by their folders.
TEST_F(MainWindowTest, TheDrawingListSwitchesBetweenOpenDrawings) {
  const std::string other = dir_.File("baska/proje.ncz");
  std::filesystem::create_directory(dir_.File("baska"));
  std::filesystem::copy_file(project_, other);
  ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(project_)));
  ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(other)));
  const QStringList names = DocumentNames();
  ASSERT_EQ(names.size(), 2);
  // Both files are called proje.ncz, so each entry carries its folder in brackets.
  EXPECT_EQ(names[0], QString("proje.ncz (%1)").arg(QString::fromStdString(dir_.Path().string())));
  EXPECT_EQ(names[1], QString("proje.ncz (%1)").arg(QString::fromStdString(dir_.File("baska"))));
  EXPECT_EQ(window_->Documents()->currentIndex(), 1);
  // Every item can be chosen; choosing the first makes it active, and the
  // list stays in the order of opening.
  auto* model = qobject_cast<QStandardItemModel*>(window_->Documents()->model());
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->item(0)->isEnabled());
  // QComboBox emits activated when the user chooses an item, not when code sets the index, so the
  // test emits it itself.
  emit window_->Documents()->activated(0);
  EXPECT_EQ(host_.Active().Path(), std::filesystem::absolute(project_).string());
  // Switching changes the active drawing but not the order of the list.
  EXPECT_EQ(DocumentNames(), names);
  EXPECT_EQ(window_->Documents()->currentIndex(), 0);
  // Closing the active one brings back the one active before it.
  host_.RunCommand("CLOSE ACTIVEPROJECT");
  EXPECT_EQ(host_.Active().Path(), std::filesystem::absolute(other).string());
  // With one proje.ncz left the name is unambiguous, and the folder disappears again.
  EXPECT_EQ(DocumentNames(), QStringList({"proje.ncz"}));
}

// While a command of the tool window runs, the drawing it works on stays:
// the window neither closes nor switches, closes or undoes, and says why.
TEST_F(MainWindowTest, NothingIsClosedOrSwitchedWhileAToolCommandRuns) {
  const std::string other = dir_.File("baska.ncz");
  std::filesystem::copy_file(project_, other);
  ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(project_)));
  ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(other)));
  // This property on the application object is how a running command makes itself known to the
  // window. It is set by hand here and must be cleared again, because the application object
  // outlives this window.
  QCoreApplication::instance()->setProperty(host::kCommandRunningProperty, true);
  emit window_->Documents()->activated(0);
  EXPECT_EQ(host_.Active().Path(), std::filesystem::absolute(other).string());
  EXPECT_EQ(window_->Documents()->currentIndex(), 1);
  EXPECT_FALSE(window_->UndoCommand());
  window_->close();
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(host_.DocumentCount(), 2);
  // Only the start is compared; the message may go on after it.
  EXPECT_TRUE(window_->statusBar()->currentMessage().startsWith("Kroki aracında bir komut çalışıyor"));
  QCoreApplication::instance()->setProperty(host::kCommandRunningProperty, false);
  // The same choice that was refused above now works, which shows that the property was what held
  // it back.
  emit window_->Documents()->activated(0);
  EXPECT_EQ(host_.Active().Path(), std::filesystem::absolute(project_).string());
}

// A changed drawing shows "*" and is asked about before it closes, by
// "Çizimi Kapat" and by closing the window; each answer does what it says.
TEST_F(MainWindowTest, AChangedDrawingIsAskedAboutBeforeItCloses) {
  struct Case {
    const char* name;
    bool whole_window;  // the window closes (Çıkış), not just the drawing
    MainWindow::SaveAnswer answer;
    bool closed;
    std::size_t objects_on_disk;  // the drawing had 5, one is added
  };
  using A = MainWindow::SaveAnswer;
  const std::string original = dir_.File("asil.ncz");
  // An untouched copy, because the cases that save write a sixth object into project_. Each round
  // starts by copying it back.
  std::filesystem::copy_file(project_, original);
  for (const Case& c :
       {Case{"close drawing, Kaydet", false, A::kSave, true, 6},
        Case{"close drawing, Kaydetme", false, A::kDiscard, true, 5},
        Case{"close drawing, İptal", false, A::kCancel, false, 5}, Case{"quit, Kaydet", true, A::kSave, true, 6},
        Case{"quit, Kaydetme", true, A::kDiscard, true, 5}, Case{"quit, İptal", true, A::kCancel, false, 5}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::copy_file(original, project_, std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(project_)));
    // A quit that went through has hidden the window, and the next round needs it on screen.
    if (!window_->isVisible()) window_->show();
    EXPECT_FALSE(window_->windowTitle().contains('*'));
    std::vector<QString> asked;
    // Set anew in each round, because it captures that round's `asked` and answer by reference.
    window_->SetSaveQuestion([&](const QString& drawing) {
      asked.push_back(drawing);
      return c.answer;
    });
    // Makes the drawing differ from its file: six objects in memory, five on disk.
    host_.AddObject(host_.MakePointObject(host_.NewCoord(5.0, 5.0), "N1", "", host_.Layers().IndexOf("ADA")));
    QTest::qWait(400);  // the title follows the drawing
    EXPECT_EQ(window_->windowTitle(), "proje.ncz* - Kroki");
    if (c.whole_window) {
      window_->close();
    } else {
      QAction* close = nullptr;
      // Looked up by its text, "&" included, so a change to the menu text must be made here too.
      for (QAction* action : window_->findChildren<QAction*>()) {
        if (action->text() == "Çizimi &Kapat") close = action;
      }
      ASSERT_NE(close, nullptr);
      close->trigger();
    }
    // Exactly one question, also when the whole window closes.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "proje.ncz");
    // Quitting is judged by whether the window is still visible, closing a drawing by whether the
    // host has none left. After İptal both must be as before.
    EXPECT_EQ(c.whole_window ? !window_->isVisible() : host_.DocumentCount() == 0, c.closed);
    // Read back from disk, so it shows what was really saved: 6 after Kaydet, 5 after Kaydetme or
    // İptal.
    EXPECT_EQ(cadhost::ReadDrawing(project_)->ObjectCount(), c.objects_on_disk);
    while (host_.HasActive()) host_.RunCommand("CLOSE ACTIVEPROJECT");
  }
}

// "Düzen > Geri Al" takes back the last command on the project of the
// active drawing (here a division made on the command line) and shows the
// drawing as it was; "Yinele" does it again.
TEST_F(MainWindowTest, UndoAndRedoTakeACommandBackFromDrawingAndDatabase) {
  const std::string drawing = dir_.File("ada/proje.ncz");
  const std::string database = dir_.File("ada/proje.kdb");
  std::filesystem::create_directory(dir_.File("ada"));
  const std::string quoted = kroki::testing::ShellQuote(drawing) + " --db " + kroki::testing::ShellQuote(database);
  // The order matters: sample makes the drawing and its database, read works on that pair, and
  // divide is the command undone below. A failure stops the test and prints the command with its
  // output.
  for (const std::string& command : {"sample --blocks 2 --seed 5 --db " + kroki::testing::ShellQuote(database) + " " +
                                         kroki::testing::ShellQuote(drawing),
                                     "read " + quoted, "divide --all " + quoted}) {
    const auto result = kroki::testing::RunKroki(command);
    ASSERT_EQ(result.exit_code, 0) << command << "\n" << result.output;
  }
  // Looks the layer up by name on each call, because undo and redo put another state of the
  // drawing in place. A layer that does not exist counts as 0 outlines.
  const auto outlines = [&] {
    const int layer = host_.Layers().IndexOf("PARSELKUME");
    return layer < 0 ? 0 : static_cast<int>(host_.Active().OnLayers({layer}).size());
  };
  // Opens the database afresh for each count, so no connection stays open across an undo or redo.
  const auto sheets = [&] {
    db::Database project(database, "");
    return std::get<std::int64_t>(project.QueryValue("SELECT count(*) FROM parselkume"));
  };
  ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(drawing)));
  const int divided = outlines();
  // Without outlines to begin with, the check for 0 after the undo would prove nothing.
  ASSERT_GT(divided, 0);
  auto* undo = window_->findChild<QAction*>("actionGeriAl");
  auto* redo = window_->findChild<QAction*>("actionYinele");
  ASSERT_NE(undo, nullptr);
  ASSERT_NE(redo, nullptr);

  // With unsaved changes the drawing is not read again over them.
  host_.AddObject(host_.MakePointObject(host_.NewCoord(5.0, 5.0), "N1", "", 0));
  // Refused with one message, because reading the drawing again would lose the point just added.
  EXPECT_FALSE(window_->UndoCommand());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("kaydedilmemiş"), std::string::npos) << messages_[0];
  host_.RunCommand("CLOSE ACTIVEPROJECT");
  // Opens the file again without the point, so the drawing has no unsaved changes and the undo can
  // go ahead.
  ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(drawing)));

  undo->trigger();
  EXPECT_EQ(outlines(), 0);
  EXPECT_EQ(sheets(), 0);
  // The earlier state replaces the open drawing instead of opening beside it, and it counts as
  // unmodified.
  EXPECT_EQ(host_.DocumentCount(), 1);
  EXPECT_FALSE(host_.Active().Modified());
  // The text after "Geri alındı: " names the command that was undone.
  EXPECT_EQ(window_->statusBar()->currentMessage(), "Geri alındı: kroki: divided");
  redo->trigger();
  EXPECT_EQ(outlines(), divided);
  EXPECT_GT(sheets(), 0);
  // Still the one message from the refusal above: neither the undo nor the redo reported a
  // problem.
  EXPECT_EQ(messages_.size(), 1u);
}

// "Son Açılanlar" lists the drawings opened last, newest first, once
// each, and opens the one chosen.
TEST_F(MainWindowTest, RecentDrawingsAreListedNewestFirst) {
  // The list is kept in the settings and would otherwise carry entries over from earlier tests or
  // runs.
  QSettings().remove("files/recent");
  const std::string other = dir_.File("baska.ncz");
  std::filesystem::copy_file(project_, other);
  const QString first = QString::fromStdString(std::filesystem::absolute(project_).string());
  const QString second = QString::fromStdString(std::filesystem::absolute(other).string());
  ASSERT_TRUE(window_->OpenDrawingFile(first));
  ASSERT_TRUE(window_->OpenDrawingFile(second));
  EXPECT_EQ(MainWindow::RecentDrawings(), QStringList({second, first}));
  ASSERT_TRUE(window_->OpenDrawingFile(first));
  // Opening the first drawing again moves its entry to the front instead of adding a second one.
  EXPECT_EQ(MainWindow::RecentDrawings(), QStringList({first, second}));
  auto* menu = window_->findChild<QMenu*>("menuSonAcilanlar");
  ASSERT_NE(menu, nullptr);
  // Stands in for the user opening the menu; the entries are read after it.
  emit menu->aboutToShow();
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_TRUE(menu->actions()[1]->text().endsWith(second)) << menu->actions()[1]->text().toStdString();
  menu->actions()[1]->trigger();
  // Three opens above and one from the menu. Opening a file that is already open adds another
  // document, so two files make four.
  EXPECT_EQ(host_.DocumentCount(), 4);
  EXPECT_EQ(host_.Active().Path(), second.toStdString());
}

// The message boxes' buttons and the file dialogs speak Turkish with the
// rest of the window, whatever the system's locale.
TEST(QtTranslations, QtsOwnTextsAreTurkish) {
  Application();
  ASSERT_TRUE(LoadQtTranslations(Application())) << "qt6-translations-l10n is not installed";
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("İptal"));
  // translate() returns the source text when it finds no translation, so any difference shows that
  // one was loaded.
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
}

TEST_F(MainWindowTest, ADrawingThatFailsToOpenLeavesTheOpenOnesAndSaysWhy) {
  ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(project_)));
  const std::string broken = dir_.File("bozuk.ncz");
  // The unnamed stream closes at the end of the statement, so the text is on disk before the file
  // is opened.
  std::ofstream(broken) << "not a drawing";
  EXPECT_FALSE(window_->OpenDrawingFile(QString::fromStdString(broken)));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("bozuk.ncz"), std::string::npos) << messages_[0];
  EXPECT_EQ(host_.DocumentCount(), 1);
  // The drawing that was open before keeps its place in the list, and the failed one leaves no
  // entry.
  EXPECT_EQ(DocumentNames(), QStringList({"proje.ncz"}));
  EXPECT_EQ(host_.Active().ObjectCount(), 5u);
}

TEST_F(MainWindowTest, SavesTheActiveDrawingAsNczOrDxf) {
  ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(project_)));
  for (const char* name : {"kopya.ncz", "kopya.dxf"}) {
    const std::string path = dir_.File(name);
    ASSERT_TRUE(window_->SaveDrawingFile(QString::fromStdString(path)));
    // Reads each copy back, so the object count has to survive both formats.
    EXPECT_EQ(cadhost::ReadDrawing(path)->ObjectCount(), 5u) << name;
  }
  // The folders in this path were never made, so the save must fail. The single message counted
  // next also shows that the two good saves gave none.
  EXPECT_FALSE(window_->SaveDrawingFile(QString::fromStdString(dir_.File("yok/klasor/kopya.ncz"))));
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(MainWindowTest, ProgressShowsItsCaptionAndCountWhileItLasts) {
  ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(project_)));
  host_.ProgressBegin("101_1 kroki", 10);
  // isHidden() asks about the widget's own state, while isVisible() would depend on its parents as
  // well.
  EXPECT_FALSE(window_->Progress()->isHidden());
  EXPECT_EQ(window_->ProgressCaption()->text(), QString("101_1 kroki"));
  host_.ProgressStep(4);
  EXPECT_EQ(window_->Progress()->value(), 4);
  host_.ProgressEnd();
  EXPECT_TRUE(window_->Progress()->isHidden());
  EXPECT_TRUE(window_->ProgressCaption()->isHidden());
  // An operation that begins again for every area (a new caption each
  // time) and ends once leaves the status line clear.
  for (int area = 0; area < 3; ++area) host_.ProgressBegin("101/" + std::to_string(area) + " köşeler", 3);
  // One end is enough for three begins: they replace each other and do not nest.
  host_.ProgressEnd();
  EXPECT_TRUE(window_->Progress()->isHidden());
  EXPECT_TRUE(window_->ProgressCaption()->text().isEmpty());
}

TEST_F(MainWindowTest, ThePickPromptShowsInTheStatusLine) {
  ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(project_)));
  QString shown;
  // Queued before PickPoint, which does not return until Esc arrives. The label has to be read
  // while the pick waits, since it is empty afterwards.
  QTimer::singleShot(0, window_.get(), [&] {
    shown = window_->PromptLabel()->text();
    QTest::keyClick(window_->View(), Qt::Key_Escape);
  });
  EXPECT_FALSE(host_.PickPoint("Folyo için Yer Seçin").has_value());
  EXPECT_TRUE(shown.startsWith("Folyo için Yer Seçin")) << shown.toStdString();
  EXPECT_TRUE(window_->PromptLabel()->text().isEmpty());
}

TEST_F(MainWindowTest, TheLayerPanelSwitchesLayersAndFollowsTheDrawing) {
  ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(project_)));
  QTreeWidget* tree = window_->Layers()->Tree();
  // The exact match keeps out other layers whose names merely begin with PARSEL.
  QList<QTreeWidgetItem*> found = tree->findItems("PARSEL", Qt::MatchExactly, 0);
  ASSERT_EQ(found.size(), 1);
  // Works like a click on the box: the change must pass from the tree to the host's layer.
  found[0]->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(host_.Active().LayerAt(drawing_.parcel_layer).on);
  window_->Layers()->SetLayerColour(drawing_.parcel_layer, 3);
  EXPECT_EQ(host_.Active().LayerAt(drawing_.parcel_layer).colour, 3);
  // A new drawing lists its own layers.
  host_.NewDocument();
  // The same tree is searched again, so the panel must have dropped the old drawing's layers
  // without being told to.
  EXPECT_TRUE(tree->findItems("PARSEL", Qt::MatchExactly, 0).isEmpty());
}

TEST_F(MainWindowTest, AToolLibraryThatIsMissingIsReportedAndTheDrawingStays) {
  ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(project_)));
  EXPECT_FALSE(window_->OpenTool());
  ASSERT_EQ(messages_.size(), 1u);
  // The message must give the full path that was tried, so the user can see where the library was
  // expected.
  EXPECT_NE(messages_[0].find(dir_.File("zorelinK.so")), std::string::npos) << messages_[0];
  EXPECT_EQ(host_.DocumentCount(), 1);
  EXPECT_EQ(host_.Active().ObjectCount(), 5u);
}

TEST_F(MainWindowTest, TheHostGivesTheMainWindowsHandle) {
  EXPECT_EQ(host_.MainWindowHandle(), static_cast<std::intptr_t>(window_->winId()));
  // Turns the handle back into a widget, as code in the same process can do to find a parent for
  // its own windows.
  EXPECT_EQ(QWidget::find(static_cast<WId>(host_.MainWindowHandle())), window_.get());
}

TEST(MainWindowPath, TheToolLibraryIsBesideTheProgramUnlessTheEnvironmentNamesOne) {
  Application();
  // Cleared first, so the result does not depend on the environment the tests were started in.
  qunsetenv("KROKI_TOOL_LIBRARY");
  EXPECT_EQ(MainWindow::DefaultToolLibraryPath(), QCoreApplication::applicationDirPath() + "/zorelinK.so");
  qputenv("KROKI_TOOL_LIBRARY", "/opt/kroki/zorelinK.so");
  EXPECT_EQ(MainWindow::DefaultToolLibraryPath(), QString("/opt/kroki/zorelinK.so"));
  // The variable belongs to the whole process, so it is removed before other tests run.
  qunsetenv("KROKI_TOOL_LIBRARY");
}

}  // namespace
}  // namespace kroki::hostapp
