// `kroki neighbours import|clear|list` and `kroki sketches` as a user runs
// them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace kroki::cli {
namespace {

using testing::KrokiBinary;
using testing::Run;
using testing::ShellQuote;
using testing::TempDir;

// kroki with a configuration folder of the test's own and no password in
// the environment; with quiet, the output is standard output alone.
testing::CommandResult Kroki(const TempDir& dir, const std::string& arguments, bool quiet = false) {
  // The user's own settings and password would otherwise leak into the run and make the result
  // depend on the machine.
  const std::string command = "env -u KROKI_DB_PASSWORD XDG_CONFIG_HOME=" + ShellQuote(dir.File("config")) + " " +
                              ShellQuote(KrokiBinary()) + " " + arguments;
  // Tests that compare the complete output ask for quiet, since a single warning on standard error
  // would break the comparison.
  return Run(quiet ? "( " + command + " 2>/dev/null )" : command);
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class KrokiNeighboursCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept already quoted, ready to be put into a command line. It is therefore not a path for the
    // file system functions.
    db_ = ShellQuote(dir_.File("proje.kdb"));
    const auto created = Kroki(dir_, "db new " + db_);
    ASSERT_EQ(created.exit_code, 0) << created.output;
  }

  // An .xlsx workbook whose first sheet holds the CSV text.
  std::string Workbook(const std::string& name, const std::string& csv) {
    // The text goes through a CSV file that ogr2ogr converts, so the workbook does not come from
    // kroki's own code. Each call uses another name, so no workbook is written over an earlier
    // one. The returned path is quoted.
    WriteText(dir_.File(name + ".csv"), csv);
    const auto made = kroki::testing::Run("ogr2ogr -f XLSX " + ShellQuote(dir_.File(name + ".xlsx")) + " " +
                                          ShellQuote(dir_.File(name + ".csv")) + " 2>&1");
    EXPECT_EQ(made.exit_code, 0) << made.output;
    return ShellQuote(dir_.File(name + ".xlsx"));
  }

  // Gives standard output alone and does not check the exit code, so an empty result means only
  // that nothing was printed.
  std::string List() { return Kroki(dir_, "neighbours list " + db_, true).output; }

  TempDir dir_;
  std::string db_;
};

TEST_F(KrokiNeighboursCli, ImportListsClearsAndKeepsTheListOnAFailure) {
  const auto imported = Kroki(
      dir_, "neighbours import " + db_ + " " +
                Workbook("bir", "Not,Komşu Kroki Adı,Komşu Adı\nx,Şişli İğneada,ŞİŞLİ\n,,ığdır\ny,Çayırlık,Çayır\n"));
  ASSERT_EQ(imported.exit_code, 0) << imported.output;
  EXPECT_TRUE(testing::Includes(imported.output, "Komşu Ad Bilgileri Yüklendi")) << imported.output;
  // The columns are found by their headings: this workbook has an extra first column and the
  // sketch name before the plain name, while the list prints the plain name first. The row with
  // only a plain name is kept, with nothing after its tab.
  EXPECT_EQ(List(), "ŞİŞLİ\tŞişli İğneada\nığdır\t\nÇayır\tÇayırlık\n");

  const auto second =
      Kroki(dir_, "neighbours import " + db_ + " " + Workbook("iki", "Komşu Adı,Komşu Kroki Adı\nA,B\n"));
  ASSERT_EQ(second.exit_code, 0) << second.output;
  // The second import replaces the list and does not add to it: the three earlier rows are gone.
  // Its columns stand in the opposite order, with the same result.
  EXPECT_EQ(List(), "A\tB\n");

  const auto missing = Kroki(dir_, "neighbours import " + db_ + " " + Workbook("uc", "Komşu Adı,Rapor\nC,D\n"));
  EXPECT_EQ(missing.exit_code, 1) << missing.output;
  EXPECT_TRUE(testing::Includes(missing.output, "has no column \"Komşu Kroki Adı\"")) << missing.output;
  EXPECT_TRUE(testing::Includes(missing.output, "the neighbour-name list was not changed")) << missing.output;
  // Tab-separated text under the name of a workbook. The contents decide, not the ending.
  WriteText(dir_.File("metin.xls"), "Komşu Adı\tKomşu Kroki Adı\nC\tD\n");
  const auto text = Kroki(dir_, "neighbours import " + db_ + " " + ShellQuote(dir_.File("metin.xls")));
  EXPECT_EQ(text.exit_code, 1) << text.output;
  EXPECT_TRUE(testing::Includes(text.output, "not a workbook")) << text.output;
  // Checked after both failures, so neither may have emptied the list before finding its error.
  EXPECT_EQ(List(), "A\tB\n");

  const auto cleared = Kroki(dir_, "neighbours clear " + db_);
  ASSERT_EQ(cleared.exit_code, 0) << cleared.output;
  EXPECT_EQ(List(), "");
}

