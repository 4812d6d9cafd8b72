// The sketch commands of the kroki program as a user runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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
  // The output folder does not exist yet: the run makes it and says so.
  const std::string book = dir.File("kroki.pdf");
  const auto sketched = RunKroki("sketch " + project.Files() + " --all --out " + ShellQuote(project.folder) +
                                 " --pdf --book " + ShellQuote(book));
  ASSERT_EQ(sketched.exit_code, 0) << sketched.output;
  EXPECT_NE(sketched.output.find(project.folder + "/: the folder of the sketches did not exist and was made"),
            std::string::npos)
      << sketched.output;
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

// A drawing of another program with one block much longer than a sheet,
// turned 30°: every sheet meets the block's outline running far past its
// own part, and nothing of it may leave the free drawing area (the frame
// less the title block, legend, coordinate table and north arrow). Before,
// the outline ran across the title block and off the paper.
TEST(KrokiSketchCli, ABlockMuchLongerThanTheSheetStaysInTheFreeDrawingArea) {
  TempDir dir;
  const std::string dxf = dir.File("uzun.dxf");
  const std::string drawing = dir.File("uzun.ncz");
  const std::string database = dir.File("proje.kdb");
  const auto written = testing::Run(
      testing::Python() + " " + ShellQuote(testing::SourcePath("tests/sketch/long_block.py")) + " " + ShellQuote(dxf));
  ASSERT_EQ(written.exit_code, 0) << written.output;
  for (const std::string& arguments :
       {"import " + ShellQuote(dxf) + " --out " + ShellQuote(drawing) + " --db " + ShellQuote(dir.File("gis.kdb")),
        "init " + ShellQuote(drawing), "read " + ShellQuote(drawing) + " --db " + ShellQuote(database),
        "divide " + ShellQuote(drawing) + " --db " + ShellQuote(database) + " --all"}) {
    const auto result = RunKroki(arguments);
    ASSERT_EQ(result.exit_code, 0) << arguments << "\n" << result.output;
  }
  const std::string folder = dir.File("kroki");
  const auto sketched = RunKroki("sketch " + ShellQuote(drawing) + " --db " + ShellQuote(database) + " --all");
  ASSERT_EQ(sketched.exit_code, 0) << sketched.output;
  const auto check =
      testing::Run(testing::Python() + " " + ShellQuote(testing::SourcePath("tests/sketch/frame_oracle.py")) + " " +
                   ShellQuote(folder));
  EXPECT_EQ(check.exit_code, 0) << check.output;
  EXPECT_NE(check.output.find(" sketches, 0 faults"), std::string::npos) << check.output;
}

// A new project's first run: the default template is written where the
// profile names it and the sketch folder is made, each said once, and the
// sketches are those of "kroki template new"'s file. Where the template
// cannot be written, the built-in one serves the run and it says why.
TEST(KrokiSketchCli, AFirstRunMakesTheTemplateAndTheSketchFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("templates"));
  const SketchProject project(dir);
  const std::string template_file = dir.File("templates/kroki_sablon.ncz");
  std::filesystem::remove(template_file);
  const auto first = RunKroki("sketch " + project.Files() + " --blocks 101 --out " + ShellQuote(project.folder));
  ASSERT_EQ(first.exit_code, 0) << first.output;
  for (const std::string& said :
       {template_file + ": the sketch template did not exist; the default template was written there",
        project.folder + "/: the folder of the sketches did not exist and was made"}) {
    const std::size_t at = first.output.find(said);
    EXPECT_NE(at, std::string::npos) << said << "\n" << first.output;
    EXPECT_EQ(first.output.find(said, at + 1), std::string::npos) << "said more than once: " << said;
  }
  ASSERT_TRUE(std::filesystem::exists(template_file));
  ASSERT_FALSE(testing::FileText(project.folder + "/101_1.ncz").empty());

  const std::string own = dir.File("own.ncz");
  SketchProject::Must("template new " + ShellQuote(own));
  const std::string with_file = dir.File("with_file");
  std::filesystem::create_directories(with_file);
  SketchProject::Must("sketch " + project.Files() + " --blocks 101 --out " + ShellQuote(with_file));
  const auto info = [](const std::string& file) {
    const std::string described = RunKroki("info " + ShellQuote(file)).output;
    return described.substr(std::min(described.find("Objects:"), described.size()));
  };
  EXPECT_EQ(info(template_file), info(own));
  EXPECT_EQ(info(project.folder + "/101_1.ncz"), info(with_file + "/101_1.ncz"));

  // A file where the template's folder should be.
  std::filesystem::remove_all(dir.File("templates"));
  std::ofstream(dir.File("templates")) << "no folder";
  const std::string built_in_folder = dir.File("built_in");
  std::filesystem::create_directories(built_in_folder);
  const auto built_in = RunKroki("sketch " + project.Files() + " --blocks 101 --out " + ShellQuote(built_in_folder));
  ASSERT_EQ(built_in.exit_code, 0) << built_in.output;
  EXPECT_NE(built_in.output.find(template_file + ": the sketch template does not exist and cannot be written ("),
            std::string::npos)
      << built_in.output;
  EXPECT_NE(built_in.output.find("); the built-in default template is used"), std::string::npos) << built_in.output;
  EXPECT_EQ(info(built_in_folder + "/101_1.ncz"), info(with_file + "/101_1.ncz"));
}

// With --pdf a block's progress line says that its sketches and their
// PDFs are done: when the line arrives, every sketch of the block has its
// PDF beside it.
TEST(KrokiSketchCli, ABlocksProgressLineComesOnceItsPdfsAreRendered) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("templates"));
  const SketchProject project(dir);
  std::filesystem::create_directories(project.folder);
  // Reads the progress lines ("101: 3/3 sheets, 1.2 s") as they come and
  // looks at the block's files at once.
  const std::string watch = "folder=" + ShellQuote(project.folder) + R"(
