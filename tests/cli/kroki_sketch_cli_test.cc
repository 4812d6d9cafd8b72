// The sketch commands of the kroki program as a user runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace kroki::cli {
namespace {

using testing::RunKroki;
using testing::ShellQuote;
using testing::TempDir;

TEST(KrokiTemplateCli, WritesTheDefaultTemplateThatADxfReaderOpens) {
  TempDir dir;
  const std::string dxf = dir.File("kroki_sablon.dxf");
  const auto made = RunKroki("template new " + ShellQuote(dxf));
  ASSERT_EQ(made.exit_code, 0) << made.output;
  // An independent reader finds the placeholders and the legend frame.
  const auto check = testing::Run(testing::Python() + " -c " +
                                  ShellQuote("import ezdxf,sys\n"
                                             "d=ezdxf.readfile(sys.argv[1])\n"
                                             "t=[e.dxf.text for e in d.modelspace().query('TEXT')]\n"
                                             "assert all(p in t for p in ['$ILCE','$PFT','$KRKNO','$NO']), t\n"
                                             "assert len(d.modelspace().query('*[layer==\"LEJANT\"]'))>=1\n"
                                             "print('ok')") +
                                  " " + ShellQuote(dxf));
  EXPECT_EQ(check.exit_code, 0) << check.output;
}

// A small project read and divided, with the default template beside its
// database where the default profile looks for it.
struct SketchProject {
  explicit SketchProject(const TempDir& dir)
      : drawing(dir.File("proje.ncz")), database(dir.File("proje.kdb")), folder(dir.File("kroki")) {
    Must("sample --blocks 3 --seed 5 --db " + ShellQuote(database) + " " + ShellQuote(drawing));
    Must("read " + Files());
    Must("divide " + Files() + " --all");
    Must("template new " + ShellQuote(dir.File("templates/kroki_sablon.ncz")));
  }
  std::string Files() const { return ShellQuote(drawing) + " --db " + ShellQuote(database); }
  static void Must(const std::string& arguments) {
    const auto result = RunKroki(arguments);
    ASSERT_EQ(result.exit_code, 0) << arguments << "\n" << result.output;
  }
  std::string drawing;
  std::string database;
  std::string folder;
};

TEST(KrokiSketchCli, EverySheetGetsItsSketchWithEveryParcelOfTheSheet) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("templates"));
  const SketchProject project(dir);
  const auto run = RunKroki("sketch " + project.Files() + " --all --out " + ShellQuote(project.folder) + " --pdf");
  // The output folder does not exist yet: one clear line, no sketch.
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("does not exist"), std::string::npos) << run.output;

  std::filesystem::create_directories(project.folder);
  const std::string book = dir.File("kroki.pdf");
  const auto sketched = RunKroki("sketch " + project.Files() + " --all --out " + ShellQuote(project.folder) +
                                 " --pdf --book " + ShellQuote(book));
  ASSERT_EQ(sketched.exit_code, 0) << sketched.output;
  // The book has a page per sheet, A3 landscape at true size.
  const auto sheets = RunKroki("sheets " + ShellQuote(project.database));
  const auto info = testing::Run("pdfinfo " + ShellQuote(book));
  const std::size_t sheet_count = std::count(sheets.output.begin(), sheets.output.end(), '\n');
  EXPECT_NE(info.output.find("Pages:           " + std::to_string(sheet_count) + "\n"), std::string::npos)
      << info.output;
  EXPECT_NE(info.output.find("1191 x 842 pts (A3)"), std::string::npos) << info.output;
  EXPECT_NE(sketched.output.find("Başlangıç:"), std::string::npos);
  EXPECT_NE(sketched.output.find("Bitiş:"), std::string::npos);
  // An independent reader of the drawing, the database and the sketches.
  const auto check =
      testing::Run(testing::Python() + " " + ShellQuote(testing::SourcePath("tests/sketch/sketch_oracle.py")) + " " +
                   ShellQuote(project.drawing) + " " + ShellQuote(project.database) + " " + ShellQuote(project.folder));
  EXPECT_EQ(check.exit_code, 0) << check.output;
  EXPECT_TRUE(std::filesystem::exists(project.folder + "/101_1.pdf"));
  const auto text = testing::Run("pdftotext " + ShellQuote(project.folder + "/101_1.pdf") + " -");
  EXPECT_NE(text.output.find("ÖLÇÜ KROKİSİ"), std::string::npos) << text.output;
}

TEST(KrokiSketchCli, RangeChoosesTheSheetsOfEveryBlock) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("templates"));
  const SketchProject project(dir);
  std::filesystem::create_directories(project.folder);
  const auto sketched =
      RunKroki("sketch " + project.Files() + " --blocks 101,102 --range 2-2 --out " + ShellQuote(project.folder));
  ASSERT_EQ(sketched.exit_code, 0) << sketched.output;
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(project.folder)) {
    files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"101_2.ncz", "102_2.ncz"}));
  EXPECT_EQ(RunKroki("sketch " + project.Files() + " --all --range 3-1").exit_code, 2);
}

