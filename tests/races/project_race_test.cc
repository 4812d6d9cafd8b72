// Two kroki processes on one project: whatever the second command is and
// whenever it starts, the project ends as if the two had run one after the
// other, and nothing one of them reported done is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "cadhost/files.h"
#include "test_support.h"

namespace kroki {
namespace {

namespace fs = std::filesystem;
using testing::Background;
using testing::FileText;
using testing::Kroki;
using testing::KrokiBinary;
using testing::ShellQuote;
using testing::TempDir;

int CountLines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

// The outlines of the sheets in a drawing.
int Outlines(const std::string& drawing) {
  const auto saved = cadhost::ReadDrawing(drawing);
  const int layer = saved->IndexOfLayer("PARSELKUME");
  if (layer < 0) return 0;
  int count = 0;
  for (int index : saved->AllIndices()) count += saved->Get(index).LayerIndex() == layer ? 1 : 0;
  return count;
}

// A generated project, read into its database, with its sketch template
// and a DXF of it divided (what the import brings back).
class Project {
 public:
  // import_source: also the DXF of the project divided, which the import
  // brings back.
  Project(const TempDir& dir, const std::string& size, bool import_source = true) : folder_(dir.Path() / "base") {
    fs::create_directories(folder_ / "templates");
    const std::string drawing = ShellQuote(File("proje.ncz"));
    const std::string database = ShellQuote(File("proje.kdb"));
    const std::string files = drawing + " --db " + database;
    std::vector<std::string> commands = {
        "sample " + size + " --seed 5 --db " + database + " " + drawing,
        "settings set " + database + " MaxObje=60",
        "template new " + ShellQuote(File("templates/kroki_sablon.ncz")),
        "read " + files,
    };
    if (import_source) {
      for (const std::string& command :
           {"divide " + files + " --all", "convert " + drawing + " " + ShellQuote(File("divided.dxf")), "read " + files}) {
        commands.push_back(command);
      }
    }
    for (const std::string& command : commands) {
      const auto result = Kroki(command);
      EXPECT_EQ(result.exit_code, 0) << command << "\n" << result.output;
    }
  }

  // A fresh copy of the project in folder.
  void CopyTo(const fs::path& folder) const {
    fs::remove_all(folder);
    fs::create_directories(folder / "templates");
    fs::create_directories(folder / "out");
    for (const char* name : {"proje.ncz", "proje.kdb", "templates/kroki_sablon.ncz", "divided.dxf"}) {
      if (!fs::exists(folder_ / name)) continue;
      fs::copy_file(folder_ / name, folder / name, fs::copy_options::overwrite_existing);
    }
  }