while IFS= read -r line; do
  case "$line" in
    *' sheets'*' s')
      block=${line%%:*}; n=0
      for sketch in "$folder/$block"_*.ncz; do
        n=$((n+1))
        [ -s "${sketch%.ncz}.pdf" ] || echo "early: $line: ${sketch%.ncz}.pdf"
      done
      echo "checked $block $n";;
  esac
done)";
  const auto run =
      testing::Run("bash -c " + ShellQuote("set -o pipefail; " + ShellQuote(testing::KrokiBinary()) + " sketch " +
                                           project.Files() + " --all --out " + ShellQuote(project.folder) +
                                           " --pdf 2>&1 >/dev/null | (" + watch + ")"));
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output.find("early:"), std::string::npos) << run.output;
  for (const char* block : {"101", "102", "103"}) {
    EXPECT_NE(run.output.find(std::string("checked ") + block + " "), std::string::npos) << block << run.output;
    EXPECT_EQ(run.output.find(std::string("checked ") + block + " 0\n"), std::string::npos) << block << run.output;
  }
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

// The sketch files of a folder, by name.
std::vector<std::string> SketchesIn(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".ncz") files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A book that could not be written is refused before the first sketch,
// as a missing output folder is.
TEST(KrokiSketchCli, RefusesABookItCannotWriteBeforeAnySketch) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("templates"));
  const SketchProject project(dir);
  std::filesystem::create_directories(project.folder);
  struct BookCase {
    const char* name;
    std::string book;
    std::string message;
  };
  for (const BookCase& c : {
           BookCase{"missing folder", dir.File("nowhere/kroki.pdf"),
                    dir.File("nowhere") + ": the folder of the sketch book does not exist"},
           BookCase{"not a PDF", dir.File("kroki.txt"),
                    dir.File("kroki.txt") + ": the sketch book must be a .pdf file"},
       }) {
    const auto run = RunKroki("sketch " + project.Files() + " --all --out " + ShellQuote(project.folder) + " --book " +
                              ShellQuote(c.book));
    EXPECT_EQ(run.exit_code, 1) << c.name << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.name << "\n" << run.output;
    EXPECT_EQ(run.output.find("Başlangıç:"), std::string::npos) << c.name << "\n" << run.output;
    EXPECT_TRUE(SketchesIn(project.folder).empty()) << c.name;
    EXPECT_FALSE(std::filesystem::exists(c.book)) << c.name;
  }
}

// A project drawing that lies in the output folder under a sheet's name
// is never replaced by that sheet's sketch, however the two paths are
// spelt; the sheet is skipped with a log line and the others are written.
TEST(KrokiSketchCli, NeverWritesASketchOverTheProjectDrawing) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("templates"));
  const SketchProject project(dir);
  std::filesystem::create_directories(project.folder);
  const std::string drawing = project.folder + "/101_1.ncz";
  std::filesystem::rename(project.drawing, drawing);
  const auto run = RunKroki("sketch " + ShellQuote(drawing) + " --db " + ShellQuote(project.database) +
                            " --blocks 101 --out " + ShellQuote(project.folder + "/../kroki"));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("101_1 Nolu kümenin krokisi projenin kendi dosyasının yerine yazılamaz"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("101: 2/3 sheets (1 skipped), "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("2 sketches written"), std::string::npos) << run.output;
  EXPECT_EQ(SketchesIn(project.folder), (std::vector<std::string>{"101_1.ncz", "101_2.ncz", "101_3.ncz"}));
  // Still the project: its sheet outlines are there, and a sketch has none.
  const auto info = RunKroki("info " + ShellQuote(drawing));
  EXPECT_NE(info.output.find("PARSELKUME"), std::string::npos) << info.output;
}

// Two sheets keyed 101_2 would write one file: an error of block 101 that
// names both sheets. Neither is written, and the count, the progress line
// and the book hold only the sketches on disk.
TEST(KrokiSketchCli, TwoSheetsWithOneKeyAreAnErrorAndTheBookHoldsOnlyWrittenSketches) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("templates"));
  const SketchProject project(dir);
  std::filesystem::create_directories(project.folder);
  // The outline of 101_1 keyed 101_2, written straight into the drawing
  // file (an SQLite file).
  const auto rekeyed = testing::Run(testing::Python() + " -c " +
                                    ShellQuote("import sqlite3,sys\n"
                                               "c=sqlite3.connect(sys.argv[1])\n"
                                               "n=c.execute(\"update objects set giskey='101_2' where giskey='101_1'\""
                                               ").rowcount\n"
                                               "c.commit()\n"
                                               "assert n==1, n") +
                                    " " + ShellQuote(project.drawing));
  ASSERT_EQ(rekeyed.exit_code, 0) << rekeyed.output;
  const std::string book = dir.File("kroki.pdf");
  const auto run = RunKroki("sketch " + project.Files() + " --all --out " + ShellQuote(project.folder) + " --book " +
                            ShellQuote(book));
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("101_2 Nolu küme anahtarını birden çok küme taşıyor (101/1, 101/3)"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("101: 1/3 sheets (2 skipped), "), std::string::npos) << run.output;
  const std::vector<std::string> sketches = SketchesIn(project.folder);
  EXPECT_EQ(std::count(sketches.begin(), sketches.end(), "101_2.ncz"), 0);
  EXPECT_NE(run.output.find(std::to_string(sketches.size()) + " sketches written"), std::string::npos) << run.output;
  const auto info = testing::Run("pdfinfo " + ShellQuote(book));
  EXPECT_NE(info.output.find("Pages:           " + std::to_string(sketches.size()) + "\n"), std::string::npos)
      << info.output;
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
