// Saving files as the user meets it with the kroki program: a full disk, a
// save killed half-way, links and permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "db/database.h"
#include "test_support.h"

namespace kroki::cli {
namespace {

namespace fs = std::filesystem;
using testing::KrokiBinary;
using testing::RunKroki;
using testing::ShellQuote;
using testing::TempDir;

// The file size limit (KiB) that stands for a full disk: every output of a
// one-block drawing is larger.
constexpr int kFullDiskKib = 8;

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A drawing of one block, the input of the saves.
std::string MakeDrawing(const TempDir& dir) {
  const std::string path = dir.File("ada.ncz");
  const auto made = RunKroki("sample --blocks 1 --seed 3 " + ShellQuote(path));
  EXPECT_EQ(made.exit_code, 0) << made.output;
  return path;
}

// Runs kroki under bash with a limit on the size of the files it writes.
// With ignore_signal, a write over the limit fails as on a full disk;
// without it, the kernel kills the program in the middle of its write.
testing::CommandResult KrokiWithFileLimit(const std::string& arguments, bool ignore_signal) {
  const std::string script = std::string(ignore_signal ? "trap '' XFSZ; " : "") + "ulimit -c 0; ulimit -f " +
                             std::to_string(kFullDiskKib) + "; exec " + ShellQuote(KrokiBinary()) + " " + arguments;
  return testing::Run("bash -c " + ShellQuote(script));
}

struct OutputCase {
  std::string name;
  std::string extension;
  friend void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }
};

std::string CaseName(const ::testing::TestParamInfo<OutputCase>& info) { return info.param.name; }

const OutputCase kOutputs[] = {
    {"Pdf", ".pdf"}, {"Png", ".png"}, {"Svg", ".svg"}, {"NativeDrawing", ".ncz"}, {"Dxf", ".dxf"},
};

class KrokiSave : public ::testing::TestWithParam<OutputCase> {};

TEST_P(KrokiSave, FullDiskKeepsTheOldFileAndSaysSo) {
  TempDir dir;
  const std::string input = MakeDrawing(dir);
  const std::string output = dir.File("cikti" + GetParam().extension);
  ASSERT_EQ(RunKroki("convert " + ShellQuote(input) + " " + ShellQuote(output)).exit_code, 0);
  const std::string good = testing::FileText(output);

  const auto full = KrokiWithFileLimit("convert " + ShellQuote(input) + " " + ShellQuote(output), true);
  EXPECT_EQ(full.exit_code, 1) << full.output;
  EXPECT_FALSE(testing::Includes(full.output, "Wrote")) << full.output;
  // One line, naming the user's file and what happened.
  EXPECT_EQ(std::count(full.output.begin(), full.output.end(), '\n'), 1) << full.output;
  EXPECT_EQ(full.output.rfind("kroki: " + output + ":", 0), 0u) << full.output;
  EXPECT_TRUE(testing::Includes(full.output, "No space left on device")) << full.output;
  EXPECT_FALSE(testing::Includes(full.output, "kroki-tmp")) << full.output;
  EXPECT_FALSE(testing::Includes(full.output, "disk I/O error")) << full.output;

  EXPECT_EQ(testing::FileText(output), good);
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"ada.ncz", "cikti" + GetParam().extension}));
}

TEST_P(KrokiSave, NextSaveRemovesTheTemporaryOfAKilledSave) {
  TempDir dir;
  const std::string input = MakeDrawing(dir);
  const std::string output = dir.File("cikti" + GetParam().extension);
  KrokiWithFileLimit("convert " + ShellQuote(input) + " " + ShellQuote(output), false);
  // The killed save left its temporary; the file itself was never made.
  EXPECT_FALSE(fs::exists(output));
  ASSERT_EQ(Listing(dir.Path()).size(), 2u);

  const auto saved = RunKroki("convert " + ShellQuote(input) + " " + ShellQuote(output));
  EXPECT_EQ(saved.exit_code, 0) << saved.output;
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"ada.ncz", "cikti" + GetParam().extension}));
}

TEST_P(KrokiSave, FollowsALinkAndKeepsThePermissions) {
  TempDir dir;
  const std::string input = MakeDrawing(dir);
  fs::create_directories(dir.Path() / "arsiv");
  const std::string real = dir.File("arsiv/gercek" + GetParam().extension);
  std::ofstream(real) << "eski";
  ::chmod(real.c_str(), 0600);
  const std::string link = dir.File("kisayol" + GetParam().extension);
  fs::create_symlink("arsiv/gercek" + GetParam().extension, link);

  const auto saved = RunKroki("convert " + ShellQuote(input) + " " + ShellQuote(link));
  ASSERT_EQ(saved.exit_code, 0) << saved.output;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_GT(fs::file_size(real), 1000u);
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Listing(dir.Path() / "arsiv"), std::vector<std::string>{"gercek" + GetParam().extension});
}

INSTANTIATE_TEST_SUITE_P(Outputs, KrokiSave, ::testing::ValuesIn(kOutputs), CaseName);