 private:
  std::string File(const std::string& name) const { return (folder_ / name).string(); }
  fs::path folder_;
};

// The arguments of a command on the project in folder.
std::string CommandOn(const std::string& command, const fs::path& folder) {
  const std::string drawing = ShellQuote((folder / "proje.ncz").string());
  const std::string files = drawing + " --db " + ShellQuote((folder / "proje.kdb").string());
  if (command == "divide") return "divide " + files + " --all";
  if (command == "sketch") return "sketch " + files + " --blocks 101 102 --out " + ShellQuote((folder / "out").string());
  if (command == "check") return "check " + files;
  if (command == "read") return "read " + files;
  if (command == "renumber") return "renumber " + files + " 101";
  return "import " + ShellQuote((folder / "divided.dxf").string()) + " --out " + drawing + " --db " +
         ShellQuote((folder / "proje.kdb").string());
}

// What the project holds: its sheet list and the object count of every
// layer of its drawing.
std::string StateOf(const fs::path& folder) {
  const auto sheets = Kroki("sheets " + ShellQuote((folder / "proje.kdb").string()));
  const auto info = Kroki("info " + ShellQuote((folder / "proje.ncz").string()));
  // Without the first line, which names the file.
  const std::size_t named = info.output.find('\n');
  return "sheets:\n" + sheets.output + "drawing:\n" + info.output.substr(named == std::string::npos ? 0 : named + 1);
}

// Runs first, and second after delay, on a copy of the project; both must
// succeed. The project's state afterwards.
std::string RunPair(const Project& project, const fs::path& folder, const std::string& first,
                    const std::string& second, std::chrono::milliseconds delay) {
  project.CopyTo(folder);
  const std::string log = (folder / "first.out").string();
  Background running(ShellQuote(KrokiBinary()) + " " + CommandOn(first, folder), log);
  std::this_thread::sleep_for(delay);
  const auto result = Kroki(CommandOn(second, folder));
  EXPECT_EQ(result.exit_code, 0) << second << " after " << first << "\n" << result.output;
  EXPECT_EQ(running.Wait(), 0) << first << " before " << second << "\n" << FileText(log);
  return StateOf(folder);
}

// The state after first and then second, run one after the other.
std::string RunInTurn(const Project& project, const fs::path& folder, const std::string& first,
                      const std::string& second) {
  project.CopyTo(folder);
  for (const std::string& command : {first, second}) {
    const auto result = Kroki(CommandOn(command, folder));
    EXPECT_EQ(result.exit_code, 0) << command << "\n" << result.output;
  }
  return StateOf(folder);
}

// The commands that write the project.
const std::vector<std::string>& Commands() {
  static const std::vector<std::string> commands = {"divide", "sketch", "check", "read", "renumber", "import"};
  return commands;
}

class KrokiProjectRaces : public ::testing::TestWithParam<std::string> {};

// The first command of the pair, with every command as the second,
// started at one of several delays while the first runs (or has just
// started, or is nearly done).
TEST_P(KrokiProjectRaces, EveryPairEndsAsIfRunInTurn) {
  TempDir dir;
  const Project project(dir, "--size M");
  const std::string& first = GetParam();
  const std::vector<std::chrono::milliseconds> delays = {std::chrono::milliseconds(0),
                                                         std::chrono::milliseconds(150),
                                                         std::chrono::milliseconds(400)};
  std::size_t pair = static_cast<std::size_t>(std::find(Commands().begin(), Commands().end(), first) - Commands().begin());
  for (const std::string& second : Commands()) {
    const std::chrono::milliseconds delay = delays[pair++ % delays.size()];
    SCOPED_TRACE(first + " then " + second + " after " + std::to_string(delay.count()) + " ms");
    const std::string state = RunPair(project, dir.Path() / "pair", first, second, delay);
    // The second may have taken the project first when both started at
    // once.
    if (state != RunInTurn(project, dir.Path() / "turn", first, second)) {
      EXPECT_EQ(state, RunInTurn(project, dir.Path() / "turn", second, first));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(First, KrokiProjectRaces, ::testing::ValuesIn(Commands()),
                         [](const auto& info) { return info.param; });

// The fault as it was met on a large project: a sketch run or a check
// started half a second after a division of every block read the drawing
// before the division saved it, then saved its stale copy over it; the
// division was gone while both reported success.
struct LateStartCase {
  const char* name;
  const char* second;
};

void PrintTo(const LateStartCase& c, std::ostream* out) { *out << c.name; }

class KrokiLargeProjectRace : public ::testing::TestWithParam<LateStartCase> {};

TEST_P(KrokiLargeProjectRace, DivisionSurvivesACommandStartedWhileItRuns) {
  TempDir dir;
  const Project project(dir, "--size L", false);
  const fs::path folder = dir.Path() / "pair";
  RunPair(project, folder, "divide", GetParam().second, std::chrono::milliseconds(500));
  const auto sheets = Kroki("sheets " + ShellQuote((folder / "proje.kdb").string()));
  const int outlines = Outlines((folder / "proje.ncz").string());
  EXPECT_GT(outlines, 0) << "the division is gone";
  EXPECT_EQ(CountLines(sheets.output), outlines) << "database and drawing disagree";
}

// A check re-reads the drawing, which empties the sheet list until the
// next sketch run or division: it is among the pairs above.
INSTANTIATE_TEST_SUITE_P(Second, KrokiLargeProjectRace, ::testing::Values(LateStartCase{"Sketch", "sketch"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kroki
