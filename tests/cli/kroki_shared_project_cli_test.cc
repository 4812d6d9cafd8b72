// One project database used by several kroki processes at once, and the
// commands that only read it on a file or folder that cannot be written.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cadhost/files.h"
#include "db/database.h"
#include "host/host_app.h"
#include "test_support.h"

namespace kroki::cli {
namespace {

namespace fs = std::filesystem;
using testing::KrokiBinary;
using testing::Run;
using testing::ShellQuote;
using testing::Background;
using testing::FileText;
using testing::TempDir;

using testing::Kroki;

int CountLines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

// A generated project, read into its database.
struct Project {
  // size: the sample's size options.
  Project(const TempDir& dir, const std::string& size)
      : drawing(dir.File("proje.ncz")), database(dir.File("proje.kdb")) {
    const std::string sample = "sample " + size + " --seed 5 --db " + ShellQuote(database) + " " + ShellQuote(drawing);
    for (const std::string& command :
         {sample, "settings set " + ShellQuote(database) + " MaxObje=60", "read " + Files()}) {
      const auto result = Kroki(command);
      EXPECT_EQ(result.exit_code, 0) << command << "\n" << result.output;
    }
  }
  std::string Files() const { return ShellQuote(drawing) + " --db " + ShellQuote(database); }

  int Outlines() const {
    auto saved = cadhost::ReadDrawing(drawing);
    const int layer = saved->IndexOfLayer("PARSELKUME");
    int count = 0;
    for (int index : saved->AllIndices()) count += saved->Get(index).LayerIndex() == layer ? 1 : 0;
    return layer < 0 ? 0 : count;
  }

