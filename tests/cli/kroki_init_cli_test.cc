// "kroki init": a new project around a drawing of one's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/profile.h"
#include "db/project.h"
#include "test_support.h"

namespace kroki::cli {
namespace {

namespace fs = std::filesystem;
using testing::FileText;
using testing::KrokiBinary;
using testing::Python;
using testing::Run;
using testing::ShellQuote;
using testing::TempDir;

using testing::Kroki;

// Binary mode writes the bytes as given. The stream is a temporary and closes when the statement
// ends, so the next command finds the complete file.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Lets two listings be compared as sets of rows, because the order in which two databases return
// their rows is not part of what is tested. A newline at the end adds no empty line.
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The role row of one layer as `kroki roles list` prints it; "" when the
// layer has none.
std::string RoleRow(const std::string& roles, const std::string& layer) {
  for (const std::string& line : SortedLines(roles)) {
    // Searching backwards from position 0 tests for a prefix. The tab closes the name, so looking
    // for ADA does not find the row of ADA_SINIR.
    if (line.rfind(layer + "\t", 0) == 0) return line;
  }
  return "";
}

// Renames a layer of a DXF drawing (ezdxf, outside our own DXF code).
void RenameLayer(const std::string& dxf, const std::string& from, const std::string& to) {
  // The names travel as program arguments and not inside the script text, so they need no Python
  // quoting. The drawing is saved over itself.
  const std::string script = "import ezdxf, sys\n"
                             "doc = ezdxf.readfile(sys.argv[1])\n"
                             "doc.layers.get(sys.argv[2]).rename(sys.argv[3])\n"
                             "doc.saveas(sys.argv[1])\n";
  const auto result = Run(ShellQuote(Python()) + " -c " + ShellQuote(script) + " " + ShellQuote(dxf) + " " +
                          ShellQuote(from) + " " + ShellQuote(to) + " 2>&1");
  // A failure here ends only this helper. The calling test continues, with the failure and the
  // Python error text recorded.
  ASSERT_EQ(result.exit_code, 0) << result.output;
}

class KrokiInitCli : public ::testing::Test {
 protected:
  // The sample is made without --db, so the folder holds a drawing and no project. If this fails,
  // GoogleTest does not run the test body.
  void SetUp() override {
    drawing_ = dir_.File("kendi.dxf");
    // This is where init puts the project when no --db is given: beside the drawing, under a fixed
    // name and not under that of kendi.dxf.
    db_ = dir_.File("proje.kdb");
    const auto sample = Kroki("sample --blocks 2 --seed 3 " + ShellQuote(drawing_));
    ASSERT_EQ(sample.exit_code, 0) << sample.output;
  }
  // Nothing of a project is beside the drawing.
  void ExpectNoProject() {
    // Besides the finished project, its lock, the half-written database and both folders count as
    // leftovers, so a refusal that cleaned up only in part is noticed.
    for (const char* name : {"proje.kdb", "proje.kdb.lock", "proje.kdb.init-partial", "templates", "kroki"}) {
      EXPECT_FALSE(fs::exists(dir_.File(name))) << name;
    }
  }
  TempDir dir_;
  std::string drawing_;
  std::string db_;
};

// On a drawing with the sample's layer names the new project has the
// sample project's roles and switches, its template and output folder,
// and read, divide and sketch run on it at once.
TEST_F(KrokiInitCli, GivesTheSampleProjectsSetUpAndTheSketchesFollow) {
  const auto init = Kroki("init " + ShellQuote(drawing_));
  ASSERT_EQ(init.exit_code, 0) << init.output;
  // The columns are the layer, its kind, where the role came from and the flags. "name" in the
  // third says that the layer was recognised by what it is called.
  EXPECT_NE(init.output.find("PARSEL\tparcel\tname\tPARSEL_ALAN KROKI_LAYER\t"), std::string::npos) << init.output;
  ASSERT_TRUE(fs::is_regular_file(db_));
  EXPECT_TRUE(fs::is_regular_file(dir_.File("templates/kroki_sablon.ncz")));
  EXPECT_TRUE(fs::is_directory(dir_.File("kroki")));

  // The reference has the same blocks and seed as the drawing from SetUp, so both projects
  // describe equal drawings. Its own folder keeps its files apart from what init made.
  const std::string reference = dir_.File("ref/ref.kdb");
  fs::create_directories(dir_.File("ref"));
  ASSERT_EQ(Kroki("sample --blocks 2 --seed 3 --db " + ShellQuote(reference) + " " + ShellQuote(dir_.File("ref/r.ncz")))
                .exit_code,
            0);
  EXPECT_EQ(SortedLines(Kroki("roles list " + ShellQuote(db_)).output),
            SortedLines(Kroki("roles list " + ShellQuote(reference)).output));
  // The expected values are asked of the reference project, so a changed default in the sample
  // does not have to be repeated here.
  for (const char* column : {"MaxObje", "ParselHat", "LejantSol", "TECAVUZAYRI", "KoordinatListe"}) {
    EXPECT_EQ(Kroki("settings get " + ShellQuote(db_) + " " + column).output,
              Kroki("settings get " + ShellQuote(reference) + " " + column).output)
        << column;
  }

  const std::string files = ShellQuote(drawing_) + " --db " + ShellQuote(db_);
  ASSERT_EQ(Kroki("read " + files).exit_code, 0);
  ASSERT_EQ(Kroki("divide " + files + " --all").exit_code, 0);
  // Standard error is joined in because the two searches below look for messages, and a message
  // alone need not change the exit code.
  const auto sketch = Kroki("sketch " + files + " --all 2>&1");
  ASSERT_EQ(sketch.exit_code, 0) << sketch.output;
  EXPECT_EQ(sketch.output.find("built-in"), std::string::npos) << sketch.output;
  // The program's name with a colon starts its own messages, so a run that worked but complained
  // is also a failure.
  EXPECT_EQ(sketch.output.find("kroki: "), std::string::npos) << sketch.output;
  int sketches = 0;
  for (const auto& entry : fs::directory_iterator(dir_.File("kroki"))) sketches += entry.path().extension() == ".ncz";
  // How many sheets the division makes is left open. One sketch is enough to show that the output
  // folder from init is used.
  EXPECT_GT(sketches, 0);
}

struct RoleCase {
  const char* name;
  const char* layer;     // a layer of the sample, renamed to
  const char* renamed;
  const char* map;       // mapping file text; none when null
  const char* expected;  // the role row's flags; "" for no row
  const char* from;      // where init says the role came from
};

// Takes the parameter through WithParamInterface, because KrokiInitCli already derives from
// testing::Test and TestWithParam would bring in that base a second time.
class KrokiInitRoles : public KrokiInitCli, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(KrokiInitRoles, ComeFromTheMapTheNameOrTheContents) {
  const RoleCase& c = GetParam();
  RenameLayer(drawing_, c.layer, c.renamed);
  std::string arguments = "init " + ShellQuote(drawing_);
  if (c.map) {
    const std::string map = dir_.File("harita.toml");
    WriteFile(map, c.map);
    arguments += " --map " + ShellQuote(map);
  }
  const auto init = Kroki(arguments);
  ASSERT_EQ(init.exit_code, 0) << init.output;
  // The newline before and the tab after tie the match to a whole first column. A layer without a
  // role must be listed as well.
  EXPECT_NE(init.output.find(std::string("\n") + c.renamed + "\t"), std::string::npos) << init.output;
  const std::string row = RoleRow(Kroki("roles list " + ShellQuote(db_)).output, c.renamed);
  // The empty string needs its own branch: searching for it succeeds in any text, so the check in
  // the other branch would pass whatever the row held.
  if (*c.expected == '\0') {
    EXPECT_EQ(row, "");
  } else {
    EXPECT_NE(row.find(c.expected), std::string::npos) << row;
  }
  const std::size_t line = init.output.find(std::string("\n") + c.renamed + "\t");
  ASSERT_NE(line, std::string::npos);
  // Cuts out the table line without its newlines. With the newline before it at 10 and the next at
  // 30, the cut starts at 11 and is 30 - 10 - 1 = 19 characters long, up to 29. If no newline
  // follows, the length becomes huge and substr stops at the end of the text.
  const std::string table_line = init.output.substr(line + 1, init.output.find('\n', line + 1) - line - 1);
  // With a tab on both sides the source must fill a column of its own. Without them "name" or
  // "map" could match inside another word.
  EXPECT_NE(table_line.find(std::string("\t") + c.from + "\t"), std::string::npos) << table_line;
}

// The first two cases rename the same layer to the same unknown name, so the mapping file is the
// only difference between having the role and having none. NN says nothing either, but a layer
// holding only points is recognised by that. Ada_Sinir shows that known names match in any case.
INSTANTIATE_TEST_SUITE_P(
    Layers, KrokiInitRoles,
    ::testing::Values(
        RoleCase{"own_name_from_the_map", "PARSEL", "SINIRLAR", "[layers]\nSINIRLAR = [\"PARSEL_ALAN\", \"KROKI_LAYER\"]\n",
                 "KROKI_LAYER PARSEL_ALAN", "map"},
        RoleCase{"own_name_without_a_map_has_no_role", "PARSEL", "SINIRLAR", nullptr, "", "-"},
        RoleCase{"points_only_layer_by_its_contents", "NOKTA", "NN", nullptr, "KROKI_LAYER NOKTANO", "contents"},
        RoleCase{"well_known_name_in_mixed_case", "ADA", "Ada_Sinir", nullptr, "KROKI_LAYER ADA_ALAN", "name"}),
    [](const ::testing::TestParamInfo<RoleCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  const char* arguments;  // after "init"; DRAWING, DB and DIR stand for the paths
  const char* message;
};

class KrokiInitRefusal : public KrokiInitCli, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(KrokiInitRefusal, SaysWhyAndMakesNothing) {
  const RefusalCase& c = GetParam();
  // The file is written for each case, though only the one with the unknown flag uses it.
  WriteFile(dir_.File("bad.toml"), "[layers]\nPARSEL = [\"PARSEL_ALAN\", \"NO_SUCH_FLAG\"]\n");
  std::string arguments = c.arguments;
  // Puts the real paths in for the words DRAWING and DIR. The quoted folder is followed directly
  // by the rest, so DIR/yok.dxf becomes a quoted path with /yok.dxf behind it, which the shell
  // joins into one argument.
  for (const auto& [word, path] : {std::pair<std::string, std::string>{"DRAWING", drawing_}, {"DIR", dir_.Path().string()}}) {
    for (std::size_t at; (at = arguments.find(word)) != std::string::npos;) {
      arguments.replace(at, word.size(), ShellQuote(path));
    }
  }
  const auto init = Kroki("init " + arguments + " 2>&1");
  EXPECT_NE(init.exit_code, 0) << init.output;
  EXPECT_NE(init.output.find(c.message), std::string::npos) << init.output;
  ExpectNoProject();
}

// The expected texts name the culprit: the missing drawing, the unknown flag or the mapping file
// that is not there.
INSTANTIATE_TEST_SUITE_P(
    Cases, KrokiInitRefusal,
    ::testing::Values(RefusalCase{"missing_drawing", "DIR/yok.dxf", "the drawing does not exist"},
                      RefusalCase{"bad_mapping_file", "DRAWING --map DIR/bad.toml", "NO_SUCH_FLAG"},
                      RefusalCase{"mapping_file_missing", "DRAWING --map DIR/yok.toml", "yok.toml"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The zone of the national grid comes from the drawing's .prj, or from
// --crs, which wins.
TEST_F(KrokiInitCli, RecordsTheZoneOfTheDrawingsPrj) {
  // The ending is in capitals and the text has no EPSG code, so the file must be found without
  // regard to case and the zone taken from the name TM36.
  WriteFile(dir_.File("kendi.PRJ"), R"(PROJCS["TUREF_TM36",GEOGCS["GCS_TUREF"],PROJECTION["Transverse_Mercator"]])");
  const auto init = Kroki("init " + ShellQuote(drawing_));
  ASSERT_EQ(init.exit_code, 0) << init.output;
  EXPECT_NE(init.output.find("Zone EPSG:5256"), std::string::npos) << init.output;
  // The zone is read back from the project itself, so a zone that was only printed would fail.
  EXPECT_EQ(db::ProjectCrs(*db::OpenProjectReadOnly(db_, "")), 5256);

  // Init refuses a project that exists, so the first one has to go. The .PRJ stays and still says
  // 5256, which is what makes the 5254 below prove that --crs wins.
  fs::remove(db_);
  fs::remove_all(dir_.File("templates"));
  const auto given = Kroki("init " + ShellQuote(drawing_) + " --crs EPSG:5254");
  ASSERT_EQ(given.exit_code, 0) << given.output;
  EXPECT_EQ(db::ProjectCrs(*db::OpenProjectReadOnly(db_, "")), 5254);
}

// A project without a zone takes it from the .prj at its next read; one
// with a zone keeps it.
TEST_F(KrokiInitCli, ReadTakesTheZoneFromThePrjWhenTheProjectHasNone) {
  ASSERT_EQ(Kroki("init " + ShellQuote(drawing_)).exit_code, 0);
  // A project without a zone gives no value at all, not a zero. This is also the starting point
  // that the read below needs.
  EXPECT_EQ(db::ProjectCrs(*db::OpenProjectReadOnly(db_, "")), std::nullopt);
  WriteFile(dir_.File("kendi.prj"), R"(PROJCS["TUREF / TM39",AUTHORITY["EPSG","5257"]])");
  const std::string files = ShellQuote(drawing_) + " --db " + ShellQuote(db_);
  const auto read = Kroki("read " + files);
  ASSERT_EQ(read.exit_code, 0) << read.output;
  EXPECT_EQ(db::ProjectCrs(*db::OpenProjectReadOnly(db_, "")), 5257);
  // The file now names another zone, 5253. The project already has 5257 and must still have it
  // after the second read.
  WriteFile(dir_.File("kendi.prj"), R"(PROJCS["TUREF / TM27",AUTHORITY["EPSG","5253"]])");
  ASSERT_EQ(Kroki("read " + files).exit_code, 0);
  EXPECT_EQ(db::ProjectCrs(*db::OpenProjectReadOnly(db_, "")), 5257);
}

// An existing project is never changed: its roles stay as they were.
TEST_F(KrokiInitCli, LeavesAnExistingProjectAsItIs) {
  ASSERT_EQ(Kroki("db new " + ShellQuote(db_)).exit_code, 0);
  // The bytes of the whole file are kept, so even a change that no command would show is found.
  const std::string before = FileText(db_);
  const auto init = Kroki("init " + ShellQuote(drawing_) + " --db " + ShellQuote(db_) + " 2>&1");
  EXPECT_EQ(init.exit_code, 1) << init.output;
  EXPECT_NE(init.output.find("exists already"), std::string::npos) << init.output;
  EXPECT_EQ(FileText(db_), before);
  // The refusal comes before the folders are made, not only before the database is touched.
  EXPECT_FALSE(fs::exists(dir_.File("templates")));
  EXPECT_FALSE(fs::exists(dir_.File("kroki")));
}

}  // namespace
}  // namespace kroki::cli
