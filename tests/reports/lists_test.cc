/*
 * Runs the export-list command on project databases and checks the workbooks it writes. Each list
 * case fills its table with SQL, lets the command export it, and compares a text dump of the
 * workbook, made by a Python script, with the expected one. The other tests cover the output
 * file's extension, the refusal of an unknown list, and the lookup from a list's name to its id.
 */
#include "reports/lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "report_project.h"
#include "test_support.h"

namespace kroki::reports {
namespace {

using testing::ShellQuote;

// The workbook as xlrd reads it (see xls_oracle.py for the form).
std::string ListDump(const std::string& path) {
  const testing::CommandResult read =
      testing::Run(testing::Python() + " " + ShellQuote(testing::SourcePath("tests/reports/xls_oracle.py")) + " dump " +
                   ShellQuote(path));
  // A failed script is recorded without ending the test, since the ASSERT macros cannot be used in
  // a function that returns a value. The caller's comparison then fails too and shows the same
  // output.
  EXPECT_EQ(read.exit_code, 0) << read.output;
  return read.output;
}

struct ListCase {
  std::string name;  // the command line's id
  std::string fill;  // SQL that puts rows into the list's table
  // The first line names the sheet, then each row is one line of cells parted by tabs: S: marks a
  // caption, s: text and n: a number. Numbers carry up to 17 significant digits, so 0.4 reads
  // 0.40000000000000002 while 12.125, exact in binary, stays short.
  std::string dump;  // the workbook as xls_oracle.py dumps it
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class ExportedList : public ::testing::TestWithParam<ListCase> {};

TEST_P(ExportedList, HoldsEveryRowUnderItsCaptions) {
  const ListCase& c = GetParam();
  ReportProject project;
  // The rows must be in the database before the command starts, because it is a separate program
  // that opens the project by its path.
  project.Database().Exec(c.fill);
  const testing::CommandResult run = testing::RunKroki("export-list " + c.name + " --db " + ShellQuote(project.Path()) +
                                                       " " + ShellQuote(project.File("liste")));
  // Stops here on failure, as there would be no workbook for ListDump to read.
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ListDump(project.File("liste.xls")), c.dump);
}

// Expected values that are not plain copies of the input: in "alan", block 105 has parcels of 600
// and 399.5, so the sum is 999.5, the difference from 1000 is 0.5 and the count is 2. In
// "koordinat", parcel -1 is inserted first but listed after parcel 1, and the y column comes
// before x. In "komsu-adi", a NULL leaves no cell, so the row ends after its first one. The Pos
// columns filled in three of the cases do not appear in the workbook.
const ListCase kListCases[] = {
    {"alan",
     "INSERT INTO ada (adi, alan) VALUES ('105', 1000.0), ('107', 500.0);"
     "INSERT INTO ParselGeo (ADA, PARSEL, ALAN) VALUES ('105', '1', 600.0), ('105', '2', 399.5), ('107', '1', 500.0);",
     "sheet\tAlan Kontrolü\n"
     "S:Ada No\tS:Ada Alan\tS:Toplam Parsel Alan\tS:Fark\tS:Parsel Sayısı\n"
     "s:105\tn:1000\tn:999.5\tn:0.5\tn:2\n"
     "s:107\tn:500\tn:500\tn:0\tn:1\n"},
    {"cakisan-parsel",
     "INSERT INTO AKontrolList (HATATIP, PARSEL1, PARSEL1Pos, PARSEL2, PARSEL2Pos, CAKISMA) VALUES "
     "('Parseller Çakışıyor', '105/1', 10, '105/2', 11, 0.4), ('Parseller Çakışıyor', '105/3', 12, '106/1', 20, "
     "12.125);",
     "sheet\tÇakışan Parseller\n"
     "S:Hata\tS:Parsel 1\tS:Parsel 2\tS:Çakışma m2\n"
     "s:Parseller Çakışıyor\ts:105/1\ts:105/2\tn:0.40000000000000002\n"
     "s:Parseller Çakışıyor\ts:105/3\ts:106/1\tn:12.125\n"},
    {"nokta",
     "INSERT INTO NKontrolList (HATATIP, PARSEL1, PARSEL1Pos, NoktaNo, NoktaPos) VALUES "
     "('Parsel Köşesinde Nokta Yok', '105/1', 10, '3', 0), ('Parsel Köşesinde çift kırık var.', '105/2', 11, '2', 0);",
     "sheet\tNokta Kontrolleri\n"
     "S:Hata\tS:Parsel\tS:NoktaNo\n"
     "s:Parsel Köşesinde Nokta Yok\ts:105/1\ts:3\n"
     "s:Parsel Köşesinde çift kırık var.\ts:105/2\ts:2\n"},
    {"cakisan-obje",
     "INSERT INTO ParselCakisan (TABAKA, PARSEL, PARSELPos) VALUES ('İMAR_HATTI', '105/1', 10), ('DERE', '107/4', 30);",
     "sheet\tÇakışan Objeler\n"
     "S:Tabaka Adı\tS:Parsel No\n"
     "s:İMAR_HATTI\ts:105/1\n"
     "s:DERE\ts:107/4\n"},
    {"koordinat",
     "INSERT INTO PARSEL_NOKTA (ADA, PARSEL, NoktaAdi, x, y, Tip, TABAKA) VALUES "
     "('105', '-1', '105045', 4512001.5, 478002.25, 2, 'NOKTA_Ş'), ('105', '1', '105001', 4512000.5, 478001.25, 1, "
     "'NOKTA');",
     "sheet\tKoordinat Listesi\n"
     "S:ADA\tS:PARSEL\tS:Y\tS:X\tS:NOKTA ADI\tS:TİP\tS:TABAKA\n"
     "s:105\ts:1\tn:478001.25\tn:4512000.5\ts:105001\tn:1\ts:NOKTA\n"
     "s:105\ts:-1\tn:478002.25\tn:4512001.5\ts:105045\tn:2\ts:NOKTA_Ş\n"},
    {"komsu-adi",
     "INSERT INTO tblListeKomsuAd (KOMSU_ADI, KOMSU_RAPOR_ADI) VALUES ('Çınar Sokak', 'ÇINAR SK.'), ('Dere', NULL);",
     "sheet\tKomşu Adı\n"
     "S:Komşu Adı\tS:Komşu Kroki Adı\n"
     "s:Çınar Sokak\ts:ÇINAR SK.\n"
     "s:Dere\n"},
};

INSTANTIATE_TEST_SUITE_P(Lists, ExportedList, ::testing::ValuesIn(kListCases),
                         [](const ::testing::TestParamInfo<ListCase>& info) {
                           std::string name;
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "cakisan-parsel" becomes "cakisan_parsel".
                           for (char c : info.param.name) name += c == '-' ? '_' : c;
                           return name;
                         });

struct ListNameCase {
  std::string name;
  std::string given;
  // Any ending other than .xls is kept and extended, not replaced: liste.txt becomes
  // liste.txt.xls.
  std::string written;
};

void PrintTo(const ListNameCase& c, std::ostream* out) { *out << c.name; }

class ExportListName : public ::testing::TestWithParam<ListNameCase> {};

TEST_P(ExportListName, GetsXlsWhenItHasNone) {
  const ListNameCase& c = GetParam();
  ReportProject project;
  // The test adds no rows: a list without data still has to produce its file.
  const testing::CommandResult run = testing::RunKroki("export-list alan --db " + ShellQuote(project.Path()) + " " +
                                                       ShellQuote(project.File(c.given)));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(std::filesystem::exists(project.File(c.written))) << run.output;
  // The message must show the name as written, with the added extension, so that the user can find
  // the file.
  EXPECT_NE(run.output.find("Wrote " + project.File(c.written)), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Names, ExportListName,
                         ::testing::Values(ListNameCase{"WithoutExtension", "liste", "liste.xls"},
                                           ListNameCase{"WithXls", "liste.xls", "liste.xls"},
                                           ListNameCase{"OtherExtension", "liste.txt", "liste.txt.xls"}),
                         [](const ::testing::TestParamInfo<ListNameCase>& info) { return info.param.name; });

TEST(ExportListCommand, UnknownListIsRefused) {
  ReportProject project;
  const testing::CommandResult run =
      testing::RunKroki("export-list kume --db " + ShellQuote(project.Path()) + " " + ShellQuote(project.File("x")));
  // An unknown list exits with 2, and the output has to offer the valid ids, of which komsu-adi is
  // looked for as a sample.
  EXPECT_EQ(run.exit_code, 2) << run.output;
  EXPECT_NE(run.output.find("komsu-adi"), std::string::npos) << run.output;
}

TEST(ListNames, EveryIdFindsItsList) {
  // The round trip also catches two lists that share a name, since the lookup could return the id
  // of just one of them.
  for (const ListName& list : ListNames()) EXPECT_EQ(FindList(list.name), list.id) << list.name;
  // The lookup is case-sensitive: "alan" is an id, "Alan" is not.
  EXPECT_EQ(FindList("Alan"), std::nullopt);
}

}  // namespace
}  // namespace kroki::reports
