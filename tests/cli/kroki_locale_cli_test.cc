// The whole pipeline gives the same numbers under a Turkish locale (a
// decimal comma, a dotless i) as under the C locale.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "test_support.h"

namespace kroki {
namespace {

namespace fs = std::filesystem;
using testing::ShellQuote;
using testing::TempDir;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files of folder (not recursive) with one of the extensions.
std::set<std::string> Files(const fs::path& folder, const std::set<std::string>& extensions) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (extensions.count(entry.path().extension().string()) > 0) names.insert(entry.path().filename().string());
  }
  return names;
}

void RunPipeline(const std::string& locale, const fs::path& out) {
  const testing::CommandResult result =
      testing::Run("LC_ALL=" + locale + " LANG=" + locale + " bash " +
                   ShellQuote(testing::SourcePath("tests/cli/locale_pipeline.sh")) + " " +
                   ShellQuote(testing::KrokiBinary()) + " " + ShellQuote(testing::Python()) + " " +
                   ShellQuote(out.string()));
  ASSERT_EQ(result.exit_code, 0) << locale << ":\n" << result.output;
}

TEST(KrokiLocale, TurkishLocaleGivesTheSameSketchesReportsAndListsAsTheCLocale) {
  // The Turkish locale must be installed (scripts/install-deps.sh makes
  // it); without it this test would compare the C locale with itself.
  const testing::CommandResult locales = testing::Run("locale -a");
  ASSERT_NE(locales.output.find("tr_TR.utf8"), std::string::npos)
      << "the tr_TR.UTF-8 locale is not installed (localedef -i tr_TR -f UTF-8 tr_TR.UTF-8)";
  TempDir dir;
  const fs::path c_run = dir.Path() / "c";
  const fs::path tr_run = dir.Path() / "tr";
  RunPipeline("C.UTF-8", c_run);
  RunPipeline("tr_TR.UTF-8", tr_run);

  struct Compared {
    const char* name;
    const char* folder;
    std::set<std::string> extensions;
  };
  const Compared compared[] = {
      {"sketch drawings", "kroki", {".ncz"}},
      {"list workbooks", "lists", {".xls"}},
      {"PDF texts, koor rows, sheet list, check log, GeoPackage rows", "texts", {".txt", ".tsv", ".log"}},
  };
  for (const Compared& c : compared) {
    SCOPED_TRACE(c.name);
    const std::set<std::string> names = Files(c_run / c.folder, c.extensions);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(Files(tr_run / c.folder, c.extensions), names);
    int differing = 0;
    for (const std::string& name : names) {
      if (Contents(c_run / c.folder / name) != Contents(tr_run / c.folder / name)) {
        ADD_FAILURE() << name << " differs between C.UTF-8 and tr_TR.UTF-8";
        if (++differing == 5) break;
      }
    }
  }
  // Coordinates are numbers in koor, not texts that a comma could cut.
  const std::string koor = Contents(tr_run / "texts" / "koor.tsv");
  ASSERT_FALSE(koor.empty());
  EXPECT_EQ(koor.find("'text'"), std::string::npos) << koor;
  // The progress lines ("101: 4/4 sheets, 0.4 s").
  const std::string progress = Contents(tr_run / "sketch.err");
  EXPECT_NE(progress.find(" sheets, "), std::string::npos) << progress;
  EXPECT_TRUE(std::regex_search(progress, std::regex(R"( sheets, [0-9]+\.[0-9] s)"))) << progress;
  EXPECT_FALSE(std::regex_search(progress, std::regex(R"([0-9],[0-9] s)"))) << progress;
  // The sketch book and the coordinate report hold decimal points.
  EXPECT_EQ(Contents(tr_run / "texts" / "KOORDINE_OZET_101.PDF.txt").find(','), std::string::npos);
}

}  // namespace
}  // namespace kroki
