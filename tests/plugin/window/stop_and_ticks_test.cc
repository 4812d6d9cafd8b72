// A run the surveyor can stop, a log that follows, ticks that stay, and a
// word when nothing is ticked: the tool window as it is worked with.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "cadhost/files.h"
#include "db/database.h"
#include "host/tool_contract.h"
#include "plugin/window/window_fixture.h"
#include "sheets/sheet_layers.h"
#include "test_support.h"

namespace kroki::testing {
namespace {

class StopAndTicksTest : public TForm1Test {
 protected:
  QListWidget* Blocks() { return Find<QListWidget>("adalistbox"); }
  std::vector<std::string> Ticked() {
    std::vector<std::string> ticked;
    for (int i = 0; i < Blocks()->count(); ++i) {
      if (Blocks()->item(i)->checkState() == Qt::Checked) ticked.push_back(Blocks()->item(i)->text().toStdString());
    }
    return ticked;
  }
  std::vector<std::string> SheetBlocks() {
    std::vector<std::string> blocks;
    db::Statement rows = window_->Session().Database().Prepare(
        "SELECT DISTINCT substr(giscode, 1, instr(giscode, '_') - 1) AS b FROM parselkume ORDER BY b");
    while (rows.Step()) blocks.push_back(rows.Text(0));
    return blocks;
  }
};

// "Durdur" pressed while the first block is divided: the run stops before
// the second, keeps the first block's sheets in the drawing's file and the
// database, and says where it stopped.
TEST_F(StopAndTicksTest, DurdurStopsTheDivisionAfterTheBlockItIsOn) {
  Find<QPushButton>("btnGrafikOku")->click();
  for (int i = 0; i < Blocks()->count(); ++i) Blocks()->item(i)->setCheckState(Qt::Checked);
  ASSERT_GE(Blocks()->count(), 2);
  auto* stop = Find<QPushButton>("btnDurdur");
  EXPECT_TRUE(stop->isHidden());
  // Pressed as soon as the log shows the first block begun.
  QTimer watcher;
  bool pressed = false;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (!pressed && Log().contains(U("Nolu Ada İşleme Başlandı"))) {
      pressed = true;
      EXPECT_FALSE(stop->isHidden());
      // The host application knows that a command runs.
      EXPECT_TRUE(QCoreApplication::instance()->property(host::kCommandRunningProperty).toBool());
      // The progress follows the blocks begun.
      EXPECT_GE(Find<QProgressBar>("pbIlerleme")->value(), 1);
      stop->click();
    }
  });
  watcher.start(0);
  Find<QPushButton>("btnAdabol")->click();
  watcher.stop();
  ASSERT_TRUE(pressed);
  const std::string first = Blocks()->item(0)->text().toStdString();
  const std::string second = Blocks()->item(1)->text().toStdString();
  const std::string log = Log().toStdString();
  EXPECT_NE(
      log.find("1/" + std::to_string(Blocks()->count()) + " ada bölündü; DURDURULDU, bölünmeyen ilk ada: " + second),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("\"Ada Böl\" durduruldu; o ana kadar yapılanlar kaydedildi."), std::string::npos) << log;
  EXPECT_EQ(SheetBlocks(), std::vector<std::string>{first});
  const std::unique_ptr<cadhost::Document> saved = cadhost::ReadDrawing(project_.Drawing());
  const int outlines = static_cast<int>(saved->OnLayers({saved->IndexOfLayer(sheets::kSheetLayer)}).size());
  EXPECT_EQ(outlines,
            std::get<std::int64_t>(window_->Session().Database().QueryValue("SELECT count(*) FROM parselkume")));
  EXPECT_TRUE(stop->isHidden());
  EXPECT_FALSE(QCoreApplication::instance()->property(host::kCommandRunningProperty).toBool());
  EXPECT_TRUE(dialogs_.errors.empty());
  // The next run is not stopped by the last one's "Durdur".
  Find<QPushButton>("btnAdabol")->click();
  EXPECT_EQ(SheetBlocks().size(), static_cast<std::size_t>(Blocks()->count()));
}

// The block ticks are the user's: a read (which fills the block list
// anew), the checks (which read again) and a report leave them as they
// were.
TEST_F(StopAndTicksTest, TicksStayThroughReadChecksAndReports) {
  Find<QPushButton>("btnGrafikOku")->click();
  Blocks()->item(1)->setCheckState(Qt::Checked);
  const std::vector<std::string> ticked = Ticked();
  ASSERT_EQ(ticked.size(), 1u);
  for (const char* button : {"btnGrafikOku", "btnKontrol", "btnKoordineOzet"}) {
    Find<QPushButton>(button)->click();
    EXPECT_EQ(Ticked(), ticked) << button;
  }
  EXPECT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
}

// With nothing ticked "Ada Böl" and "Kroki Oluştur" say so and do nothing.
TEST_F(StopAndTicksTest, NothingTickedIsSaid) {
  Find<QPushButton>("btnGrafikOku")->click();
  ASSERT_TRUE(Ticked().empty());
  const std::string before = Log().toStdString();
  for (const char* button : {"btnAdabol", "btnkroki"}) {
    Find<QPushButton>(button)->click();
    ASSERT_FALSE(dialogs_.informations.empty()) << button;
    EXPECT_EQ(dialogs_.informations.back(), "Hiç ada seçilmedi") << button;
  }
  const std::string added = Log().toStdString().substr(before.size());
  EXPECT_EQ(added, "\nHiç ada seçilmedi\nHiç ada seçilmedi") << added;
  EXPECT_TRUE(SheetBlocks().empty());
}

// An error shown in a box stays in the log, and the log shows its newest
// line however far it was scrolled back.
TEST_F(StopAndTicksTest, ErrorsAreLoggedAndTheLogFollows) {
  auto* log = Find<QPlainTextEdit>("Kontrol");
  for (int i = 0; i < 200; ++i) Find<QPushButton>("btnGrafikOku")->click();
  log->verticalScrollBar()->setValue(0);
  window_->Session().Database().Exec("INSERT INTO ada (adi) VALUES ('11a');");
  Find<QPushButton>("cxBtnAdaSec")->click();
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_TRUE(log->toPlainText().endsWith(QString::fromStdString("HATA: " + dialogs_.errors[0])))
      << log->toPlainText().right(200).toStdString();
  EXPECT_EQ(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
}

}  // namespace
}  // namespace kroki::testing
