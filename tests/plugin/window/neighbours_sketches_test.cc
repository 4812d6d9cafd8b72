// The neighbour-name list's context-menu entries ("Komşu Adı Excelden Al",
// "Komşu Adlarını Temizle"), its rows edited one by one, and the sketch
// list's double-click, as a surveyor uses them.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "plugin/window/window_fixture.h"
#include "test_support.h"

namespace kroki::testing {
namespace {

namespace fs = std::filesystem;

using testing::U;

class NeighbourListTest : public TForm1Test {
 protected:
  // An .xlsx workbook whose first sheet holds the CSV text.
  std::string Workbook(const std::string& name, const std::string& csv) {
    {
      std::ofstream out(project_.Dir().File(name + ".csv"), std::ios::binary);
      out << csv;
    }
    const std::string path = project_.Dir().File(name + ".xlsx");
    const CommandResult made = kroki::testing::Run("ogr2ogr -f XLSX " + ShellQuote(path) + " " +
                                                   ShellQuote(project_.Dir().File(name + ".csv")) + " 2>&1");
    EXPECT_EQ(made.exit_code, 0) << made.output;
    return path;
  }

  // The menu entry, after the menu was opened on the neighbour-name list.
  QAction* MenuEntry(const char* caption) {
    Find<QTabWidget>("cxPageControl1")->setCurrentIndex(3);
    auto* menu = Find<QMenu>("PopupMenu1");
    emit Find<QTableView>("cxGrid9")->customContextMenuRequested(QPoint(5, 5));
    menu->hide();
    for (QAction* action : menu->actions()) {
      if (action->text() == U(caption)) return action;
    }
    ADD_FAILURE() << caption;
    return nullptr;
  }

  // The grid's rows as "name=report name".
  std::vector<std::string> Shown() {
    QAbstractItemModel* model = Find<QTableView>("cxGrid9")->model();
    std::vector<std::string> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
      rows.push_back(model->index(row, 0).data().toString().toStdString() + "=" +
                     model->index(row, 1).data().toString().toStdString());
    }
    return rows;
  }

  std::vector<std::string> Stored() {
    std::vector<std::string> rows;
    db::Statement all =
        window_->Session().Database().Prepare("SELECT KOMSU_ADI, KOMSU_RAPOR_ADI FROM tblListeKomsuAd ORDER BY rowid");
    while (all.Step()) rows.push_back(all.Text(0) + "=" + all.Text(1));
    return rows;
  }
};

TEST_F(NeighbourListTest, MenuEntriesImportAndClearTheList) {
  QAction* import_entry = MenuEntry("Komşu Adı Excelden Al");
  QAction* clear = MenuEntry("Komşu Adlarını Temizle");
  ASSERT_NE(import_entry, nullptr);
  ASSERT_NE(clear, nullptr);

  dialogs_.paths.push_back(Workbook("komsu", "Komşu Kroki Adı,Not,Komşu Adı\nŞişli İğneada,x,ŞİŞLİ\n,y,ığdır\n"));
  import_entry->trigger();
  ASSERT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
  EXPECT_EQ(dialogs_.filters.back(), "Excel (*.xls *.xlsx *.ods)");
  EXPECT_EQ(dialogs_.informations, (std::vector<std::string>{"Komşu Ad Bilgileri Yüklendi"}));
  const std::vector<std::string> imported = {"ŞİŞLİ=Şişli İğneada", "ığdır="};
  EXPECT_EQ(Stored(), imported);
  EXPECT_EQ(Shown(), imported);

  // A workbook without one of the columns: the error box says which, and
  // the list stays.
  dialogs_.paths.push_back(Workbook("eksik", "Komşu Adı,Rapor\nA,B\n"));
  import_entry->trigger();
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors.front().rfind("Askı oku işleminde hata oluştu..", 0), 0u) << dialogs_.errors.front();
  EXPECT_NE(dialogs_.errors.front().find("has no column \"Komşu Kroki Adı\""), std::string::npos)
      << dialogs_.errors.front();
  EXPECT_EQ(Stored(), imported);

  // No file chosen: nothing happens.
  import_entry->trigger();
  EXPECT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(Stored(), imported);

  clear->trigger();
  EXPECT_TRUE(Stored().empty());
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(dialogs_.errors.size(), 1u);
}

// Two rows with one name: an edit and a delete touch the row they are made
// on, not every row of that name.
TEST_F(NeighbourListTest, RowsOfOneNameAreEditedAndDeletedEachByItself) {
  window_->Session().Database().Exec(
      "DELETE FROM tblListeKomsuAd; INSERT INTO tblListeKomsuAd VALUES ('YOL', ''); "
      "INSERT INTO tblListeKomsuAd VALUES ('YOL', 'Kadastro Yolu'); INSERT INTO tblListeKomsuAd VALUES ('ÇAYIR', 'Ç')");
  Find<QTabWidget>("cxPageControl1")->setCurrentIndex(3);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"YOL=", "YOL=Kadastro Yolu", "ÇAYIR=Ç"}));
  auto* grid = Find<QTableView>("cxGrid9");
  QAbstractItemModel* model = grid->model();
  EXPECT_TRUE(model->setData(model->index(0, 1), "Yol"));
  EXPECT_EQ(Stored(), (std::vector<std::string>{"YOL=Yol", "YOL=Kadastro Yolu", "ÇAYIR=Ç"}));
  EXPECT_TRUE(model->setData(model->index(1, 0), "YOL 2"));
  EXPECT_EQ(Stored(), (std::vector<std::string>{"YOL=Yol", "YOL 2=Kadastro Yolu", "ÇAYIR=Ç"}));
  grid->setCurrentIndex(model->index(0, 0));
  Find<QPushButton>("btnKomsuSil")->click();
  EXPECT_EQ(Stored(), (std::vector<std::string>{"YOL 2=Kadastro Yolu", "ÇAYIR=Ç"}));
  EXPECT_EQ(Shown(), Stored());
  EXPECT_TRUE(dialogs_.errors.empty());
}

TEST_F(TForm1Test, DoubleClickOnTheSketchListOpensTheSketchInTheView) {
  // The default profile's output folder is "kroki/" beside the database.
  const fs::path folder = project_.Dir().Path() / "kroki";
  fs::create_directory(folder);
  fs::copy_file(project_.Drawing(), folder / "101_1.ncz");
  fs::copy_file(project_.Drawing(), folder / "101_2.NCZ");
  std::ofstream(folder / "101_1.pdf") << "pdf";
  Find<QTabWidget>("cxPageControl1")->setCurrentIndex(2);
  auto* sketches = Find<QListWidget>("cxkrokiList");
  ASSERT_EQ(sketches->count(), 2);
  EXPECT_EQ(sketches->item(1)->text(), "101_2.NCZ");
  emit sketches->itemDoubleClicked(sketches->item(1));
  EXPECT_EQ(fs::path(host_.ActiveDrawingPath()).filename(), "101_2.NCZ");
  EXPECT_EQ(fs::canonical(host_.ActiveDrawingPath()), fs::canonical(folder / "101_2.NCZ"));
  EXPECT_TRUE(dialogs_.errors.empty());
}

}  // namespace
}  // namespace kroki::testing
