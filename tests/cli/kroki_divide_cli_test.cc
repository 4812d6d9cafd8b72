// "kroki divide", "kroki renumber" and "kroki sheets" as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cadhost/files.h"
#include "db/database.h"
#include "host/host_app.h"
#include "test_support.h"

namespace kroki::cli {
namespace {

using testing::KrokiBinary;
using testing::Run;
using testing::ShellQuote;
using testing::TempDir;

using testing::Kroki;

using testing::Lines;

// The sheet outlines the drawing file holds.
int Outlines(const std::string& path) {
  auto drawing = cadhost::ReadDrawing(path);
  // A negative index means that the drawing has no such layer, as before the first division; the
  // count is then given as 0.
  const int layer = drawing->IndexOfLayer("PARSELKUME");
  int count = 0;
  for (int index : drawing->AllIndices()) count += drawing->Get(index).LayerIndex() == layer ? 1 : 0;
  return layer < 0 ? 0 : count;
}

// Gives each test its own sample project of three blocks, already read into its database, and the
// block names as the program lists them. The tests take names from blocks_ instead of writing them
// out.
class KrokiDivideCli : public ::testing::Test {
 protected:
  void SetUp() override {
    drawing_ = dir_.File("proje.ncz");
    db_ = dir_.File("proje.kdb");
    ASSERT_EQ(Kroki("sample --blocks 3 --seed 3 --db " + ShellQuote(db_) + " " + ShellQuote(drawing_)).exit_code, 0);
    ASSERT_EQ(Kroki("settings set " + ShellQuote(db_) + " MaxObje=60").exit_code, 0);
    ASSERT_EQ(Kroki("read " + ShellQuote(drawing_) + " --db " + ShellQuote(db_)).exit_code, 0);
    const auto blocks = Kroki("blocks " + ShellQuote(db_) + " " + ShellQuote(drawing_));
    ASSERT_EQ(blocks.exit_code, 0) << blocks.output;
    blocks_ = Lines(blocks.output);
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can use blocks_[0]
    // and blocks_[1] without checking the size again.
    ASSERT_EQ(blocks_.size(), 3u) << blocks.output;
  }
  // Both paths are already quoted, so the result goes into a command line as it is.
  std::string Files() const { return ShellQuote(drawing_) + " --db " + ShellQuote(db_); }
  // Uses EXPECT because ASSERT works only in functions that return void; after a failure the lines
  // are still returned.
  std::vector<std::string> Sheets() {
    const auto sheets = Kroki("sheets " + ShellQuote(db_));
    EXPECT_EQ(sheets.exit_code, 0) << sheets.output;
    return Lines(sheets.output);
  }
  // The full name is needed: inside the class, this member hides the free function of the same
  // name.
  int Outlines() { return kroki::cli::Outlines(drawing_); }