// The sketch list: the ".ncz" files of the output folder, the prefix and
// the extension compared without regard to ASCII case.
struct SketchesCase {
  const char* label;
  const char* arguments;
  const char* expected;
};

// Takes the project database from the base fixture, whose SetUp runs again for each parameter.
class KrokiSketchesCli : public KrokiNeighboursCli, public ::testing::WithParamInterface<SketchesCase> {};

TEST_P(KrokiSketchesCli, ListsTheSketchFilesOfTheOutputFolder) {
  // The default profile's output folder is "kroki/" beside the database.
  const std::filesystem::path folder = dir_.Path() / "kroki";
  std::filesystem::create_directories(folder / "105_9.ncz");  // a folder, never listed
  // The names sit close to the limits of the rule: 1050_1 begins with 105 but not with 105_, the
  // .bak file only contains the ending, and İ and i differ outside ASCII.
  for (const char* name : {"105_1.ncz", "105_2.NCZ", "1050_1.ncz", "106_1.ncz", "106_1.pdf", "105_3.ncz.bak",
                           "ada105_1.ncz", "İ105_1.ncz", "i105_2.ncz"}) {
    WriteText((folder / name).string(), "");
  }
  const auto listed = Kroki(dir_, "sketches " + db_ + " " + GetParam().arguments, true);
  ASSERT_EQ(listed.exit_code, 0) << listed.output;
  // The order is part of the check and follows the bytes: 1050_1 comes before 105_1 because "0"
  // sorts before "_", and İ comes last because its UTF-8 form starts above the ASCII letters.
  EXPECT_EQ(listed.output, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, KrokiSketchesCli,
    ::testing::Values(
        SketchesCase{"NoPrefixListsEverySketch", "",
                     "1050_1.ncz\n105_1.ncz\n105_2.NCZ\n106_1.ncz\nada105_1.ncz\ni105_2.ncz\nİ105_1.ncz\n"},
        SketchesCase{"BlockPrefix", "--prefix 105_", "105_1.ncz\n105_2.NCZ\n"},
        SketchesCase{"PrefixWithoutRegardToCase", "--prefix ADA", "ada105_1.ncz\n"},
        SketchesCase{"DottedCapitalIIsNoAsciiLetter", "--prefix I", "i105_2.ncz\n"},
        SketchesCase{"NothingMatches", "--prefix 2", ""}),
    [](const ::testing::TestParamInfo<SketchesCase>& info) { return std::string(info.param.label); });

// A new database does not bring the output folder with it. Its absence is an error with exit code
// 1, which keeps it apart from a folder that holds no matching sketch.
TEST_F(KrokiNeighboursCli, SketchesWithoutTheOutputFolderSaySo) {
  const auto listed = Kroki(dir_, "sketches " + db_);
  EXPECT_EQ(listed.exit_code, 1) << listed.output;
  EXPECT_TRUE(testing::Includes(listed.output, "the output folder of the sketches (Kayit_yeri) does not exist"))
      << listed.output;
}

}  // namespace
}  // namespace kroki::cli