// A sketch that cannot be saved ends its block after the sketch was
// opened. The unsaved sketch is closed, so the next block selects from the
// project drawing again and its sketches hold their own parcels.
TEST(KrokiSketchCli, ABlockThatFailsInASketchLeavesTheNextBlocksWhole) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("templates"));
  const SketchProject project(dir);
  std::filesystem::create_directories(project.folder + "/101_1.ncz");  // not a file: the save fails
  const auto sketched = RunKroki("sketch " + project.Files() + " --all --out " + ShellQuote(project.folder));
  EXPECT_EQ(sketched.exit_code, 1) << sketched.output;
  EXPECT_NE(sketched.output.find("Kroki Bilgilerini Alma esnasında hata oluştu.."), std::string::npos)
      << sketched.output;
  std::filesystem::remove(project.folder + "/101_1.ncz");
  const auto check =
      testing::Run(testing::Python() + " " + ShellQuote(testing::SourcePath("tests/sketch/sketch_oracle.py")) + " " +
                   ShellQuote(project.drawing) + " " + ShellQuote(project.database) + " " + ShellQuote(project.folder));
  // Only block 101 lacks sketches: its first failed and ended the block.
  EXPECT_EQ(check.exit_code, 1) << check.output;
  std::istringstream lines(check.output);
  std::string line;
  int faults = 0;
  while (std::getline(lines, line)) {
    if (line.find("sheets checked") != std::string::npos) continue;
    ++faults;
    EXPECT_TRUE(line.starts_with("101_")) << line;
  }
  EXPECT_GT(faults, 0);
}

// With KoorOlcekKoru the template moves onto the sheet and the sketch
// keeps the drawing's coordinates; every parcel of the sheet is still in it.
TEST(KrokiSketchCli, KeepingCoordinatesPutsTheTemplateOverTheSheet) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("templates"));
  const SketchProject project(dir);
  std::filesystem::create_directories(project.folder);
  SketchProject::Must("settings set " + ShellQuote(project.database) + " KoorOlcekKoru=1");
  const auto sketched = RunKroki("sketch " + project.Files() + " --blocks 101 --out " + ShellQuote(project.folder));
  ASSERT_EQ(sketched.exit_code, 0) << sketched.output;
  EXPECT_NE(sketched.output.find("101__Kroki İşlem BAŞLADI"), std::string::npos) << sketched.output;
  const auto check =
      testing::Run(testing::Python() + " " + ShellQuote(testing::SourcePath("tests/sketch/sketch_oracle.py")) + " " +
                   ShellQuote(project.drawing) + " " + ShellQuote(project.database) + " " + ShellQuote(project.folder));
  std::istringstream lines(check.output);
  std::string line;
  while (std::getline(lines, line)) EXPECT_FALSE(line.starts_with("101_")) << line;
  EXPECT_TRUE(std::filesystem::exists(project.folder + "/101_1.ncz"));
  // The template's frame lies around the sheet, in the drawing's own
  // coordinates (X of hundreds of thousands of metres, not the template's
  // 1000).
  const auto info = RunKroki("info " + ShellQuote(project.folder + "/101_1.ncz"));
  ASSERT_EQ(info.exit_code, 0) << info.output;
  EXPECT_EQ(info.output.find("Extent: X 9"), std::string::npos) << info.output;
}

TEST(KrokiTemplateCli, RefusesAnOutputThatIsNotADrawing) {
  TempDir dir;
  const auto made = RunKroki("template new " + ShellQuote(dir.File("sablon.txt")));
  EXPECT_EQ(made.exit_code, 2) << made.output;
}

// Three sketches of the sample as a surveyor first judges them, by eye:
// a turned one, one with its sheet hatched in the legend map (the sample
// sets LejantSol), and the sketch of a block of one sheet. Each is
// rendered at the template's paper and compared with its reference image.
TEST(KrokiSketchCli, SketchesLookLikeTheirReferenceImages) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("templates"));
  std::filesystem::create_directories(dir.File("kroki"));
  const std::string database = ShellQuote(dir.File("proje.kdb"));
  const std::string files = ShellQuote(dir.File("proje.ncz")) + " --db " + database;
  for (const std::string& arguments : {
           "sample --blocks 3 --seed 5 --db " + database + " " + ShellQuote(dir.File("proje.ncz")),
           "read " + files,
           // Block 103 in one sheet, the others in several.
           "settings set " + database + " MaxObje=1000",
           "divide " + files + " --blocks 103",
           "settings set " + database + " MaxObje=60",
           "divide " + files + " --blocks 101,102",
           "template new " + ShellQuote(dir.File("templates/kroki_sablon.ncz")),
           "sketch " + files + " --all --out " + ShellQuote(dir.File("kroki")),
       }) {
    const auto result = RunKroki(arguments);
    ASSERT_EQ(result.exit_code, 0) << arguments << "\n" << result.output;
  }
  const std::string paper = "958.036,1000,1255.036,1420";
  for (const char* sheet : {"102_2", "101_1", "103_1"}) {
    const std::string png = dir.File(std::string(sheet) + ".png");
    const auto rendered = RunKroki("convert " + ShellQuote(dir.File("kroki/" + std::string(sheet) + ".ncz")) + " " +
                                   ShellQuote(png) + " --window " + paper);
    ASSERT_EQ(rendered.exit_code, 0) << rendered.output;
    const std::string reference = testing::SourcePath("tests/fixtures/sketch/" + std::string(sheet) + ".png");
    const auto compared =
        testing::Run(testing::Python() + " " + ShellQuote(testing::SourcePath("tests/sketch/compare_images.py")) + " " +
                     ShellQuote(png) + " " + ShellQuote(reference));
    EXPECT_EQ(compared.exit_code, 0) << sheet << ": " << compared.output;
  }
}

}  // namespace
}  // namespace kroki::cli
