// The sketch run on workers against the run on one thread, through the
// command line on copies of one divided sample project: the same sketches
// byte for byte, the same project drawing and database afterwards, the
// same log in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace kroki::sketch {
namespace {

using kroki::testing::RunKroki;
using kroki::testing::ShellQuote;
using kroki::testing::TempDir;

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a run's output without what differs from run to run: the
// clock times of the log, the seconds of the progress lines, the folder
// of the project.
std::vector<std::string> OutputLines(const std::string& output, const std::filesystem::path& folder) {
  static const std::regex clock(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)");
  static const std::regex seconds(R"(, \d+\.\d s$)");
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    for (std::size_t at = line.find(folder.string()); at != std::string::npos; at = line.find(folder.string())) {
      line.replace(at, folder.string().size(), "<project>");
    }
    lines.push_back(std::regex_replace(std::regex_replace(line, clock, "<time>"), seconds, ", <s> s"));
  }
  return lines;
}

std::vector<std::string> FileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

struct WorkersCase {
  std::string name;
  std::string settings;  // COLUMN=VALUE ... for "kroki settings set", or none
  std::string sketch;    // what the sketch command is given besides the project
};

void PrintTo(const WorkersCase& c, std::ostream* os) { *os << c.name; }

class SketchWorkersTest : public ::testing::TestWithParam<WorkersCase> {
 protected:
  static void SetUpTestSuite() {
    project_ = new TempDir();
    const std::string files =
        ShellQuote(project_->File("proje.ncz")) + " --db " + ShellQuote(project_->File("proje.kdb"));
    for (const std::string& arguments : {"sample --size S --seed 1 --db " + ShellQuote(project_->File("proje.kdb")) +
                                             " " + ShellQuote(project_->File("proje.ncz")),
                                         "read " + files, "divide " + files + " --all",
                                         "template new " + ShellQuote(project_->File("templates/kroki_sablon.ncz"))}) {
      std::filesystem::create_directories(project_->File("templates"));
      const auto result = RunKroki(arguments);
      ASSERT_EQ(result.exit_code, 0) << arguments << "\n" << result.output;
    }
  }
  static void TearDownTestSuite() {
    delete project_;
    project_ = nullptr;
  }

  // Runs the case's sketch command on a fresh copy of the project in
  // folder with this many workers; returns its output.
  static std::string RunSketch(const WorkersCase& c, const std::filesystem::path& folder, int jobs) {
    std::filesystem::create_directories(folder / "kroki");
    std::filesystem::copy(project_->Path() / "templates", folder / "templates");
    for (const char* file : {"proje.ncz", "proje.kdb"})
      std::filesystem::copy_file(project_->Path() / file, folder / file);
    const std::string database = ShellQuote((folder / "proje.kdb").string());
    if (!c.settings.empty()) {
      const auto set = RunKroki("settings set " + database + " " + c.settings);
      EXPECT_EQ(set.exit_code, 0) << set.output;
    }
    const auto run =
        RunKroki("sketch " + ShellQuote((folder / "proje.ncz").string()) + " --db " + database + " --out " +
                 ShellQuote((folder / "kroki").string()) + " --jobs " + std::to_string(jobs) + " " + c.sketch);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    return run.output;
  }

  static TempDir* project_;
};

TempDir* SketchWorkersTest::project_ = nullptr;

TEST_P(SketchWorkersTest, TwoWorkersDoWhatOneThreadDoes) {
  const WorkersCase& c = GetParam();
  TempDir dir;
  const std::filesystem::path one = dir.Path() / "one";
  const std::filesystem::path two = dir.Path() / "two";
  const std::string one_output = RunSketch(c, one, 1);
  const std::string two_output = RunSketch(c, two, 2);

  const std::vector<std::string> sketches = FileNames(one / "kroki");
  ASSERT_GE(sketches.size(), 2u);
  EXPECT_EQ(FileNames(two / "kroki"), sketches);
  for (const std::string& sketch : sketches) {
    EXPECT_TRUE(Bytes(one / "kroki" / sketch) == Bytes(two / "kroki" / sketch)) << sketch << " differs";
  }
  // The backups, working polygons and boundary lines of the project
  // drawing, the sheet table and KOOR: as the run on one thread left them.
  EXPECT_TRUE(Bytes(one / "proje.ncz") == Bytes(two / "proje.ncz")) << "the project drawings differ";
  EXPECT_TRUE(Bytes(one / "proje.kdb") == Bytes(two / "proje.kdb")) << "the project databases differ";
  const std::vector<std::string> one_lines = OutputLines(one_output, one);
  const std::vector<std::string> two_lines = OutputLines(two_output, two);
  EXPECT_EQ(two_lines.size(), one_lines.size());
  for (std::size_t i = 0; i < std::min(one_lines.size(), two_lines.size()); ++i) {
    ASSERT_EQ(two_lines[i], one_lines[i]) << "line " << i + 1 << " of the output";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SketchWorkersTest,
                         ::testing::Values(
                             // The sketch fitted onto the template, with the survey table and the
                             // coordinate list read from the database.
                             WorkersCase{"FitMode", "AdaRoleve=1", "--all"},
                             // Keeping the drawing's coordinates: a working polygon per sheet in
                             // the project drawing.
                             WorkersCase{"KeepCoordinates", "KoorOlcekKoru=1", "--all"},
                             // Every block renumbered first, logging as it goes.
                             WorkersCase{"Renumbered", "", "--all --renumber"},
                             // A few blocks and sheets: a worker may get no block at all.
                             WorkersCase{"SomeSheetsOfThreeBlocks", "", "--blocks 101,103,105 --range 2-3"},
                             // Without editing, straight turns of the sheets.
                             WorkersCase{"UneditedUpright", "DikDondur=1", "--all --no-edit"}),
                         [](const ::testing::TestParamInfo<WorkersCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kroki::sketch
