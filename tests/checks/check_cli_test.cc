// "kroki check" as a user runs it: exit codes, the counts, the saved drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cadhost/cad_host.h"
#include "cadhost/files.h"
#include "db/database.h"
#include "host/host_app.h"
#include "test_support.h"

namespace kroki::checks {
namespace {

using kroki::testing::RunKroki;
using kroki::testing::ShellQuote;
using kroki::testing::TempDir;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Opens the database anew on each call, after the command under test has ended, so it counts what
// that run really stored. The table name goes into the SQL as it is.
std::int64_t Count(const std::string& db, const std::string& table) {
  db::Database database(db, "");
  return std::get<std::int64_t>(database.QueryValue("SELECT COUNT(*) FROM " + table));
}

// Gives each test its own small project, generated by the program itself. The fixed seed and block
// count make the findings the same on every run.
class KrokiCheckCli : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunKroki("sample --blocks 2 --seed 3 --db " + ShellQuote(db_) + " " + ShellQuote(drawing_)).exit_code, 0);
  }
  // extra is appended directly, so it has to begin with a space.
  std::string Args(const std::string& extra = "") const {
    return "check " + ShellQuote(drawing_) + " --db " + ShellQuote(db_) + extra;
  }
  // Must stay ahead of the two paths: members are initialised in the order of declaration, and
  // both paths are built from this folder.
  TempDir dir_;
  std::string drawing_ = dir_.File("proje.ncz");
  std::string db_ = dir_.File("proje.kdb");
};

TEST_F(KrokiCheckCli, PrintsTheLogAndTheCountsAndSavesTheDrawingWithItsMarks) {
  const auto run = RunKroki(Args());
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "BAŞLANGIÇ:")) << run.output;
  EXPECT_TRUE(Has(run.output, "Parsel noktaları yazıldı__")) << run.output;
  // Taken from the table and not written out, so the summary and the stored rows have to agree.
  // The 2 blocks come from the --blocks 2 of the fixture.
  EXPECT_TRUE(Has(run.output, "2 area-check blocks, 0 overlapping-parcel rows, " +
                                  std::to_string(Count(db_, "NKontrolList")) +
                                  " point-error rows, 0 listed-layer rows"))
      << run.output;
  EXPECT_TRUE(Has(run.output, "Saved " + drawing_));
  EXPECT_GT(Count(db_, "NKontrolList"), 0);  // the sample leaves some corners without a point
  const auto saved = cadhost::ReadDrawing(drawing_);
  const int marks = saved->IndexOfLayer("NOKTA_HATA");
  // A negative index means that the layer was not found, and the next line needs a real one.
  ASSERT_GE(marks, 0);
  EXPECT_FALSE(saved->OnLayers({marks}).empty());
}

TEST_F(KrokiCheckCli, WithoutThePointsCheckKeepsItsListsAndFindingsDoNotFailTheRun) {
  // A full run first, to fill the lists that the second run must leave alone.
  ASSERT_EQ(RunKroki(Args()).exit_code, 0);
  const std::int64_t problems = Count(db_, "NKontrolList");
  const std::int64_t points = Count(db_, "PARSEL_NOKTA");
  // Read after the first run, which saves the drawing itself.
  const auto before = std::filesystem::last_write_time(drawing_);
  const auto run = RunKroki(Args(" --no-points"));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(std::filesystem::last_write_time(drawing_), before);  // nothing in it changed
  EXPECT_FALSE(Has(run.output, "Parsel noktaları yazıldı__"));
  EXPECT_EQ(Count(db_, "NKontrolList"), problems);
  EXPECT_EQ(Count(db_, "PARSEL_NOKTA"), points);
}

TEST_F(KrokiCheckCli, NoSaveLeavesTheDrawingAsItWas) {
  const auto before = std::filesystem::last_write_time(drawing_);
  const auto run = RunKroki(Args(" --no-save"));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(std::filesystem::last_write_time(drawing_), before);
  // The option holds back only the drawing; the results still go to the database.
  EXPECT_GT(Count(db_, "PARSEL_NOKTA"), 0);
}

// A path that does not exist ends with exit code 1, a missing required option with 2.
TEST_F(KrokiCheckCli, BadInputIsAClearError) {
  const auto no_drawing = RunKroki("check " + ShellQuote(dir_.File("yok.ncz")) + " --db " + ShellQuote(db_));
  EXPECT_EQ(no_drawing.exit_code, 1);
  EXPECT_TRUE(Has(no_drawing.output, "no such drawing: " + dir_.File("yok.ncz"))) << no_drawing.output;
  const auto no_db = RunKroki("check " + ShellQuote(drawing_) + " --db " + ShellQuote(dir_.File("yok.kdb")));
  EXPECT_EQ(no_db.exit_code, 1);
  EXPECT_TRUE(Has(no_db.output, "no such project database: " + dir_.File("yok.kdb"))) << no_db.output;
  // The refused run must not leave a new database at the mistyped path.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("yok.kdb")));
  const auto no_option = RunKroki("check " + ShellQuote(drawing_));
  EXPECT_EQ(no_option.exit_code, 2) << no_option.output;
}

}  // namespace
}  // namespace kroki::checks