  TempDir dir_;
  std::string drawing_;
  std::string db_;
  std::vector<std::string> blocks_;
};

TEST_F(KrokiDivideCli, DividesTheChosenBlocksSavesAndListsTheSheets) {
  const auto one = Kroki("divide " + Files() + " --blocks " + blocks_[0]);
  ASSERT_EQ(one.exit_code, 0) << one.output;
  EXPECT_NE(one.output.find(blocks_[0] + " Nolu Ada İşleme Başlandı.."), std::string::npos) << one.output;
  // Only the chosen block may be announced; the others must stay untouched.
  EXPECT_EQ(one.output.find(blocks_[1] + " Nolu Ada"), std::string::npos);
  EXPECT_NE(one.output.find("BÖLÜMLEME BİTTİ.."), std::string::npos);
  const std::vector<std::string> first = Sheets();
  ASSERT_FALSE(first.empty());
  // The database and the drawing file are read separately, so equal counts show that both were
  // saved by the same run.
  EXPECT_EQ(static_cast<int>(first.size()), Outlines()) << "the drawing was saved with its outlines";
  // Adi, giscode, ADA, SIRA; the first sheet of the block is number 1.
  EXPECT_EQ(first[0].rfind(blocks_[0] + "/", 0), 0u) << first[0];
  // For a block 101 the first row must hold "101_1", "101" and "1", parted by tabs.
  EXPECT_NE(first[0].find("\t" + blocks_[0] + "_1\t" + blocks_[0] + "\t1"), std::string::npos) << first[0];

  // The first block is divided a second time here. Its old sheets must go from both the database
  // and the drawing, or the counts below would no longer fit.
  const auto all = Kroki("divide " + Files() + " --all");
  ASSERT_EQ(all.exit_code, 0) << all.output;
  const std::vector<std::string> every = Sheets();
  EXPECT_GT(every.size(), first.size());
  EXPECT_EQ(static_cast<int>(every.size()), Outlines()) << "dividing again replaces, never doubles";

  const auto renumber = Kroki("renumber " + Files() + " " + blocks_[1]);
  ASSERT_EQ(renumber.exit_code, 0) << renumber.output;
  EXPECT_NE(renumber.output.find("Yeniden Numaralandırma Tamamlandı."), std::string::npos) << renumber.output;
}

TEST_F(KrokiDivideCli, UnknownBlocksAndMissingChoicesAreBadArguments) {
  EXPECT_EQ(Kroki("divide " + Files() + " --blocks 999999").exit_code, 2);
  // One known and one unknown block: the whole list is refused, and the known block is not divided
  // either, as the empty sheet list below shows.
  EXPECT_EQ(Kroki("divide " + Files() + " --blocks " + blocks_[0] + ",999999").exit_code, 2);
  EXPECT_EQ(Kroki("divide " + Files()).exit_code, 2);
  // --all and --blocks exclude each other, and the case above shows that one of them must be
  // given.
  EXPECT_EQ(Kroki("divide " + Files() + " --all --blocks " + blocks_[0]).exit_code, 2);
  EXPECT_EQ(Kroki("renumber " + Files() + " 999999").exit_code, 2);
  EXPECT_TRUE(Sheets().empty());
  // A database that does not exist is a failure (1), not a bad argument (2).
  EXPECT_EQ(Kroki("sheets " + ShellQuote(dir_.File("yok.kdb"))).exit_code, 1);
}

// Which blocks a failed division was asked for.
struct FailedSaveCase {
  // Becomes the last part of the test's name, where GoogleTest takes only letters, digits and
  // underscores.
  const char* name;
  // Placed in the command line as it stands, option name included.
  const char* blocks;
};

// GoogleTest finds this function through the type's namespace; without it a failing case would be
// shown as raw bytes.
void PrintTo(const FailedSaveCase& c, std::ostream* out) { *out << c.name; }

class KrokiFailedSave : public ::testing::TestWithParam<FailedSaveCase> {};

using testing::FileText;

// The drawing cannot be saved (a file size limit stands in for a full
// disk): the database must not list the sheets that the drawing lacks. The
// database is smaller than the drawing, so the limit stops only the save.
TEST_P(KrokiFailedSave, LeavesTheDatabaseWithoutTheSheetsTheDrawingLacks) {
  TempDir dir;
  const std::string drawing = dir.File("proje.ncz");
  const std::string db = dir.File("proje.kdb");
  const std::string files = ShellQuote(drawing) + " --db " + ShellQuote(db);
  ASSERT_EQ(Kroki("sample --blocks 60 --seed 5 --db " + ShellQuote(db) + " " + ShellQuote(drawing)).exit_code, 0);
  ASSERT_EQ(Kroki("settings set " + ShellQuote(db) + " MaxObje=60").exit_code, 0);
  ASSERT_EQ(Kroki("read " + files).exit_code, 0);
  // Three quarters of the present size: the divided drawing cannot be written whole. With a
  // drawing of 1000 KB the limit is 750 KB, and the next check wants a database below 600 KB,
  // which leaves it a quarter of its size to grow.
  const auto limit = std::filesystem::file_size(drawing) * 3 / 4;
  ASSERT_LT(std::filesystem::file_size(db) * 5 / 4, limit) << "the database would meet the limit first";
  const std::string drawing_before = FileText(drawing);

  // Going over the limit would normally kill the process with SIGXFSZ. The empty trap ignores the
  // signal, also after exec, so the write fails with an error that kroki can handle. bash counts
  // "ulimit -f" in units of 1024 bytes, hence the division. The limit holds only for this bash and
  // what it starts, so the later commands run without it.
  const std::string limited = "trap '' XFSZ; ulimit -f " + std::to_string(limit / 1024) + "; exec " +
                              ShellQuote(KrokiBinary()) + " divide " + files + " " + GetParam().blocks;
  const auto failed = testing::Run("bash -c " + ShellQuote(limited));
  EXPECT_EQ(failed.exit_code, 1) << failed.output;
  // Shows that the division was finished and the failure came afterwards; an earlier error would
  // also give exit code 1 and an empty sheet list.
  EXPECT_NE(failed.output.find("BÖLÜMLEME BİTTİ.."), std::string::npos) << "the division did not run\n"
                                                                        << failed.output;
  const auto sheets = Kroki("sheets " + ShellQuote(db));
  EXPECT_EQ(sheets.exit_code, 0) << sheets.output;
  EXPECT_TRUE(sheets.output.empty()) << "the database lists " << Lines(sheets.output).size()
                                     << " sheets that the drawing does not have";
  // Compared inside EXPECT_TRUE so that a failure does not print two whole drawing files.
  EXPECT_TRUE(FileText(drawing) == drawing_before) << "the drawing changed";

  // Nothing is left half done: the same division then goes through.
  const auto again = Kroki("divide " + files + " " + GetParam().blocks);
  ASSERT_EQ(again.exit_code, 0) << again.output;
  // Without the limit both sides are saved, and the database again lists as many sheets as the
  // drawing has outlines.
  EXPECT_EQ(Lines(Kroki("sheets " + ShellQuote(db)).output).size(), static_cast<std::size_t>(Outlines(drawing)));
}

// The last argument names each test after its case, such as "AllBlocks", instead of by a running
// number.
INSTANTIATE_TEST_SUITE_P(Divisions, KrokiFailedSave,
                         ::testing::Values(FailedSaveCase{"AllBlocks", "--all"},
                                           FailedSaveCase{"TwoBlocks", "--blocks 101,102"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kroki::cli
