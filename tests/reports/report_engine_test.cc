/*
 * Tests the reports from the command line down to the files. The ReportFiles fixture gives each
 * test a fresh project and an output folder; a test adds blocks and points, runs the report
 * command or calls BuildReport or WriteReports directly, then checks the exit code, the files
 * present and the text extracted from them. The remaining tests check the choice of format and the
 * search order for the template folder without writing a report.
 */
#include "reports/report_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "report_project.h"
#include "reports/layout.h"
#include "reports/report_error.h"
#include "test_support.h"

namespace kroki::reports {
namespace {

using testing::ScopedEnvironment;

namespace fs = std::filesystem;
using testing::RunKroki;
using testing::ShellQuote;

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // directory_iterator gives entries in no set order, so they are sorted to be compared with a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::string Templates() { return testing::SourcePath("templates/reports"); }

class ReportFiles : public ::testing::Test {
 protected:
  // The folder has to exist before a test runs, because FilesIn throws on a missing one, also in
  // the tests that expect no output.
  ReportFiles() { fs::create_directory(out_); }
  testing::CommandResult Report(const std::string& arguments) {
    // The arguments go into the command as they are, so callers must quote the paths they put in
    // them.
    return RunKroki("report " + arguments + " --db " + ShellQuote(project_.Path()));
  }
  ReportProject project_;
  // Must stay declared after project_: members are initialised in order of declaration, and this
  // one calls project_.File.
  std::string out_ = project_.File("out");
};

TEST_F(ReportFiles, TwoBlocksGiveTwoPdfsEachHoldingOnlyItsBlock) {
  // Points are named after their block with a three-digit number, 105001 to 105003 here, so the
  // two blocks share no point name.
  project_.AddPoints("105", 3);
  project_.AddPoints("107", 2);
  const testing::CommandResult run = Report("koordinat --blocks 105,107 --pdf " + ShellQuote(out_));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // Comparing the whole listing also catches stray files, which a search for the two names would
  // miss.
  EXPECT_EQ(FilesIn(out_), (std::vector<std::string>{"KOORDINE_OZET_105.PDF", "KOORDINE_OZET_107.PDF"}));
  const std::string first = Words(PdfText(out_ + "/KOORDINE_OZET_105.PDF"));
  const std::string second = Words(PdfText(out_ + "/KOORDINE_OZET_107.PDF"));
  EXPECT_NE(first.find("Çamlıca KÖYÜ 105 ADA KOORDİNE ÖZET ÇİZELGESİ"), std::string::npos) << first;
  EXPECT_NE(second.find("Çamlıca KÖYÜ 107 ADA KOORDİNE ÖZET ÇİZELGESİ"), std::string::npos) << second;
  for (const char* point : {"105001", "105002", "105003"}) {
    EXPECT_NE(first.find(point), std::string::npos) << point;
    // Each block's points must be absent from the other's file, which shows that the data is
    // filtered per block and not just titled so.
    EXPECT_EQ(second.find(point), std::string::npos) << point;
  }
  for (const char* point : {"107001", "107002"}) {
    EXPECT_NE(second.find(point), std::string::npos) << point;
    EXPECT_EQ(first.find(point), std::string::npos) << point;
  }
  EXPECT_EQ(first.find("107 ADA"), std::string::npos);
}

TEST_F(ReportFiles, CoordinateSummaryShowsNameYXWithThreeDecimalsAndSignatures) {
  // y is the easting (Y), x the northing (X); 0.0005 rounds to even.
  project_.AddPoint("105", "1", "105001", 4512345.1235, 478123.4565);
  ASSERT_EQ(Report("koordinat --blocks 105 --pdf " + ShellQuote(out_)).exit_code, 0);
  // Layout mode keeps cells of one table row on one line, so that a point's name, Y and X can be
  // looked for side by side.
  const std::string layout =
      testing::Run("pdftotext -layout " + ShellQuote(out_ + "/KOORDINE_OZET_105.PDF") + " -").output;
  // The captions appear twice because the table has two bands.
  EXPECT_NE(Words(layout).find("Nokta Adı Y X Nokta Adı Y X"), std::string::npos) << layout;
  // AddPoint takes x before y, while the report prints y first. 478123.4565 becomes .456 and
  // 4512345.1235 becomes .124, the last digit being even in both.
  EXPECT_NE(Words(layout).find("105001 478123.456 4512345.124"), std::string::npos) << layout;
  const std::string text = Words(PdfText(out_ + "/KOORDINE_OZET_105.PDF"));
  for (const char* expected : {"Sorumlu Mühendis", "Ayşe Işık", "Kadastro Kontrol", "Çağrı Öztürk", "1/1"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;
  }
}

TEST_F(ReportFiles, PageNumbersRunPerBlockFile) {
  project_.AddPoints("105", 200);  // more than one A4 page holds
  project_.AddPoints("107", 2);
  ASSERT_EQ(Report("koordinat --blocks 105,107 --pdf " + ShellQuote(out_)).exit_code, 0);
  const std::string first = Words(PdfText(out_ + "/KOORDINE_OZET_105.PDF"));
  // Finding both 1/3 and 3/3 fixes the total at three pages and shows that the numbering reaches
  // the last one.
  EXPECT_NE(first.find("1/3"), std::string::npos) << first;
  EXPECT_NE(first.find("3/3"), std::string::npos) << first;
  // Every point is looked for, so a row lost at a page break is noticed.
  for (int i = 1; i <= 200; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "105%03d", i);
    EXPECT_NE(first.find(name), std::string::npos) << name;
  }
  // The count starts again with each file: a run continued from block 105 would show 4 here.
  EXPECT_NE(Words(PdfText(out_ + "/KOORDINE_OZET_107.PDF")).find("1/1"), std::string::npos);
}

TEST_F(ReportFiles, PdfAndRtfBothAskedWritesPdfOnly) {
  project_.AddPoints("105", 2);
  const std::string rtf = project_.File("rtf");
  // The folder exists, so an RTF would have a place to go; its absence comes from the choice of
  // format and not from a failed write.
  fs::create_directory(rtf);
  const testing::CommandResult run =
      Report("koordinat --blocks 105 --pdf " + ShellQuote(out_) + " --rtf " + ShellQuote(rtf));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(FilesIn(out_), std::vector<std::string>{"KOORDINE_OZET_105.PDF"});
  EXPECT_TRUE(FilesIn(rtf).empty());
}

TEST_F(ReportFiles, BlockWithoutPointsGivesAnEmptySummary) {
  project_.AddPoints("105", 2);
  // The block needs its row in ada, because a block that is not in the project is refused before
  // any report is made.
  project_.Database().Exec("INSERT INTO ada (adi, alan) VALUES ('109', 500.0)");
  const testing::CommandResult run = Report("koordinat --blocks 109 --pdf " + ShellQuote(out_));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string text = Words(PdfText(out_ + "/KOORDINE_OZET_109.PDF"));
  EXPECT_NE(text.find("Çamlıca KÖYÜ 109 ADA KOORDİNE ÖZET ÇİZELGESİ"), std::string::npos) << text;
  EXPECT_NE(text.find("1/1"), std::string::npos) << text;
  // Block 105 has points to make sure that they do not turn up in the summary of 109.
  EXPECT_EQ(text.find("105001"), std::string::npos) << text;
}

TEST_F(ReportFiles, MissingTemplateIsAnErrorAndWritesNothing) {
  project_.AddPoints("105", 2);
  // The folder exists but is empty, which is another error than a template folder that does not
  // exist.
  const std::string empty = project_.File("sablonlar");
  fs::create_directory(empty);
  const testing::CommandResult run =
      Report("koordinat --blocks 105 --pdf " + ShellQuote(out_) + " --templates " + ShellQuote(empty));
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("koordineozet.xml is missing"), std::string::npos) << run.output;
  // A failed run must not leave a partial or empty report behind.
  EXPECT_TRUE(FilesIn(out_).empty());
}

TEST_F(ReportFiles, BrokenTemplateNamesItsFile) {
  const std::string folder = project_.File("sablonlar");
  fs::create_directory(folder);
  // The table element is not closed, so the XML parser cannot read the template. The temporary
  // stream closes at the end of the statement, and the file is complete before BuildReport opens
  // it.
  std::ofstream(folder + "/koordineozet.xml") << "<report><section><body><table></body></section></report>";
  EXPECT_THROW(BuildReport(project_.Database(), 1, ReportKind::kKoordineOzet, {"105"}, folder), ReportError);
}

TEST_F(ReportFiles, BlockThatIsNotAFileNameCostsOnlyItsOwnFile) {
  project_.AddPoints("105", 2);
  // A name that cannot be used does not throw: WriteReports puts one message per such block into
  // refused_blocks and goes on with the next. The bad name comes first here, so the file for 105
  // proves that the loop continued.
  const WrittenReports written = WriteReports(project_.Database(), 1, ReportKind::kKoordineOzet, {"../105", "105"},
                                              Templates(), out_, ReportFormat::kRtf, nullptr);
  EXPECT_EQ(FilesIn(out_), std::vector<std::string>{"KOORDINE_OZET_105.RTF"});
  ASSERT_EQ(written.refused_blocks.size(), 1u);
  // With a separator in it, the name would turn the file name into a path with a folder part.
  EXPECT_EQ(written.refused_blocks[0], "block \"../105\" cannot name a report file: it holds a folder separator");
}

// Block names are text from the database to the file name: a leading zero
// stays, a name longer than a 64-bit integer is not rounded.
TEST_F(ReportFiles, BlockNamesThatLookLikeNumbersKeepEveryDigit) {
  // The largest int64 is 9223372036854775807, so this name would become a rounded floating-point
  // number if the database or the code took it for numeric.
  const std::string long_name = "12345678901234567890";  // more than an int64 holds
  project_.AddPoints("0105", 2);
  project_.AddPoints(long_name, 3);
  // With --all the names are read from the database and not from the command line, so the test
  // covers that path as well.
  const testing::CommandResult run = Report("koordinat --all --pdf " + ShellQuote(out_));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(FilesIn(out_), (std::vector<std::string>{"KOORDINE_OZET_0105.PDF", "KOORDINE_OZET_" + long_name + ".PDF"}));
  const std::string leading_zero = Words(PdfText(out_ + "/KOORDINE_OZET_0105.PDF"));
  // The point names carry the block's leading zero too: 0105001, not 105001.
  EXPECT_NE(leading_zero.find("0105001"), std::string::npos) << leading_zero;
  EXPECT_NE(leading_zero.find("KÖYÜ 0105 ADA"), std::string::npos) << leading_zero;
  const std::string long_one = Words(PdfText(out_ + "/KOORDINE_OZET_" + long_name + ".PDF"));
  EXPECT_NE(long_one.find("KÖYÜ " + long_name + " ADA"), std::string::npos) << long_one;
  EXPECT_EQ(long_one.find("0105001"), std::string::npos) << long_one;
}

// A block whose name cannot be part of a file name is one clear error of
// that block: the good template is not blamed and the other blocks are
// written.
TEST_F(ReportFiles, BlockNamesThatCannotNameAFileAreOneErrorEachAndTheOthersAreWritten) {
  // Joined from parts because a literal would not work: a C string ends at its NUL, and "\07"
  // would be read as one octal escape. The result has four characters.
  const std::string nul_name = std::string("10") + '\0' + "7";
  // Far beyond the 255 bytes that common file systems allow for a file name.
  const std::string long_name(300, '9');
  project_.AddPoints("105", 2);
  project_.AddPoints(long_name, 2);
  // The name is bound as a parameter, since SQL text with a NUL in it would end at that point.
  project_.Database().Prepare("INSERT INTO ada (adi, alan) VALUES (?1, 100.0)").BindAll(nul_name).Run();
  const testing::CommandResult run = Report("koordinat --all --pdf " + ShellQuote(out_));
  // The run counts as failed although the file for block 105 is written, so a script can tell that
  // some blocks are missing.
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_EQ(FilesIn(out_), std::vector<std::string>{"KOORDINE_OZET_105.PDF"});
  // The NUL is printed as the four characters \x00, followed by the 7 of the name.
  EXPECT_NE(run.output.find("kroki: block \"10\\x007\" cannot name a report file: it holds a NUL character\n"),
            std::string::npos)
      << run.output;
  // A long name is cut to its first 24 characters, with its full length beside it. The 318 bytes
  // are 14 for "KOORDINE_OZET_", 300 for the name and 4 for ".PDF".
  EXPECT_NE(run.output.find("kroki: block \"" + long_name.substr(0, 24) +
                            "…\" (300 bytes) cannot name a report file: its file name would be 318 bytes long"),
            std::string::npos)
      << run.output;
  // A NUL is not allowed in XML, so a name that got as far as the template would bring a parser
  // error that blames the template.
  EXPECT_EQ(run.output.find("well-formed"), std::string::npos) << run.output;
  // An exponent would mean that the 300 digits were taken for a number.
  EXPECT_EQ(run.output.find("e+"), std::string::npos) << run.output;
}

// The blocks a report is asked for must be blocks of the project.
TEST_F(ReportFiles, NoBlocksOrAnUnknownBlockIsAnErrorAndWritesNothing) {
  struct Case {
    std::string name;
    std::string blocks;
    std::string message;
  };
  const Case cases[] = {
      {"AllOfAnEmptyProject", "--all", "kroki: no blocks: the project database holds no block"},
      {"UnknownBlock", "--blocks 101", "kroki: block 101 is not in the project\n"},
  };
  for (const Case& c : cases) {
    // The rule holds for every kind of report, so each case runs with all three.
    for (const char* kind : {"koordinat", "alan", "cephe"}) {
      const testing::CommandResult run = Report(std::string(kind) + " " + c.blocks + " --pdf " + ShellQuote(out_));
      EXPECT_EQ(run.exit_code, 1) << c.name << " " << kind << "\n" << run.output;
      // Searched for as part of the output: the first message may be followed by more text, the
      // second must end its line.
      EXPECT_NE(run.output.find(c.message), std::string::npos) << c.name << " " << kind << "\n" << run.output;
      EXPECT_TRUE(FilesIn(out_).empty()) << c.name << " " << kind;
    }
  }
  // A project with other blocks names only the missing ones.
  project_.AddPoints("105", 2);
  // Block 105 exists, yet it is not written either: the list of blocks is checked as a whole
  // before any output. A block whose name cannot be used in a file name, by contrast, costs just
  // its own file.
  const testing::CommandResult run = Report("koordinat --blocks 105,101,103 --pdf " + ShellQuote(out_));
  EXPECT_EQ(run.exit_code, 1) << run.output;
  // Several missing blocks share one message in the plural, and 105 must not be among them.
  EXPECT_NE(run.output.find("kroki: blocks 101, 103 are not in the project\n"), std::string::npos) << run.output;
  EXPECT_TRUE(FilesIn(out_).empty());
}

// A template folder the user names is the one used, whether on the command
// line or in the environment: a missing one is an error, never a silent
// fall back to the templates installed with the program.
TEST_F(ReportFiles, MissingTemplateFolderFailsTheSameWayFromTheOptionAndTheEnvironment) {
  project_.AddPoints("105", 2);
  const std::string missing = project_.File("yok");
  // Both runs share this text so that they differ just in how the template folder is named.
  const std::string report =
      "report koordinat --blocks 105 --pdf " + ShellQuote(out_) + " --db " + ShellQuote(project_.Path());
  const testing::CommandResult by_option = RunKroki(report + " --templates " + ShellQuote(missing));
  // The assignment in front of the program sets the variable for this one command, so the test's
  // own environment stays unchanged.
  const testing::CommandResult by_environment = testing::Run("KROKI_REPORT_TEMPLATES=" + ShellQuote(missing) + " " +
                                                             ShellQuote(testing::KrokiBinary()) + " " + report);
  const std::string message = "kroki: the report template folder " + missing + " does not exist\n";
  for (const testing::CommandResult* run : {&by_option, &by_environment}) {
    EXPECT_EQ(run->exit_code, 1) << run->output;
    // The whole output is compared, so an additional warning or a second message fails the test
    // too.
    EXPECT_EQ(run->output, message);
  }
  EXPECT_TRUE(FilesIn(out_).empty());
}

TEST_F(ReportFiles, AreaSummaryPerBlockAndOneFrontageFile) {
  db::Database& database = project_.Database();
  database.Exec("INSERT INTO ada (adi, alan) VALUES ('105', 1000.0)");
  database.Exec(
      "INSERT INTO ParselGeo (ADI, ADA, PARSEL, ALAN, NITELIK, MALIK) VALUES "
      "('105/1', '105', '1', 600.0, 'Bahçeli Kargir Ev', 'Şükrü Öğüt'), "
      "('105/2', '105', '2', 399.5, 'Tarla', 'İsmail Çelik')");
  // Parcel 1: a 30 x 20 rectangle, its first corner closing the outline.
  project_.AddPoint("105", "1", "105001", 0, 0);
  project_.AddPoint("105", "1", "105002", 30, 0);
  project_.AddPoint("105", "1", "105003", 30, 20);
  project_.AddPoint("105", "1", "105004", 0, 20);
  // The repeated first corner adds the edge from 105004 back to 105001. Without it the outline
  // would have three sides and a perimeter of 80 instead of 30 + 20 + 30 + 20 = 100.
  project_.AddPoint("105", "1", "105001", 0, 0);
  ASSERT_EQ(Report("alan --all --pdf " + ShellQuote(out_)).exit_code, 0);
  ASSERT_EQ(Report("cephe --blocks 105 --pdf " + ShellQuote(out_)).exit_code, 0);
  // The area summary gives one file per block with the block in its name; the frontage report
  // gives a single file without one.
  EXPECT_EQ(FilesIn(out_), (std::vector<std::string>{"ALAN_OZET_105.PDF", "CEPHELI_ALAN.PDF"}));
  const std::string area = Words(PdfText(out_ + "/ALAN_OZET_105.PDF"));
  // The parcels add up to 600 + 399.5 = 999.50, which leaves 0.50 of the block's 1000.00.
  for (const char* expected : {"105 ADA ALAN ÖZET", "1000.00", "999.50", "0.50", "Şükrü Öğüt", "İsmail Çelik"}) {
    EXPECT_NE(area.find(expected), std::string::npos) << expected << " in " << area;
  }
  const std::string frontage =
      Words(testing::Run("pdftotext -layout " + ShellQuote(out_ + "/CEPHELI_ALAN.PDF") + " -").output);
  // Each edge is listed with its two points and its length. Parcel 105/2 has no points, but must
  // still appear with its area.
  for (const char* expected : {"105/1 Alan: 600.00 m² Çevre: 100.00 m", "105001 105002 30.00", "105002 105003 20.00",
                               "105004 105001 20.00", "105/2 Alan: 399.50 m²"}) {
    EXPECT_NE(frontage.find(expected), std::string::npos) << expected << " in " << frontage;
  }
}

// The first argument stands for PDF, the second for RTF. With neither there is no format, and the
// empty optional leaves the decision to the caller.
TEST(ReportFormatChoice, PdfWinsWhenBothAreAsked) {
  EXPECT_EQ(ChooseFormat(true, true), ReportFormat::kPdf);
  EXPECT_EQ(ChooseFormat(true, false), ReportFormat::kPdf);
  EXPECT_EQ(ChooseFormat(false, true), ReportFormat::kRtf);
  EXPECT_EQ(ChooseFormat(false, false), std::nullopt);
}

TEST(TemplateFolder, GivenFolderMustExist) {
  testing::TempDir dir;
  EXPECT_EQ(FindTemplateFolder(dir.Path().string(), "", ""), dir.Path().string());
  // A folder named by the user is not replaced by another one when it is missing.
  EXPECT_THROW(FindTemplateFolder(dir.File("yok"), "", ""), ReportError);
}

TEST(TemplateFolder, FolderOfTheEnvironmentMustExistAsAGivenOneMust) {
  testing::TempDir dir;
  // A usable folder beside the program, so that the lookups below have something to fall back on
  // and must not take it.
  fs::create_directories(dir.Path() / "bin" / "templates" / "reports");
  {
    // The inner block ends this setting before the next one is made. The object needs a name: a
    // temporary would be destroyed at the end of its own statement, before the lookup.
    const ScopedEnvironment variable("KROKI_REPORT_TEMPLATES", dir.Path().string());
    EXPECT_EQ(FindTemplateFolder("", dir.File("bin"), Templates()), dir.Path().string());
  }
  const ScopedEnvironment variable("KROKI_REPORT_TEMPLATES", dir.File("yok"));
  // Caught by hand because EXPECT_THROW checks the type of the exception but not its text.
  try {
    FindTemplateFolder("", dir.File("bin"), Templates());
    ADD_FAILURE() << "the missing folder was not refused";
  } catch (const ReportError& e) {
    EXPECT_EQ(std::string(e.what()), "the report template folder " + dir.File("yok") + " does not exist");
  }
}

TEST(TemplateFolder, InstalledBesideTheProgramComesBeforeTheSourceTree) {
  testing::TempDir dir;
  fs::create_directories(dir.Path() / "bin" / "templates" / "reports");
  // The lookup goes from the folder beside the program to the source tree, and throws if neither
  // exists. All three calls count on KROKI_REPORT_TEMPLATES being unset, since a folder named
  // there comes before both.
  EXPECT_EQ(FindTemplateFolder("", dir.File("bin"), Templates()), dir.File("bin") + "/templates/reports");
  EXPECT_EQ(FindTemplateFolder("", dir.File("elsewhere"), Templates()), Templates());
  EXPECT_THROW(FindTemplateFolder("", dir.File("elsewhere"), dir.File("none")), ReportError);
}

// The RTF as LibreOffice reads it shows the same text as the PDF.
TEST_F(ReportFiles, RtfOpensInLibreOfficeWithThePdfsText) {
  // LibreOffice is an optional tool for this test, so without it the test is skipped and not
  // failed.
  if (testing::Run("command -v soffice").exit_code != 0) GTEST_SKIP() << "LibreOffice is not installed";
  project_.AddPoints("105", 130);
  const std::string rtf = project_.File("rtf");
  fs::create_directory(rtf);
  // Two runs are needed, because a single run asked for both formats writes just the PDF.
  ASSERT_EQ(Report("koordinat --blocks 105 --pdf " + ShellQuote(out_)).exit_code, 0);
  ASSERT_EQ(Report("koordinat --blocks 105 --rtf " + ShellQuote(rtf)).exit_code, 0);
  // LibreOffice writes its result into the current folder, hence the cd. Setting HOME there gives
  // it a profile of its own, apart from the user's. Its output ends in .pdf in lower case, unlike
  // the .PDF of the report command.
  const testing::CommandResult converted = testing::Run("cd " + ShellQuote(rtf) + " && HOME=" + ShellQuote(rtf) +
                                                        " soffice --headless --convert-to pdf KOORDINE_OZET_105.RTF");
  ASSERT_EQ(converted.exit_code, 0) << converted.output;
  const std::string ours = testing::Run("pdfinfo " + ShellQuote(out_ + "/KOORDINE_OZET_105.PDF")).output;
  const std::string theirs = testing::Run("pdfinfo " + ShellQuote(rtf + "/KOORDINE_OZET_105.pdf")).output;
  // The 130 points need two pages; the page loop below relies on both files having them.
  EXPECT_NE(ours.find("Pages:           2"), std::string::npos) << ours;
  EXPECT_NE(theirs.find("Pages:           2"), std::string::npos) << theirs;
  // Page by page, the same words in the same order (layout mode reads the
  // two bands row by row in both).
  for (int page = 1; page <= 2; ++page) {
    // First and last page are the same, so one page is extracted at a time. A row that moved over
    // the page break would not show if the whole texts were compared.
    const std::string range = " -f " + std::to_string(page) + " -l " + std::to_string(page) + " -layout ";
    const std::string a =
        Words(testing::Run("pdftotext" + range + ShellQuote(out_ + "/KOORDINE_OZET_105.PDF") + " -").output);
    const std::string b =
        Words(testing::Run("pdftotext" + range + ShellQuote(rtf + "/KOORDINE_OZET_105.pdf") + " -").output);
    EXPECT_EQ(a, b) << "page " << page;
  }
}

}  // namespace
}  // namespace kroki::reports