TEST(KrokiSaveCli, DrawingSaveRemovesTemporariesOfEarlierVersions) {
  TempDir dir;
  const std::string input = MakeDrawing(dir);
  // Earlier versions named them ".NAME.tmpDIGITS.EXT".
  std::ofstream(dir.File(".cikti.ncz.tmp482913.ncz")) << "";
  std::ofstream(dir.File(".cikti.ncz.tmp-notes.ncz")) << "";
  const auto saved = RunKroki("convert " + ShellQuote(input) + " " + ShellQuote(dir.File("cikti.ncz")));
  EXPECT_EQ(saved.exit_code, 0) << saved.output;
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{".cikti.ncz.tmp-notes.ncz", "ada.ncz", "cikti.ncz"}));
}

TEST(KrokiSaveCli, KilledDatabaseCreationLeavesNoHalfDatabase) {
  TempDir dir;
  const std::string database = dir.File("proje.db");
  KrokiWithFileLimit("db new " + ShellQuote(database), false);
  EXPECT_FALSE(fs::exists(database));

  const auto created = RunKroki("db new " + ShellQuote(database));
  EXPECT_EQ(created.exit_code, 0) << created.output;
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"proje.db"});
}

// Every row of every table of an SQLite file (a project database or a
// drawing), as text: equal dumps are equal contents, whatever the bytes.
std::string Dump(const std::string& path) {
  db::Database database(path, "", db::OpenMode::kReadOnly);
  std::vector<std::string> tables;
  db::Statement names = database.Prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  while (names.Step()) tables.push_back(names.Text(0));
  std::string dump;
  for (const std::string& table : tables) {
    dump += "[" + table + "]\n";
    db::Statement rows = database.Prepare("SELECT * FROM " + db::QuoteIdentifier(table));
    while (rows.Step()) {
      for (int i = 0; i < rows.ColumnCount(); ++i) dump += rows.Text(i) + "\t";
      dump += "\n";
    }
  }
  return dump;
}

// A command that saves the drawing in place, with what it runs on.
struct SavingCommandCase {
  std::string name;
  std::string command;
  std::string options;          // after the drawing and --db; OUT stands for a folder for sketches
  bool saves_unchanged = true;  // false: saves only what it changed (read)
  friend void PrintTo(const SavingCommandCase& c, std::ostream* out) { *out << c.name; }
};

class KrokiSaveUnreadable : public ::testing::TestWithParam<SavingCommandCase> {};

// An object the reader had to leave out (a coordinate that is no finite
// number) is not in the drawing the command works on, so saving would
// drop it from the file: the command refuses and changes nothing, unless
// told with --drop-unreadable.
TEST_P(KrokiSaveUnreadable, RefusesToDropWhatTheReaderLeftOutUnlessTold) {
  TempDir dir;
  const std::string drawing = dir.File("proje.ncz");
  const std::string database = dir.File("proje.kdb");
  const std::string files = ShellQuote(drawing) + " --db " + ShellQuote(database);
  fs::create_directories(dir.Path() / "templates");
  for (const std::string& step :
       {"sample --blocks 1 --seed 3 --db " + ShellQuote(database) + " " + ShellQuote(drawing), "read " + files,
        "divide " + files + " --all", "template new " + ShellQuote(dir.File("templates/kroki_sablon.ncz"))}) {
    const auto made = RunKroki(step);
    ASSERT_EQ(made.exit_code, 0) << step << "\n" << made.output;
  }
  fs::create_directories(dir.Path() / "kroki");
  {
    db::Database file(drawing, "");
    file.Exec("UPDATE objects SET x1 = 1e999 WHERE idx = (SELECT MIN(idx) FROM objects WHERE type = 1)");
  }
  const std::string drawing_before = testing::FileText(drawing);
  const std::string database_before = Dump(database);
  std::string options = GetParam().options;
  if (const std::size_t out = options.find("OUT"); out != std::string::npos) {
    options.replace(out, 3, ShellQuote(dir.File("kroki")));
  }
  const std::string command = GetParam().command + " " + files + " " + options;

  const auto refused = RunKroki(command);
  EXPECT_EQ(refused.exit_code, 1) << refused.output;
  EXPECT_TRUE(testing::Includes(refused.output, "not a finite number")) << refused.output;
  EXPECT_TRUE(testing::Includes(refused.output, drawing +
                                                    ": the reader left out 1 object of the drawing (listed above), "
                                                    "which saving it would drop from the file; nothing was changed "
                                                    "(give --drop-unreadable to save the drawing without them)\n"))
      << refused.output;
  EXPECT_TRUE(testing::FileText(drawing) == drawing_before);
  EXPECT_EQ(Dump(database), database_before);
  EXPECT_TRUE(Listing(dir.Path() / "kroki").empty());

  const auto dropped = RunKroki(command + " --drop-unreadable");
  EXPECT_EQ(dropped.exit_code, 0) << dropped.output;
  if (!GetParam().saves_unchanged) return;
  EXPECT_TRUE(testing::Includes(dropped.output, "Saved " + drawing)) << dropped.output;
  const auto info = RunKroki("info " + ShellQuote(drawing));
  EXPECT_EQ(info.exit_code, 0) << info.output;  // nothing left out any more
}

const SavingCommandCase kSavingCommands[] = {
    {"Read", "read", "", false},
    {"Check", "check", ""},
    {"Divide", "divide", "--all"},
    {"Renumber", "renumber", "101"},
    {"Sketch", "sketch", "--all --out OUT"},
};

INSTANTIATE_TEST_SUITE_P(Commands, KrokiSaveUnreadable, ::testing::ValuesIn(kSavingCommands),
                         [](const ::testing::TestParamInfo<SavingCommandCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kroki::cli