  std::string drawing;
  std::string database;
};

// A project whose division takes seconds: L, or M under the sanitizers,
// which make the program several times slower.
#ifdef KROKI_SANITIZED
constexpr const char* kSecondsLongSize = "--size M";
#else
constexpr const char* kSecondsLongSize = "--size L";
#endif

// While one kroki process divides, others list, read settings and roles,
// and open the database for writing (which would compact it). Before, the
// compaction of a second process replaced the file under the first one's
// idle connection: the database ended "malformed" or the division failed
// with "attempt to write a readonly database".
TEST(KrokiTwoProcesses, CommandsRunWhileADivisionRunsAndTheProjectStaysWhole) {
  TempDir dir;
  const Project project(dir, kSecondsLongSize);
  const std::string db = ShellQuote(project.database);
  const std::vector<std::string> commands = {
      "sheets " + db,
      "settings get " + db + " MaxObje",
      "roles list " + db,
      "blocks " + db + " " + ShellQuote(project.drawing),
  };
  // It opens for writing, so it tries to compact, and waits for the
  // division's commit: it meets a division of its own round.
  const std::string upgrade = "db upgrade " + db;
  // A division of L takes seconds; it runs again (each time over
  // the sheets of the one before) until the other commands have met it.
  int overlapping = 0;
  int skipped_compactions = 0;
  for (int round = 0; round < 3 && (overlapping == 0 || skipped_compactions == 0); ++round) {
    const std::string log = dir.File("divide" + std::to_string(round) + ".out");
    Background divide(ShellQuote(KrokiBinary()) + " divide " + project.Files() + " --all", log);
    // The division logs once it has the project open and reads the drawing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (FileText(log).empty() && divide.Running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The reading commands meet the first division, the opening for
    // writing a later one.
    std::vector<std::string> round_commands = commands;
    if (overlapping > 0) round_commands.insert(round_commands.begin(), upgrade);
    while (divide.Running()) {
      for (const std::string& command : round_commands) {
        const bool started_during = divide.Running();
        const auto result = Kroki(command);
        EXPECT_EQ(result.exit_code, 0) << command << "\n" << result.output;
        if (started_during && divide.Running()) ++overlapping;
        if (result.output.find("Error opening " + project.database +
                               " for exclusive use. It is opened without "
                               "compaction.") != std::string::npos) {
          ++skipped_compactions;
        }
      }
    }
    ASSERT_EQ(divide.Wait(), 0) << FileText(log);
  }
  ASSERT_GT(overlapping, 0) << "nothing ran while the division did";
  EXPECT_GT(skipped_compactions, 0) << "no opening for writing met the division";

  {
    db::Database database(project.database, "", db::OpenMode::kReadOnly);
    EXPECT_EQ(database.QueryValue("PRAGMA integrity_check"), db::Value{std::string("ok")});
  }
  const auto sheets = Kroki("sheets " + db);
  ASSERT_EQ(sheets.exit_code, 0) << sheets.output;
  EXPECT_GT(CountLines(sheets.output), 0);
  EXPECT_EQ(CountLines(sheets.output), project.Outlines()) << "database and drawing disagree";
}

// Where the project lies and who runs the commands.
struct ReadOnlyCase {
  const char* name;
  bool file_read_only;
  bool folder_read_only;
};

void PrintTo(const ReadOnlyCase& c, std::ostream* out) { *out << c.name; }

class KrokiReadCommands : public ::testing::TestWithParam<ReadOnlyCase> {};

// What shows whether a file was written or replaced.
struct FileState {
  ino_t inode = 0;
  std::string bytes;
};

FileState StateOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return {status.st_ino, FileText(path)};
}

std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The commands that only read: their output is what they print on a
// project that can be written, and the project is left exactly as it was.
// Permissions do not bind the superuser, who runs the commands as "nobody".
TEST_P(KrokiReadCommands, PrintWhatTheyReadAndLeaveTheProjectAsItWas) {
  const ReadOnlyCase& c = GetParam();
  TempDir dir;
  const Project project(dir, "--blocks 3");
  ASSERT_EQ(Kroki("divide " + project.Files() + " --all").exit_code, 0);
  const std::string db = ShellQuote(project.database);
  const std::vector<std::string> commands = {
      "sheets " + db,
      "settings get " + db + " MaxObje",
      "roles list " + db,
      "blocks " + db + " " + ShellQuote(project.drawing),
  };
  std::vector<std::string> expected;
  for (const std::string& command : commands) expected.push_back(Kroki(command).output);

  std::string as_user;
  if (c.file_read_only || c.folder_read_only) {
    if (::geteuid() == 0) {
      if (testing::Run("command -v setpriv").exit_code != 0) GTEST_SKIP() << "setpriv is needed to drop the superuser";
      as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
      // The project becomes nobody's, so that only the permission taken
      // away below keeps the commands from writing.
      for (const std::string& path : {dir.Path().string(), project.database, project.drawing}) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << path;
      }
    }
    if (c.file_read_only) fs::permissions(project.database, fs::perms::owner_write, fs::perm_options::remove);
    if (c.folder_read_only) {
      fs::permissions(dir.Path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    }
  }
  const FileState before = StateOf(project.database);
  const std::vector<std::string> names = FolderNames(dir.Path());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const auto result = testing::Run(as_user + ShellQuote(KrokiBinary()) + " " + commands[i]);
    EXPECT_EQ(result.exit_code, 0) << commands[i] << "\n" << result.output;
    EXPECT_EQ(result.output, expected[i]) << commands[i];
  }
  fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::add);
  fs::permissions(project.database, fs::perms::owner_write, fs::perm_options::add);
  const FileState after = StateOf(project.database);
  EXPECT_EQ(after.inode, before.inode) << "the database was replaced";
  EXPECT_TRUE(after.bytes == before.bytes) << "the database was written";
  EXPECT_EQ(FolderNames(dir.Path()), names);
}

INSTANTIATE_TEST_SUITE_P(Places, KrokiReadCommands,
                         ::testing::Values(ReadOnlyCase{"WritableFolder", false, false},
                                           ReadOnlyCase{"ReadOnlyFile", true, false},
                                           ReadOnlyCase{"ReadOnlyFolder", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kroki::cli
