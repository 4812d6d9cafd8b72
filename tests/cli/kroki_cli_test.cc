// The kroki program as a user runs it: exit codes, messages and files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cadhost/files.h"
#include "test_support.h"

namespace kroki::cli {
namespace {

using testing::RunKroki;
using testing::ShellQuote;
using testing::TempDir;

// The steps build on each other's files, so those that produce input for a later one use ASSERT
// and stop the test at once. Paths are quoted because the command goes through a shell.
TEST(KrokiCli, SampleInfoAndConvertWork) {
  TempDir dir;
  const std::string ncz = dir.File("proje.ncz");
  const auto sample = RunKroki("sample --blocks 2 --seed 7 " + ShellQuote(ncz));
  ASSERT_EQ(sample.exit_code, 0) << sample.output;
  EXPECT_NE(sample.output.find("Wrote"), std::string::npos);

  const auto info = RunKroki("info --json " + ShellQuote(ncz));
  ASSERT_EQ(info.exit_code, 0) << info.output;
  EXPECT_NE(info.output.find("\"layers\""), std::string::npos);
  EXPECT_NE(info.output.find("PINDEX_1000"), std::string::npos);

  const std::string dxf = dir.File("proje.dxf");
  ASSERT_EQ(RunKroki("convert " + ShellQuote(ncz) + " " + ShellQuote(dxf)).exit_code, 0);
  const std::string back = dir.File("back.ncz");
  ASSERT_EQ(RunKroki("convert " + ShellQuote(dxf) + " " + ShellQuote(back)).exit_code, 0);
  // The drawings are read here with the library, so the round trip through DXF is judged by their
  // contents and not by what the program reports. Only the number of objects is compared.
  EXPECT_EQ(cadhost::ReadDrawing(back)->ObjectCount(), cadhost::ReadDrawing(ncz)->ObjectCount());

  for (const char* ext : {".pdf", ".png", ".svg"}) {
    const std::string out = dir.File(std::string("proje") + ext);
    const auto render = RunKroki("convert " + ShellQuote(ncz) + " " + ShellQuote(out));
    EXPECT_EQ(render.exit_code, 0) << render.output;
    // A size above 1000 bytes rules out an empty or barely started file; it says nothing about
    // what was drawn.
    EXPECT_GT(std::filesystem::file_size(out), 1000u) << ext;
  }
}

TEST(KrokiCli, ExitCodesAndOneLineMessages) {
  TempDir dir;
  const std::string bad_dxf = dir.File("bozuk.dxf");
  // DXF comes in pairs of a group code and a value, and this file ends after code 8 with its value
  // missing. The temporary stream closes at the end of the statement, so the text is on disk
  // before the program runs.
  std::ofstream(bad_dxf) << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n";
  struct Case {
    std::string arguments;
    int exit_code;
    std::string message;  // part of stderr
  };
  // Code 2 is for arguments that cannot be used, code 1 for a file that is missing or cannot be
  // read. The last case has both a bad window and a bad file and expects 2, so the arguments have
  // to be judged first.
  const Case cases[] = {
      {"", 2, ""},
      {"nonsense", 2, ""},
      {"sample --size XL " + ShellQuote(dir.File("a.ncz")), 2, "XL"},
      {"sample " + ShellQuote(dir.File("a.ncz")), 2, "--size or --blocks"},
      {"sample --size S --blocks 3 " + ShellQuote(dir.File("a.ncz")), 2, ""},
      {"sample --size S " + ShellQuote(dir.File("a.txt")), 2, ".ncz or .dxf"},
      {"convert " + ShellQuote(dir.File("yok.ncz")) + " " + ShellQuote(dir.File("b.dxf")), 1, "yok.ncz"},
      {"convert " + ShellQuote(bad_dxf) + " " + ShellQuote(dir.File("b.ncz")), 1, "bozuk.dxf"},
      {"info " + ShellQuote(dir.File("yok.ncz")), 1, "no such drawing file"},
      {"convert " + ShellQuote(bad_dxf) + " x.png --window 1,2,3", 2, "x1,y1,x2,y2"},
  };
  for (const Case& c : cases) {
    const auto result = RunKroki(c.arguments);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.arguments << "\n" << result.output;
    // An empty message is found in any output, so those cases check the exit code alone.
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.arguments << "\n" << result.output;
    if (c.exit_code == 1) {
      // One line, naming the problem.
      EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("b.ncz")));  // nothing partial is written
}

TEST(KrokiCli, InfoListsObjectsLeftOutOfTheDrawingOnStderrAndFails) {
  TempDir dir;
  const std::string dxf = dir.File("nan.dxf");
  // A square whose second vertex is not a number, then a good line.
  std::ofstream(dxf) << "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\nnan\n20\n0\n"
                        "10\n10\n20\n10\n10\n0\n20\n10\n0\nLINE\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n0\nENDSEC\n0\nEOF\n";
  const std::string err = dir.File("err.txt");
  // The redirection sits inside the parentheses, so the error text goes to the file and the
  // captured output holds only what was written to stdout.
  const auto result = testing::Run("(" + ShellQuote(testing::KrokiBinary()) + " info " + ShellQuote(dxf) + " 2>" +
                                   ShellQuote(err) + ")");
  EXPECT_EQ(result.exit_code, 1) << result.output;
  EXPECT_NE(result.output.find("Objects: 1"), std::string::npos) << result.output;  // the rest was read
  std::ifstream in(err);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const std::string errors((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find(dxf + ", line 18:"), std::string::npos) << errors;
}

}  // namespace
}  // namespace kroki::cli
