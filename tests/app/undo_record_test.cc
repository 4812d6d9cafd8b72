// The undo record: the project's drawing file and database kept before
// each command and put back together, on either side, with a bounded
// number of steps.
#include "app/undo_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "db/database.h"
#include "host/atomic_file.h"
#include "test_support.h"

namespace kroki::app {
namespace {

namespace fs = std::filesystem;
using testing::FileText;
using testing::TempDir;

// A project of a drawing file (any bytes do: the record copies files) and
// a database with one table whose single value stands for its state.
class UndoRecordTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    drawing_ = dir_.File("proje.ncz");
    database_ = std::make_unique<db::Database>(dir_.File("proje.kdb"), Password(), db::OpenMode::kCreate);
    database_->Exec("CREATE TABLE durum (adim INTEGER)");
    SetState(0);
  }
  std::string Password() const { return GetParam(); }
  // Drawing and database both at state n; the drawing saved as the
  // program saves it, a new file put in the old one's place.
  void SetState(int n) {
    host::AtomicFile save(drawing_);
    save.Write("cizim " + std::to_string(n));
    save.Commit();
    database_->Exec("DELETE FROM durum; INSERT INTO durum VALUES (" + std::to_string(n) + ")");
  }
  std::string State() {
    const std::int64_t value = std::get<std::int64_t>(database_->QueryValue("SELECT adim FROM durum"));
    return FileText(drawing_) + " / " + std::to_string(value);
  }
  static std::string Both(int n) { return "cizim " + std::to_string(n) + " / " + std::to_string(n); }

  TempDir dir_;
  std::string drawing_;
  std::unique_ptr<db::Database> database_;
};

INSTANTIATE_TEST_SUITE_P(Databases, UndoRecordTest, ::testing::Values("", "gizli"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).empty() ? "Plain" : "Encrypted";
                         });

TEST_P(UndoRecordTest, UndoAndRedoPutDrawingAndDatabaseBackTogether) {
  UndoRecord record(drawing_);
  EXPECT_FALSE(record.NextUndo());
  record.Record("Grafik oku", *database_, Password());
  SetState(1);
  record.Record("Ada Böl", *database_, Password());
  SetState(2);
  ASSERT_TRUE(record.NextUndo());
  EXPECT_EQ(record.NextUndo()->caption, "Ada Böl");
  EXPECT_EQ(fs::path(record.NextUndo()->database), fs::absolute(database_->Path()));

  const std::optional<UndoStep> undone = record.Undo(*database_, Password());
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->caption, "Ada Böl");
  EXPECT_EQ(State(), Both(1));
  EXPECT_EQ(record.NextRedo()->caption, "Ada Böl");
  record.Undo(*database_, Password());
  EXPECT_EQ(State(), Both(0));
  EXPECT_FALSE(record.Undo(*database_, Password())) << "nothing more to undo";
  EXPECT_EQ(State(), Both(0));

  record.Redo(*database_, Password());
  EXPECT_EQ(State(), Both(1));
  record.Redo(*database_, Password());
  EXPECT_EQ(State(), Both(2));
  EXPECT_FALSE(record.Redo(*database_, Password()));
  EXPECT_EQ(record.NextUndo()->caption, "Ada Böl");

  // Another connection to the database sees what was put back.
  record.Undo(*database_, Password());
  db::Database other(database_->Path(), Password());
  EXPECT_EQ(std::get<std::int64_t>(other.QueryValue("SELECT adim FROM durum")), 1);
}

TEST_P(UndoRecordTest, ANewCommandEndsRedoAndOnlyTheLastStepsAreKept) {
  UndoRecord record(drawing_);
  for (int n = 0; n < UndoRecord::kLevels + 3; ++n) {
    record.Record("komut " + std::to_string(n + 1), *database_, Password());
    SetState(n + 1);
  }
  int undone = 0;
  while (record.Undo(*database_, Password())) ++undone;
  EXPECT_EQ(undone, UndoRecord::kLevels);
  EXPECT_EQ(State(), Both(3));
  record.Redo(*database_, Password());
  EXPECT_EQ(State(), Both(4));
  record.Record("yeni", *database_, Password());
  EXPECT_FALSE(record.NextRedo());
  // A command that failed changed nothing: its step goes.
  record.DropLast();
  EXPECT_EQ(record.NextUndo()->caption, "komut 4");  // the redo of "komut 4", kept to undo
}

// The project's folder copied elsewhere keeps its record: the step names
// the database beside the drawing, wherever they now are.
TEST_P(UndoRecordTest, AProjectCopiedElsewhereKeepsItsRecord) {
  UndoRecord record(drawing_);
  record.Record("Ada Böl", *database_, Password());
  SetState(1);
  database_.reset();
  const TempDir moved;
  fs::copy(dir_.Path(), moved.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  drawing_ = moved.File("proje.ncz");
  database_ = std::make_unique<db::Database>(moved.File("proje.kdb"), Password());
  UndoRecord there(drawing_);
  ASSERT_TRUE(there.NextUndo());
  EXPECT_EQ(fs::path(there.NextUndo()->database), fs::path(moved.File("proje.kdb")));
  there.Undo(*database_, Password());
  EXPECT_EQ(State(), Both(0));
}

// The drawing cannot be written back (here a folder stands where its file
// was): the database stays as it is now, and the step stays to undo.
TEST_P(UndoRecordTest, AnUndoThatCannotWriteTheDrawingChangesNothing) {
  UndoRecord record(drawing_);
  record.Record("Ada Böl", *database_, Password());
  SetState(1);
  fs::remove(drawing_);
  fs::create_directory(drawing_);
  EXPECT_ANY_THROW(record.Undo(*database_, Password()));
  EXPECT_EQ(std::get<std::int64_t>(database_->QueryValue("SELECT adim FROM durum")), 1);
  EXPECT_TRUE(record.NextUndo());
  EXPECT_FALSE(record.NextRedo());
}

// Another program wrote into the drawing's file in place: the kept
// drawing (a second name of that file) changed with it, and is refused.
TEST_P(UndoRecordTest, AKeptDrawingChangedInPlaceIsNotPutBack) {
  UndoRecord record(drawing_);
  record.Record("Ada Böl", *database_, Password());
  std::ofstream(drawing_, std::ios::binary | std::ios::trunc) << "baska bir program";
  database_->Exec("UPDATE durum SET adim = 7");
  try {
    record.Undo(*database_, Password());
    FAIL() << "undone";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("in place"), std::string::npos) << e.what();
  }
  EXPECT_EQ(State(), "baska bir program / 7");
  EXPECT_FALSE(record.NextRedo());
}

}  // namespace
}  // namespace kroki::app
