// kroki undo and kroki redo: a wrong command taken back on the command
// line, the drawing and the database together; and Ctrl-C, which stops a
// command keeping what it did.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace kroki::cli {
namespace {

using testing::FileText;
using testing::Includes;
using testing::Kroki;
using testing::ShellQuote;
using testing::TempDir;

class KrokiUndo : public ::testing::Test {
 protected:
  void SetUp() override {
    drawing_ = dir_.File("proje.ncz");
    database_ = dir_.File("proje.kdb");
    const auto made = Kroki("sample --blocks 3 --seed 5 --db " + ShellQuote(database_) + " " + ShellQuote(drawing_));
    ASSERT_EQ(made.exit_code, 0) << made.output;
  }
  testing::CommandResult Run(const std::string& command) {
    return Kroki(command + " " + ShellQuote(drawing_) + " --db " + ShellQuote(database_));
  }
  std::size_t Sheets() {
    const std::string listed = Kroki("sheets " + ShellQuote(database_)).output;
    return static_cast<std::size_t>(std::count(listed.begin(), listed.end(), '\n'));
  }

  TempDir dir_;
  std::string drawing_;
  std::string database_;
};

TEST_F(KrokiUndo, TakesBackADivisionAndDoesItAgain) {
  ASSERT_EQ(Run("read").exit_code, 0);
  const std::string read_drawing = FileText(drawing_);
  const auto divided = Run("divide --all");
  ASSERT_EQ(divided.exit_code, 0) << divided.output;
  const std::size_t sheets = Sheets();
  ASSERT_GT(sheets, 0u);
  const std::string divided_drawing = FileText(drawing_);

  const auto undone = Run("undo");
  ASSERT_EQ(undone.exit_code, 0) << undone.output;
  EXPECT_TRUE(Includes(undone.output, "Undone: kroki: divided")) << undone.output;
  EXPECT_TRUE(Includes(undone.output, "Next to undo: kroki: read into its database")) << undone.output;
  EXPECT_EQ(Sheets(), 0u);
  EXPECT_EQ(FileText(drawing_), read_drawing);

  const auto redone = Run("redo");
  ASSERT_EQ(redone.exit_code, 0) << redone.output;
  EXPECT_EQ(Sheets(), sheets);
  EXPECT_EQ(FileText(drawing_), divided_drawing);
  const auto nothing = Run("redo");
  EXPECT_EQ(nothing.exit_code, 1);
  EXPECT_TRUE(Includes(nothing.output, "nothing to redo; nothing was changed")) << nothing.output;
}

// A command that fails changes nothing and leaves no step; undo with no
// step, or with the record of another project's database, says so and
// changes nothing.
TEST_F(KrokiUndo, SaysWhenThereIsNothingToTakeBack) {
  EXPECT_EQ(Run("divide --blocks 999").exit_code, 2);
  const auto none = Run("undo");
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_TRUE(Includes(none.output, drawing_ + ": nothing to undo; nothing was changed")) << none.output;

  ASSERT_EQ(Run("read").exit_code, 0);
  const std::string other = dir_.File("baska.kdb");
  std::filesystem::copy_file(database_, other);
  const std::string before = FileText(drawing_);
  const auto foreign = Kroki("undo " + ShellQuote(drawing_) + " --db " + ShellQuote(other));
  EXPECT_EQ(foreign.exit_code, 1);
  EXPECT_TRUE(Includes(foreign.output, "belongs to the project database")) << foreign.output;
  EXPECT_EQ(FileText(drawing_), before);
  EXPECT_EQ(Run("undo").exit_code, 0);
}

}  // namespace
}  // namespace kroki::cli

namespace kroki::cli {
namespace {

// The sheet outlines a drawing holds.
std::size_t OutlinesIn(const std::string& drawing) {
  const std::string script =
      "import sqlite3, sys\n"
      "db = sqlite3.connect(sys.argv[1])\n"
      "print(db.execute(\"SELECT count(*) FROM objects o JOIN layers l ON o.layer = l.idx \"\n"
      "                 \"WHERE l.name = 'PARSELKUME'\").fetchone()[0])\n";
  const auto counted = testing::Run(testing::Python() + " -c " + ShellQuote(script) + " " + ShellQuote(drawing));
  return static_cast<std::size_t>(std::stoul(counted.output));
}

// Ctrl-C during a division: the blocks divided so far are kept (the
// drawing saved, the database committed, the two agreeing), the rest are
// not begun, and the program exits 130.
TEST(KrokiStop, CtrlCStopsADivisionAfterTheBlockItIsOnAndKeepsTheRest) {
  TempDir dir;
  const std::string drawing = dir.File("proje.ncz");
  const std::string database = dir.File("proje.kdb");
  ASSERT_EQ(Kroki("sample --size M --seed 1 --db " + ShellQuote(database) + " " + ShellQuote(drawing)).exit_code, 0);
  const std::string project = ShellQuote(drawing) + " --db " + ShellQuote(database);
  ASSERT_EQ(Kroki("read " + project).exit_code, 0);
  const std::string log = dir.File("divide.log");
  testing::Background divide(ShellQuote(testing::KrokiBinary()) + " divide --all " + project, log);
  // The first block's line is written once the second block is reached.
  for (int i = 0; i < 2000 && !Includes(FileText(log), "Nolu Ada İşleme Başlandı"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(Includes(FileText(log), "Nolu Ada İşleme Başlandı")) << FileText(log);
  divide.Signal(SIGINT);
  EXPECT_EQ(divide.Wait(), 130) << FileText(log);
  const std::string output = FileText(log);
  EXPECT_TRUE(Includes(output, "ada bölündü; DURDURULDU, bölünmeyen ilk ada: ")) << output;
  EXPECT_TRUE(Includes(output, "kroki: stopped by Ctrl-C; what was done before it is saved")) << output;

  // Some blocks have sheets, some none; the drawing holds exactly the
  // sheets the database lists.
  const std::vector<std::string> sheets = testing::Lines(Kroki("sheets " + ShellQuote(database)).output);
  std::set<std::string> divided;
  for (const std::string& sheet : sheets) {
    const std::size_t block = sheet.find('\t', sheet.find('\t') + 1);
    divided.insert(sheet.substr(block + 1, sheet.find('\t', block + 1) - block - 1));
  }
  const std::vector<std::string> all =
      testing::Lines(Kroki("blocks " + ShellQuote(database) + " " + ShellQuote(drawing)).output);
  EXPECT_GT(divided.size(), 0u);
  EXPECT_LT(divided.size(), all.size());
  EXPECT_EQ(OutlinesIn(drawing), sheets.size());
  // Divided again, the rest of the blocks get their sheets.
  ASSERT_EQ(Kroki("divide --all " + project).exit_code, 0);
  EXPECT_GT(testing::Lines(Kroki("sheets " + ShellQuote(database)).output).size(), sheets.size());
}

}  // namespace
}  // namespace kroki::cli
