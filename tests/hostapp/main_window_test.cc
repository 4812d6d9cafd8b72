#include "hostapp/main_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>

#include <string>
#include <vector>

#include "cadhost/files.h"
#include "hostapp/drawing_view.h"
#include "hostapp/layer_panel.h"
#include "hostapp/tool_library.h"
#include "test_support.h"
#include "view_fixture.h"

namespace kroki::hostapp {
namespace {

using testing::Application;

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application();
    // A project drawing on disk.
    cadhost::CadHost maker;
    drawing_ = testing::DrawSmallDrawing(maker);
    project_ = dir_.File("proje.ncz");
    cadhost::WriteDrawing(maker.Active(), project_);
    window_ = std::make_unique<MainWindow>(host_, QString::fromStdString(dir_.File("zorelinK.so")));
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
  EXPECT_EQ(DocumentNames(), QStringList({"proje.ncz", "Adsız 1"}));
  EXPECT_EQ(window_->Documents()->currentIndex(), 1);
  // ... and the project drawing returns when it closes the sketch.
  host_.RunCommand("CLOSE ACTIVEPROJECT");
  EXPECT_EQ(DocumentNames(), QStringList({"proje.ncz"}));
  EXPECT_EQ(window_->Documents()->currentIndex(), 0);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(MainWindowTest, ADrawingThatFailsToOpenLeavesTheOpenOnesAndSaysWhy) {
  ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(project_)));
  const std::string broken = dir_.File("bozuk.ncz");
  std::ofstream(broken) << "not a drawing";
  EXPECT_FALSE(window_->OpenDrawingFile(QString::fromStdString(broken)));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("bozuk.ncz"), std::string::npos) << messages_[0];
  EXPECT_EQ(host_.DocumentCount(), 1);
  EXPECT_EQ(DocumentNames(), QStringList({"proje.ncz"}));
  EXPECT_EQ(host_.Active().ObjectCount(), 5u);
}

TEST_F(MainWindowTest, SavesTheActiveDrawingAsNczOrDxf) {
  ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(project_)));
  for (const char* name : {"kopya.ncz", "kopya.dxf"}) {
    const std::string path = dir_.File(name);
    ASSERT_TRUE(window_->SaveDrawingFile(QString::fromStdString(path)));
    EXPECT_EQ(cadhost::ReadDrawing(path)->ObjectCount(), 5u) << name;
  }
  EXPECT_FALSE(window_->SaveDrawingFile(QString::fromStdString(dir_.File("yok/klasor/kopya.ncz"))));
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(MainWindowTest, ProgressShowsItsCaptionAndCountWhileItLasts) {
  ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(project_)));
  host_.ProgressBegin("101_1 kroki", 10);
  EXPECT_FALSE(window_->Progress()->isHidden());
  EXPECT_EQ(window_->ProgressCaption()->text(), QString("101_1 kroki"));
  host_.ProgressStep(4);
  EXPECT_EQ(window_->Progress()->value(), 4);
  host_.ProgressEnd();
  EXPECT_TRUE(window_->Progress()->isHidden());
  EXPECT_TRUE(window_->ProgressCaption()->isHidden());
}

TEST_F(MainWindowTest, ThePickPromptShowsInTheStatusLine) {
  ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(project_)));
  QString shown;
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
  QList<QTreeWidgetItem*> found = tree->findItems("PARSEL", Qt::MatchExactly, 0);
  ASSERT_EQ(found.size(), 1);
  found[0]->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(host_.Active().LayerAt(drawing_.parcel_layer).on);
  window_->Layers()->SetLayerColour(drawing_.parcel_layer, 3);
  EXPECT_EQ(host_.Active().LayerAt(drawing_.parcel_layer).colour, 3);
  // A new drawing lists its own layers.
  host_.NewDocument();
  EXPECT_TRUE(tree->findItems("PARSEL", Qt::MatchExactly, 0).isEmpty());
}

TEST_F(MainWindowTest, AToolLibraryThatIsMissingIsReportedAndTheDrawingStays) {
  ASSERT_TRUE(window_->OpenDrawingFile(QString::fromStdString(project_)));
  EXPECT_FALSE(window_->OpenTool());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find(dir_.File("zorelinK.so")), std::string::npos) << messages_[0];
  EXPECT_EQ(host_.DocumentCount(), 1);
  EXPECT_EQ(host_.Active().ObjectCount(), 5u);
}

TEST_F(MainWindowTest, TheHostGivesTheMainWindowsHandle) {
  EXPECT_EQ(host_.MainWindowHandle(), static_cast<std::intptr_t>(window_->winId()));
  EXPECT_EQ(QWidget::find(static_cast<WId>(host_.MainWindowHandle())), window_.get());
}

TEST(MainWindowPath, TheToolLibraryIsBesideTheProgramUnlessTheEnvironmentNamesOne) {
  Application();
  qunsetenv("KROKI_TOOL_LIBRARY");
  EXPECT_EQ(MainWindow::DefaultToolLibraryPath(), QCoreApplication::applicationDirPath() + "/zorelinK.so");
  qputenv("KROKI_TOOL_LIBRARY", "/opt/kroki/zorelinK.so");
  EXPECT_EQ(MainWindow::DefaultToolLibraryPath(), QString("/opt/kroki/zorelinK.so"));
  qunsetenv("KROKI_TOOL_LIBRARY");
}

}  // namespace
}  // namespace kroki::hostapp
