// The DXF files of the kroki program as other programs read them: the
// header says what a unit is, and a strict reader has nothing to repair.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "test_support.h"

namespace kroki::cli {
namespace {

using testing::RunKroki;
using testing::ShellQuote;
using testing::TempDir;

void MustSucceed(const std::string& arguments) {
  const auto result = RunKroki(arguments);
  ASSERT_EQ(result.exit_code, 0) << arguments << "\n" << result.output;
}

// What ezdxf's recover mode and auditor say of a DXF file, with its
// $INSUNITS (see tests/cadhost/dxf_oracle.py).
std::string CheckDxf(const std::string& dxf) {
  const auto check =
      testing::Run(testing::Python() + " " + ShellQuote(testing::SourcePath("tests/cadhost/dxf_oracle.py")) +
                   " check " + ShellQuote(dxf));
  EXPECT_EQ(check.exit_code, 0) << check.output;
  return check.output;
}

void ExpectUnitsAndNothingToRepair(const std::string& dxf, const std::string& insunits) {
  const std::string check = CheckDxf(dxf);
  EXPECT_NE(check.find("insunits=" + insunits + "\n"), std::string::npos) << check;
  EXPECT_NE(check.find("recover errors=0 fixes=0\n"), std::string::npos) << check;
}

TEST(KrokiDxfCli, AProjectDrawingIsInMetresWithNothingToRepair) {
  TempDir dir;
  const std::string ncz = dir.File("proje.ncz");
  const std::string dxf = dir.File("proje.dxf");
  MustSucceed("sample --size S --seed 3 " + ShellQuote(ncz));
  MustSucceed("convert " + ShellQuote(ncz) + " " + ShellQuote(dxf));
  ExpectUnitsAndNothingToRepair(dxf, "6");
}

TEST(KrokiDxfCli, TheTemplateIsInMillimetresWithNothingToRepair) {
  TempDir dir;
  const std::string dxf = dir.File("kroki_sablon.dxf");
  MustSucceed("template new " + ShellQuote(dxf));
  ExpectUnitsAndNothingToRepair(dxf, "4");
}

struct SketchDxfCase {
  const char* name;
  const char* setting;    // a "settings set" assignment, or ""
  bool earlier_template;  // the template file was written before drawings had units
  const char* insunits;
};

void PrintTo(const SketchDxfCase& c, std::ostream* out) { *out << c.name; }

// One divided sample project for every case, copied per case, with the
// default template beside its database where the default profile looks.
class KrokiSketchDxfTest : public ::testing::TestWithParam<SketchDxfCase> {
 protected:
  static void SetUpTestSuite() {
    project_ = new TempDir();
    const std::string files =
        ShellQuote(project_->File("proje.ncz")) + " --db " + ShellQuote(project_->File("proje.kdb"));
    MustSucceed("sample --blocks 3 --seed 5 --db " + ShellQuote(project_->File("proje.kdb")) + " " +
                ShellQuote(project_->File("proje.ncz")));
    MustSucceed("read " + files);
    MustSucceed("divide " + files + " --all");
  }
  static void TearDownTestSuite() {
    delete project_;
    project_ = nullptr;
  }

  static TempDir* project_;
};

TempDir* KrokiSketchDxfTest::project_ = nullptr;

// A fitted sketch is drawn in millimetres of the A3 sheet, even from a
// template that says metres; a sketch that keeps the drawing's
// coordinates is in metres.
TEST_P(KrokiSketchDxfTest, SaysItsUnitsAndNeedsNoRepair) {
  const SketchDxfCase& c = GetParam();
  TempDir dir;
  const std::string drawing = dir.File("proje.ncz");
  const std::string database = dir.File("proje.kdb");
  std::filesystem::copy_file(project_->File("proje.ncz"), drawing);
  std::filesystem::copy_file(project_->File("proje.kdb"), database);
  std::filesystem::create_directories(dir.File("templates"));
  std::filesystem::create_directories(dir.File("kroki"));
  const std::string template_file = dir.File("templates/kroki_sablon.ncz");
  MustSucceed("template new " + ShellQuote(template_file));
  if (c.earlier_template) {
    const auto aged =
        testing::Run(testing::Python() + " -c " +
                     ShellQuote("import sqlite3,sys\n"
                                "c=sqlite3.connect(sys.argv[1])\n"
                                "assert c.execute(\"DELETE FROM drawing WHERE key='units'\").rowcount==1\n"
                                "c.commit()") +
                     " " + ShellQuote(template_file));
    ASSERT_EQ(aged.exit_code, 0) << aged.output;
  }
  if (*c.setting != '\0') MustSucceed("settings set " + ShellQuote(database) + " " + c.setting);
  MustSucceed("sketch " + ShellQuote(drawing) + " --db " + ShellQuote(database) + " --blocks 101 --range 1-1 --out " +
              ShellQuote(dir.File("kroki")));
  const std::string dxf = dir.File("kroki/101_1.dxf");
  MustSucceed("convert " + ShellQuote(dir.File("kroki/101_1.ncz")) + " " + ShellQuote(dxf));
  ExpectUnitsAndNothingToRepair(dxf, c.insunits);
}

INSTANTIATE_TEST_SUITE_P(
    Sketches, KrokiSketchDxfTest,
    ::testing::Values(SketchDxfCase{"FittedSketchInMillimetres", "", false, "4"},
                      SketchDxfCase{"FittedSketchFromAnEarlierTemplateInMillimetres", "", true, "4"},
                      SketchDxfCase{"SketchKeepingCoordinatesInMetres", "KoorOlcekKoru=1", false, "6"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kroki::cli
