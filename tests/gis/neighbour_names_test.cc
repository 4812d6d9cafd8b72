// "Komşu Adı Excelden Al": the neighbour-name list from the first sheet of
// a workbook. The .xlsx and .ods workbooks are written by GDAL's own
// command-line tool from a CSV text; the .xls one is a checked-in
// workbook saved by LibreOffice (tests/fixtures/neighbours/komsu.xls:
// columns "Not", "Komşu Kroki Adı", "Komşu Adı"; rows "bir, Şişli Ağaçlık,
// ŞİŞLİ", ", , ığdır", "iki, Boş Ad Değil, ").
#include "gis/neighbour_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "db/neighbour_names.h"
#include "db/schema.h"
#include "gis/gis_error.h"
#include "test_support.h"

namespace kroki::gis {
namespace {

using db::NeighbourName;
using testing::ShellQuote;
using testing::TempDir;

const std::vector<NeighbourName> kOldList = {{"Eski Yol", "Eski Yol Sokağı"}, {"Eski Yol", "İkinci"}};

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class NeighbourImportTest : public ::testing::Test {
 protected:
  NeighbourImportTest() {
    db::CreateProjectDatabase(dir_.File("proje.kdb"), "");
    database_ = std::make_unique<db::Database>(dir_.File("proje.kdb"), "");
    db::ReplaceNeighbourNames(*database_, kOldList);
  }

  // A workbook of the given format (xlsx or ods) whose first sheet holds the
  // CSV text, its first line as the first row.
  std::string Workbook(const std::string& name, const std::string& format, const std::string& csv) {
    const std::string source = dir_.File(name + ".csv");
    WriteText(source, csv);
    const std::string target = dir_.File(name + "." + format);
    const testing::CommandResult made = testing::Run("ogr2ogr -f " + std::string(format == "ods" ? "ODS" : "XLSX") +
                                                     " " + ShellQuote(target) + " " + ShellQuote(source) + " 2>&1");
    EXPECT_EQ(made.exit_code, 0) << made.output;
    return target;
  }

  TempDir dir_;
  std::unique_ptr<db::Database> database_;
};

// What a workbook imports: either its pairs, or an error whose message
// holds the text (and the old list stays).
struct ImportCase {
  const char* label;
  const char* format;   // "xlsx", "ods", "xls" (the fixture), "none" or a plain file (see below)
  const char* content;  // the CSV text of the workbook, or the plain file's bytes
  std::vector<NeighbourName> pairs;
  const char* error = nullptr;
};

class WorkbookImportTest : public NeighbourImportTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(WorkbookImportTest, ImportsThePairsOrKeepsTheOldList) {
  const ImportCase& c = GetParam();
  const std::string format = c.format;
  std::string path;
  if (format == "xls") {
    path = testing::SourcePath("tests/fixtures/neighbours/komsu.xls");
  } else if (format == "xlsx" || format == "ods") {
    path = Workbook("komsu", format, c.content);
  } else if (format == "none") {
    path = dir_.File("yok.xls");
  } else {
    // A plain file: "csv", or "xls-text" for text under a workbook's name.
    path = dir_.File("komsu." + format.substr(0, format.find('-')));
    WriteText(path, c.content);
  }
  if (c.error == nullptr) {
    EXPECT_EQ(ImportNeighbourNames(*database_, path), static_cast<int>(c.pairs.size()));
    EXPECT_EQ(db::LoadNeighbourNames(*database_), c.pairs);
    return;
  }
  try {
    ImportNeighbourNames(*database_, path);
    ADD_FAILURE() << "no error";
  } catch (const GisError& e) {
    EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  EXPECT_EQ(db::LoadNeighbourNames(*database_), kOldList);
}

INSTANTIATE_TEST_SUITE_P(
    Workbooks, WorkbookImportTest,
    ::testing::Values(
        ImportCase{"HeadingsInOrder",
                   "xlsx",
                   "Komşu Adı,Komşu Kroki Adı\nZEYTİNLİK,Zeytinlik\nÇAYIR,Çayırlık\n",
                   {{"ZEYTİNLİK", "Zeytinlik"}, {"ÇAYIR", "Çayırlık"}}},
        ImportCase{"HeadingsInAnotherOrder",
                   "xlsx",
                   "Komşu Kroki Adı,Komşu Adı\nZeytinlik,ZEYTİNLİK\nÇayırlık,ÇAYIR\n",
                   {{"ZEYTİNLİK", "Zeytinlik"}, {"ÇAYIR", "Çayırlık"}}},
        ImportCase{
            "ExtraColumnsAreLeftOut",
            "ods",
            "Sıra,Komşu Adı,Not,Komşu Kroki Adı,Başka\n1,Ahmet Şığ,x,Ahmet Şığ Vârisleri,y\n2,Çayır,,Çayırlık,\n",
            {{"Ahmet Şığ", "Ahmet Şığ Vârisleri"}, {"Çayır", "Çayırlık"}}},
        ImportCase{"EmptyCellsGiveEmptyTexts",
                   "xlsx",
                   "Komşu Adı,Komşu Kroki Adı\nBoş Rapor,\n,Adsız\n,\nSon,Son Ad\n",
                   {{"Boş Rapor", ""}, {"", "Adsız"}, {"Son", "Son Ad"}}},
        ImportCase{"TurkishCharactersStayIntact",
                   "ods",
                   "Komşu Adı,Komşu Kroki Adı\nİĞNEADA ığdır,Şişli İğneada\n",
                   {{"İĞNEADA ığdır", "Şişli İğneada"}}},
        ImportCase{"NameListedTwice",
                   "xlsx",
                   "Komşu Adı,Komşu Kroki Adı\nÇayır,\nÇayır,Çayırlık\nÇayır,Başka\n",
                   {{"Çayır", ""}, {"Çayır", "Çayırlık"}, {"Çayır", "Başka"}}},
        ImportCase{
            "ExcelNinetySevenWorkbook", "xls", "", {{"ŞİŞLİ", "Şişli Ağaçlık"}, {"ığdır", ""}, {"", "Boş Ad Değil"}}},
        ImportCase{"MissingColumnKeepsTheOldList",
                   "xlsx",
                   "Komşu Adı,Rapor Adı\nÇayır,Çayırlık\n",
                   {},
                   "has no column \"Komşu Kroki Adı\" (its first row holds \"Komşu Adı\", \"Rapor Adı\")"},
        ImportCase{"HeadingsNotInTheFirstRowAreMissing",
                   "ods",
                   "Liste,\nKomşu Adı,Komşu Kroki Adı\n",
                   {},
                   "has no column \"Komşu Adı\""},
        ImportCase{"TextFileNamedXlsxIsNoWorkbook",
                   "xlsx-text",
                   "Komşu Adı,Komşu Kroki Adı\n",
                   {},
                   "not a workbook that can be read (.xls, .xlsx or .ods)"},
        ImportCase{"CsvFileIsNoWorkbook",
                   "csv",
                   "Komşu Adı,Komşu Kroki Adı\nÇayır,Çayırlık\n",
                   {},
                   "not a workbook that can be read (.xls, .xlsx or .ods)"},
        ImportCase{"TextFileNamedXlsIsNoWorkbook",
                   "xls-text",
                   "not a workbook",
                   {},
                   "not a workbook that can be read (.xls, .xlsx or .ods)"},
        ImportCase{"MissingFile", "none", nullptr, {}, "no such file"}),
    [](const ::testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.label); });

TEST_F(NeighbourImportTest, SecondImportKeepsOnlyItsOwnPairs) {
  ImportNeighbourNames(*database_, Workbook("bir", "xlsx", "Komşu Adı,Komşu Kroki Adı\nA,Birinci\nB,İkinci\n"));
  ImportNeighbourNames(*database_, Workbook("iki", "ods", "Komşu Kroki Adı,Komşu Adı\nÜçüncü,C\n"));
  EXPECT_EQ(db::LoadNeighbourNames(*database_), (std::vector<NeighbourName>{{"C", "Üçüncü"}}));
}

// xlrd, an independent reader of Excel 97-2003 files, finds the same
// pairs in the .xls workbook: the columns by heading, one pair a row.
TEST_F(NeighbourImportTest, ExcelWorkbookAgreesWithXlrd) {
  const std::string path = testing::SourcePath("tests/fixtures/neighbours/komsu.xls");
  const std::string script =
      "import sys, xlrd\n"
      "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
      "h = [str(v).strip() for v in s.row_values(0)]\n"
      "a, b = h.index('Komşu Adı'), h.index('Komşu Kroki Adı')\n"
      "for r in range(1, s.nrows):\n"
      "    v = s.row_values(r)\n"
      "    if v[a] or v[b]: sys.stdout.buffer.write((v[a] + '=' + v[b] + '\\n').encode('utf-8'))\n";
  const testing::CommandResult oracle =
      testing::Run(ShellQuote(testing::Python()) + " -c " + ShellQuote(script) + " " + ShellQuote(path));
  ASSERT_EQ(oracle.exit_code, 0) << oracle.output;
  ImportNeighbourNames(*database_, path);
  std::string imported;
  for (const NeighbourName& pair : db::LoadNeighbourNames(*database_)) {
    imported += pair.name + "=" + pair.report_name + "\n";
  }
  EXPECT_EQ(imported, oracle.output);
  EXPECT_EQ(imported, "ŞİŞLİ=Şişli Ağaçlık\nığdır=\n=Boş Ad Değil\n");
}

}  // namespace
}  // namespace kroki::gis
