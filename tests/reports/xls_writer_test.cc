/*
 * Writes workbooks with WriteXls and reads them back through programs that share no code with it:
 * a Python script on xlrd, GDAL's ogr2ogr and, where installed, LibreOffice. For the xlrd checks,
 * Dump returns the script's text, while Line and SheetDump build the same text from the Sheet
 * values, so a test compares two strings. Further tests cover the limits on rows, columns and cell
 * text, and the errors for a sheet that is too wide or a folder that is absent. The last two
 * groups check the sheet names that PrepareSheets gives and the file names from WithXlsExtension.
 */
#include "reports/xls_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/errors.h"
#include "reports/report_error.h"
#include "test_support.h"

namespace kroki::reports {
namespace {

using testing::TempDir;

// Ğ, Ş, İ and ı lie outside Latin-1, so text stored with one Latin-1 byte per character could not
// come back equal.
constexpr char kTurkish[] = "Çağlayan Şişli ĞÜİÖ ığüşöç";

// The workbook as xlrd reads it (see xls_oracle.py for the form).
std::string Dump(const std::string& path) {
  const testing::CommandResult read =
      testing::Run(testing::Python() + " " + testing::ShellQuote(testing::SourcePath("tests/reports/xls_oracle.py")) +
                   " dump " + testing::ShellQuote(path));
  // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. After a failure
  // the script's output still goes into the caller's comparison.
  EXPECT_EQ(read.exit_code, 0) << read.output;
  return read.output;
}

// One row in the form of the dump.
std::string Line(const std::vector<Cell>& cells, bool bold = false) {
  std::vector<std::string> shown;
  for (const Cell& cell : cells) {
    // The order of the branches decides the form: text that is not empty, then a finite number.
    // Empty text, an empty cell, NaN and infinity all end up as an empty field.
    if (const std::string* text = cell.Text(); text && !text->empty()) {
      shown.push_back((bold ? "S:" : "s:") + *text);
    } else if (const double* number = cell.Number(); number && std::isfinite(*number)) {
      char buffer[40];
      // 17 significant digits identify a double exactly, so equal text means an equal number. The
      // longest such number has 24 characters, which fit the buffer together with "n:".
      std::snprintf(buffer, sizeof buffer, "n:%.17g", *number);
      shown.push_back(buffer);
    } else {
      shown.push_back("");
    }
  }
  while (!shown.empty() && shown.back().empty()) shown.pop_back();
  // Empty fields at the end of the row are gone by now, but those between values keep their tabs:
  // {102, empty, NaN, "", "sonra"} gives n:102, four tabs and s:sonra, while an empty last cell
  // leaves no trace.
  std::string line;
  for (std::size_t k = 0; k < shown.size(); ++k) line += (k ? "\t" : "") + shown[k];
  return line + "\n";
}

// A sheet in the form of the dump, holding rows [first, last) of sheet
// under its captions.
std::string SheetDump(const std::string& name, const Sheet& sheet, std::size_t first, std::size_t last) {
  std::string dump = "sheet\t" + name + "\n";
  // A sheet without captions gets no caption line at all, not an empty one, so its first row
  // follows the sheet line directly.
  if (!sheet.captions.empty()) dump += Line(std::vector<Cell>(sheet.captions.begin(), sheet.captions.end()), true);
  for (std::size_t r = first; r < last; ++r) dump += Line(sheet.rows[r]);
  return dump;
}

std::string SheetDump(const Sheet& sheet) { return SheetDump(sheet.name, sheet, 0, sheet.rows.size()); }

TEST(WriteXls, GivesBackEverySheetCaptionAndRow) {
  TempDir dir;
  // Together the sheets hold very small and very large numbers, numbers and text in the same
  // column, cells that read back empty, a list without rows and a list without captions.
  const std::vector<Sheet> sheets = {
      {"Parseller",
       {"Ada", "Parsel", "Alan", "Malik"},
       {{101, 1, 532.25, kTurkish},
        {101, 2, 1.5e-7, "Ahmet Öztürk"},
        {"101A", "3/1", -42.125, Cell()},
        {102, Cell(), std::numeric_limits<double>::quiet_NaN(), "", "sonra"}}},
      {"Noktalar", {"Nokta", "Y", "X"}, {{"N1", 478123.456, 4512345.678}, {"N2", 0, -1e300}}},
      {"Boş liste", {"Ada", "Parsel"}, {}},
      {"Başlıksız", {}, {{"yalnız", "satırlar"}, {1, 2, 3}}},
  };
  const std::string path = dir.File("liste.xls");
  WriteXls(path, sheets);
  std::string expected;
  for (const Sheet& sheet : sheets) expected += SheetDump(sheet);
  EXPECT_EQ(Dump(path), expected);
}

// text and written differ only where the writer has to replace or cut something.
struct TextCase {
  std::string name;
  std::string text;     // as given
  std::string written;  // as read back
};

// GoogleTest finds this overload by the argument's type and prints the case name in place of the
// raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class WriteXlsText : public ::testing::TestWithParam<TextCase> {};

TEST_P(WriteXlsText, ComesBackAsWritten) {
  const TextCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File("metin.xls");
  // Other texts around it, so that it starts and ends inside the string
  // table.
  WriteXls(path, {{"Metin", {"önce", c.text, "sonra"}, {{"önce", c.text, "sonra"}, {c.text}}}});
  // The text is expected three times: as a bold caption (S:), between other cells of a row (s:),
  // and alone in the last row.
  EXPECT_EQ(Dump(path), "sheet\tMetin\nS:önce\tS:" + c.written + "\tS:sonra\ns:önce\ts:" + c.written +
                            "\ts:sonra\ns:" + c.written + "\n");
}

// Appends whole pieces, so a letter of several bytes is never split. Repeated("Şişli ", 1500) has
// 9,000 characters, or 18,000 bytes as UTF-16, which is more than two records hold.
std::string Repeated(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t k = 0; k < times; ++k) text += piece;
  return text;
}

// A record of the string table carries 8224 bytes; as UTF-16 a character
// takes two.
INSTANTIATE_TEST_SUITE_P(
    Texts, WriteXlsText,
    ::testing::Values(TextCase{"TurkishLetters", kTurkish, kTurkish},
                      TextCase{"LongerThanOneRecord", Repeated("Şişli ", 1500), Repeated("Şişli ", 1500)},
                      TextCase{"OverThreeRecords", Repeated("ığüşöç", 3000), Repeated("ığüşöç", 3000)},
                      TextCase{"BeyondTheBasicPlane", "nota 𝄞 anahtarı", "nota 𝄞 anahtarı"},
                      TextCase{"InvalidUtf8ByteBecomesReplacement",
                               "a\xFF"
                               "b",
                               "a\uFFFDb"},
                      TextCase{"CutAtTheCellLimit", Repeated("ç", 40000), Repeated("ç", 32767)}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST(WriteXls, GivesBackTwentyThousandRows) {
  TempDir dir;
  Sheet sheet{"Parseller", {"Sıra", "Parsel", "Alan", "Not"}, {}};
  for (int i = 0; i < 20000; ++i) {
    // The second column has 20,000 different texts, while the last has only 977 that come round
    // again, so the workbook holds both unique and repeated strings.
    sheet.rows.push_back({i, "Parsel " + std::to_string(i), i * 0.25 + 1e-3, "Şişli " + std::to_string(i % 977)});
  }
  const std::string path = dir.File("buyuk.xls");
  WriteXls(path, {sheet});
  // An allocation-table sector of 512 bytes has 128 entries of four bytes, one for each 512-byte
  // sector of the file. It therefore covers 65,536 bytes, and a larger file needs a second one.
  EXPECT_GT(testing::FileText(path).size(), 128u * 512u) << "a file that needs one allocation-table sector only";
  EXPECT_EQ(Dump(path), SheetDump(sheet));
}

TEST(WriteXls, GoesOnOverAFurtherSheetBeyondTheRowsOfOne) {
  TempDir dir;
  Sheet sheet{"Liste", {"Sıra"}, {}};
  // A sheet of this format has 65,536 rows and the captions take one, which leaves 65,535 for
  // data; the other ten must go to a further sheet.
  constexpr std::size_t kRows = 65535 + 10;
  for (std::size_t i = 0; i < kRows; ++i) sheet.rows.push_back({i});
  const std::string path = dir.File("uzun.xls");
  WriteXls(path, {sheet, {"Liste (2)", {"ayrı"}, {{"sayfa"}}}});
  const Sheet given_second{"Liste (2)", {"ayrı"}, {{"sayfa"}}};
  // The continuation repeats the captions and takes the name "Liste (2)" before the sheet that was
  // given that name, so the given one is renamed to "Liste (2) (2)".
  EXPECT_EQ(Dump(path), SheetDump("Liste", sheet, 0, 65535) + SheetDump("Liste (2)", sheet, 65535, kRows) +
                            SheetDump("Liste (2) (2)", given_second, 0, 1));
}

TEST(WriteXls, WritesTheWidestSheetAndRefusesAWiderOneKeepingTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("genis.xls");
  // Starts with one empty row; the loop then adds a caption and a cell for each of the columns 0
  // to 255.
  Sheet widest{"Geniş", {}, std::vector<std::vector<Cell>>(1)};
  for (int c = 0; c < 256; ++c) {
    widest.captions.push_back("S" + std::to_string(c));
    widest.rows[0].push_back(c);
  }
  WriteXls(path, {widest});
  EXPECT_EQ(Dump(path), SheetDump(widest));

  const std::string before = testing::FileText(path);
  Sheet wider = widest;
  // Only the row grows to 257 cells while the captions stay at 256, so the width check has to look
  // at the rows as well.
  wider.rows[0].push_back(256);
  try {
    WriteXls(path, {wider});
    // Reached only when nothing was thrown; without it a write that succeeds would pass unnoticed.
    ADD_FAILURE() << "a sheet of 257 columns was written";
  } catch (const ReportError& error) {
    EXPECT_STREQ(error.what(), "\"Geniş\" listesi 257 sütun taşıyor; bir Excel sayfası en çok 256 sütun alır");
  }
  // The refused write used the same path, so equal bytes show that it left the earlier workbook as
  // it was.
  EXPECT_EQ(testing::FileText(path), before);
}

TEST(WriteXls, AFolderThatIsNotThereIsAFileError) {
  TempDir dir;
  // TempDir has no subfolder "yok", so the file cannot be created. This has to surface as
  // host::FileError, unlike the ReportError for a sheet that is too wide.
  EXPECT_THROW(WriteXls(dir.File("yok/liste.xls"), {{"Liste", {"Ada"}, {{1}}}}), host::FileError);
}

// GDAL's XLS driver reads through FreeXL, a reader of its own.
TEST(WriteXls, ReadsBackThroughGdal) {
  TempDir dir;
  const std::string path = dir.File("liste.xls");
  WriteXls(path, {{"Parseller", {"Ada", "Alan", "Malik"}, {{101, 532.25, kTurkish}, {102, -7, "Ahmet Öztürk"}}},
                  {"Şişli", {"Nokta", "Y"}, {{"N1", 478123.456}}}});
  // With CSV as the format, the target is a folder that gets one file for each sheet, named after
  // the sheet. FORCE makes GDAL take the first row as field names instead of guessing whether it
  // is a header.
  const testing::CommandResult converted =
      testing::Run("ogr2ogr --config OGR_XLS_HEADERS FORCE -f CSV " + testing::ShellQuote(dir.File("csv")) + " " +
                   testing::ShellQuote(path));
  // Stops here on failure, since the CSV files read below would not exist.
  ASSERT_EQ(converted.exit_code, 0) << converted.output;
  EXPECT_EQ(testing::FileText(dir.File("csv/Parseller.csv")),
            std::string("Ada,Alan,Malik\n101,532.25,") + kTurkish + "\n102,-7,Ahmet Öztürk\n");
  EXPECT_EQ(testing::FileText(dir.File("csv/Şişli.csv")), "Nokta,Y\nN1,478123.456\n");
}

TEST(WriteXls, OpensInLibreOfficeWhenItIsInstalled) {
  if (testing::Run("command -v soffice").exit_code != 0) GTEST_SKIP() << "LibreOffice is not installed";
  TempDir dir;
  const std::string path = dir.File("liste.xls");
  WriteXls(path, {{"Parseller", {"Ada", "Malik"}, {{101, kTurkish}}}});
  // soffice writes the converted file to the current folder and its profile below HOME, so both
  // are pointed at the temporary folder and the user's own profile stays out of the test. In the
  // filter options 44 and 34 are the character codes of the comma and the double quote, and 76
  // selects UTF-8.
  const testing::CommandResult converted = testing::Run(
      "cd " + testing::ShellQuote(dir.Path().string()) + " && HOME=" + testing::ShellQuote(dir.Path().string()) +
      " soffice --headless --convert-to csv:\"Text - txt - csv (StarCalc)\":44,34,76 liste.xls");
  ASSERT_EQ(converted.exit_code, 0) << converted.output;
  EXPECT_EQ(testing::FileText(dir.File("liste.csv")), std::string("Ada,Malik\n101,") + kTurkish + "\n");
}

// given and written are compared position by position, except that an empty list yields one sheet.
struct NameCase {
  std::string name;
  std::vector<std::string> given;
  std::vector<std::string> written;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class PrepareSheetNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PrepareSheetNames, AreValidAndUnique) {
  const NameCase& c = GetParam();
  std::vector<Sheet> sheets;
  // Only the name matters here, so the sheets have neither captions nor rows.
  for (const std::string& name : c.given) sheets.push_back({name, {}, {}});
  std::vector<std::string> written;
  for (const Sheet& sheet : PrepareSheets(sheets)) written.push_back(sheet.name);
  EXPECT_EQ(written, c.written);
}

// The limit of 31 counts characters, not bytes: 12 Turkish letters, 10 digits and "abcdefghi" make
// 31. A number for a duplicate has to fit within it too, so the second 31-character name is cut to
// 27 before the four characters of " (2)" are added.
INSTANTIATE_TEST_SUITE_P(
    Names, PrepareSheetNames,
    ::testing::Values(NameCase{"KeptAsTheyAre", {"Parseller", kTurkish}, {"Parseller", kTurkish}},
                      NameCase{"ForbiddenCharactersReplaced", {"Ada [1]: a*b?c/d\\e"}, {"Ada _1__ a_b_c_d_e"}},
                      NameCase{"ApostrophesAtTheEndsReplaced", {"'Ada'", "Ada'nın"}, {"_Ada_", "Ada'nın"}},
                      NameCase{"CutToThirtyOneCharacters",
                               {"ÇŞĞÜÖİçşğüöı0123456789abcdefghijklmn"},
                               {"ÇŞĞÜÖİçşğüöı0123456789abcdefghi"}},
                      NameCase{"EmptyNamedByPosition", {"Liste", ""}, {"Liste", "Sayfa2"}},
                      NameCase{"DuplicatesNumbered", {"Ada", "Ada", "Ada"}, {"Ada", "Ada (2)", "Ada (3)"}},
                      NameCase{"DuplicatesIgnoreCase", {"Çağ", "ÇAĞ"}, {"Çağ", "ÇAĞ (2)"}},
                      NameCase{"NumberedDuplicateStillFitsThirtyOne",
                               {"abcdefghijklmnopqrstuvwxyz01234", "abcdefghijklmnopqrstuvwxyz01234"},
                               {"abcdefghijklmnopqrstuvwxyz01234", "abcdefghijklmnopqrstuvwxyz0 (2)"}},
                      NameCase{"NoSheetsGiveOneEmptySheet", {}, {"Sayfa1"}}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

struct ExtensionCase {
  std::string name;
  std::string path;
  std::string expected;
};

void PrintTo(const ExtensionCase& c, std::ostream* out) { *out << c.name; }

class XlsExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(XlsExtension, IsAppendedWhenMissing) { EXPECT_EQ(WithXlsExtension(GetParam().path), GetParam().expected); }

// Only an .xls at the very end counts, in upper or lower case. Another extension is kept and
// extended, so liste.xlsx becomes liste.xlsx.xls, and an .xls in a folder name does not count.
INSTANTIATE_TEST_SUITE_P(
    Paths, XlsExtension,
    ::testing::Values(ExtensionCase{"NoExtension", "liste", "liste.xls"},
                      ExtensionCase{"AlreadyXls", "liste.xls", "liste.xls"},
                      ExtensionCase{"UpperCaseXls", "LISTE.XLS", "LISTE.XLS"},
                      ExtensionCase{"MixedCaseXls", "/tmp/kontrol/Liste.Xls", "/tmp/kontrol/Liste.Xls"},
                      ExtensionCase{"OtherExtensionKept", "liste.csv", "liste.csv.xls"},
                      ExtensionCase{"NewerExcelExtensionKept", "liste.xlsx", "liste.xlsx.xls"},
                      ExtensionCase{"ExtensionInAFolderNameOnly", "cikti.xls/liste", "cikti.xls/liste.xls"},
                      ExtensionCase{"TurkishName", "çakışmalar", "çakışmalar.xls"}),
    [](const ::testing::TestParamInfo<ExtensionCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kroki::reports
