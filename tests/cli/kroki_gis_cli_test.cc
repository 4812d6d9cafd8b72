// kroki import and kroki export, run as the user runs them.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "db/database.h"
#include "db/project_lock.h"
#include "test_support.h"

namespace kroki {
namespace {

using testing::RunKroki;
using testing::ShellQuote;
using testing::TempDir;

// Runs the Python script that stands beside the C++ code as an independent judge and returns what
// it prints. Standard error is thrown away, because callers parse the text word by word and a
// stray warning would be read as data. A non-zero exit marks the test as failed but does not stop
// it, so the caller goes on with whatever was printed.
std::string Oracle(const std::string& arguments) {
  const testing::CommandResult result =
      testing::Run(ShellQuote(testing::Python()) + " " + ShellQuote(testing::SourcePath("tests/gis/gis_oracle.py")) +
                   " " + arguments + " 2>/dev/null");
  EXPECT_EQ(result.exit_code, 0) << result.output;
  return result.output;
}

// For steps that a test builds on. It returns a value, and the ASSERT macros work only in
// functions returning void, so a failed command is recorded with its arguments and output while
// the test runs on to the later checks.
std::string Must(const std::string& arguments) {
  const testing::CommandResult result = RunKroki(arguments);
  EXPECT_EQ(result.exit_code, 0) << arguments << "\n" << result.output;
  return result.output;
}

// The key is kept as text because a parcel outside every sheet still has a word in that column,
// "None", and the line keeps its three fields.
struct ExportedParcel {
  double area = 0.0;
  std::string sheet_key;
};

// "name area key" lines of gis_oracle.py gpkg.
std::map<std::string, ExportedParcel> Exported(const std::string& gpkg) {
  // A name that occurs twice keeps its last line, so the size of the map counts distinct names.
  // Reading stops at the first line that does not fit the three fields, and empty output gives an
  // empty map.
  std::map<std::string, ExportedParcel> parcels;
  std::istringstream in(Oracle("gpkg " + ShellQuote(gpkg)));
  std::string name;
  ExportedParcel parcel;
  while (in >> name >> parcel.area >> parcel.sheet_key) parcels[name] = parcel;
  return parcels;
}

// WGS84 parcels of two blocks near Ankara imported into a new project.
struct ImportedProject {
  // Only the import is run here. It writes the drawing and the project with its layer roles, but
  // the parcels reach the database with "read", so a test that divides or exports has to read
  // first.
  explicit ImportedProject(const TempDir& dir)
      : source(dir.File("parsel.geojson")), drawing(dir.File("proje.ncz")), database(dir.File("proje.kdb")) {
    // Longitude 32.85 lies 0.15 degrees from meridian 33, the middle of EPSG:5255. No --crs is
    // passed to the import, so that zone, which the tests below expect, is the program's own
    // choice.
    Oracle("parcels " + ShellQuote(source) + " 32.85 39.92");
    report = Must("import " + ShellQuote(source) + " --out " + ShellQuote(drawing) + " --db " + ShellQuote(database));
  }
  // The drawing and its database as read, divide, sketch and export take them, already quoted for
  // the shell. The export's own target follows after them.
  std::string Files() const { return ShellQuote(drawing) + " --db " + ShellQuote(database); }

  std::string source;
  std::string drawing;
  std::string database;
  std::string report;
};

TEST(KrokiImport, ReadDivideAndSketchRunOnTheImportedDrawingWithoutFurtherSetUp) {
  TempDir dir;
  ImportedProject project(dir);
  EXPECT_NE(project.report.find("Named from attributes: 6"), std::string::npos) << project.report;
  const std::string roles = Must("roles list " + ShellQuote(project.database));
  // The import itself stored this role. The read below depends on it, as no mapping file and no
  // "roles" command comes in between.
  EXPECT_NE(roles.find("parsel\tYaziBoyu=0\tKROKI_LAYER PARSEL_ALAN"), std::string::npos) << roles;

  const std::string read = Must("read " + project.Files());
  EXPECT_NE(read.find("2 blocks, 6 parcels, 0 buildings"), std::string::npos) << read;
  // The comma and the space belong to the search: with "0 faulty objects" alone, a report of 10
  // faulty objects would pass too.
  EXPECT_NE(read.find(", 0 faulty objects"), std::string::npos) << read;
  Must("divide " + project.Files() + " --all");
  std::filesystem::create_directories(dir.File("templates"));
  // The template has to be in place before the sketch run, in the same folder and under the same
  // name that "kroki init" uses.
  Must("template new " + ShellQuote(dir.File("templates/kroki_sablon.ncz")));
  std::filesystem::create_directories(dir.File("k"));
  const std::string sketched = Must("sketch " + project.Files() + " --all --out " + ShellQuote(dir.File("k")));
  // A sketch is named after its block and sheet number, so 101_1 is sheet 1 of block 101. Looking
  // for the first sheet of both blocks shows that --all went past the first block.
  EXPECT_TRUE(std::filesystem::exists(dir.File("k/101_1.ncz"))) << sketched;
  EXPECT_TRUE(std::filesystem::exists(dir.File("k/102_1.ncz"))) << sketched;
}

TEST(KrokiExport, GeoPackageRoundTripKeepsNamesAreasAndSheetKeys) {
  TempDir dir;
  ImportedProject project(dir);
  // The order matters: the read fills the parcels, the division puts them on sheets, and the
  // export below writes both.
  Must("read " + project.Files());
  Must("divide " + project.Files() + " --all");
  const std::string gpkg = dir.File("proje.gpkg");
  const std::string wrote = Must("export " + project.Files() + " " + ShellQuote(gpkg));
  EXPECT_NE(wrote.find("(EPSG:5255): 6 parcels, 2 sheets"), std::string::npos) << wrote;

  const std::map<std::string, ExportedParcel> exported = Exported(gpkg);
  std::map<std::string, double> expected;
  {
    // The expected areas are worked out by the script from the GeoJSON source, not from the
    // drawing, so an error in the import's projection cannot cancel itself out in the export.
    std::istringstream in(Oracle("areas " + ShellQuote(project.source) + " 5255"));
    std::string name;
    double area = 0.0;
    while (in >> name >> area) expected[name] = area;
  }
  // Equal sizes together with every expected name being found below mean that the two sets of
  // names are the same, with nothing extra in the export.
  ASSERT_EQ(exported.size(), expected.size());
  for (const auto& [name, area] : expected) {
    ASSERT_TRUE(exported.count(name)) << name;
    // A hundredth of a square metre is left for two separate computations of the projection. The
    // way back further down needs no new projection, and there the limit is 1e-6.
    EXPECT_NEAR(exported.at(name).area, area, 0.01) << name;
    // A parcel's name starts with its three-digit block number and its sheet key with that number
    // and an underscore: a parcel of block 101 must have a key such as 101_1, whose first four
    // characters are "101_". A block number of another length would not fit this cut.
    EXPECT_EQ(exported.at(name).sheet_key.substr(0, 4), name.substr(0, 3) + "_") << name;
  }

  // And back: the GeoPackage imported again gives the same parcels.
  const std::string again = dir.File("yeniden.ncz");
  // The second import gets a database of its own, so nothing stored by the first project can help
  // it.
  const std::string report =
      Must("import " + ShellQuote(gpkg) + " --out " + ShellQuote(again) + " --db " + ShellQuote(dir.File("y.kdb")));
  EXPECT_NE(report.find("into EPSG:5255"), std::string::npos) << report;
  EXPECT_NE(report.find("already in EPSG:5255"), std::string::npos) << report;
  Must("read " + ShellQuote(again) + " --db " + ShellQuote(dir.File("y.kdb")));
  const std::string gpkg_again = dir.File("yeniden.gpkg");
  // This project is read but not divided, so below only the names and areas are compared, not the
  // sheet keys.
  Must("export " + ShellQuote(again) + " --db " + ShellQuote(dir.File("y.kdb")) + " " + ShellQuote(gpkg_again));
  const std::map<std::string, ExportedParcel> round_trip = Exported(gpkg_again);
  ASSERT_EQ(round_trip.size(), exported.size());
  for (const auto& [name, parcel] : exported) {
    ASSERT_TRUE(round_trip.count(name)) << name;
    EXPECT_NEAR(round_trip.at(name).area, parcel.area, 1e-6) << name;
  }
}

// "Kontrol" re-reads the drawing, which empties the sheet table until the
// next division or sketch run; the export takes the sheets from their
// outlines, so the parcels keep their sheet keys and the sheets their map
// sheets.
TEST(KrokiExport, SheetsComeFromTheOutlinesAfterACheck) {
  TempDir dir;
  const std::string drawing = dir.File("proje.ncz");
  const std::string database = dir.File("proje.kdb");
  const std::string files = ShellQuote(drawing) + " --db " + ShellQuote(database);
  Must("sample --blocks 3 --seed 5 --db " + ShellQuote(database) + " " + ShellQuote(drawing));
  // The zone given once to the read is recorded: the exports need no --crs.
  EXPECT_EQ(RunKroki("read " + files + " --crs EPSG:32636").exit_code, 2);
  Must("read " + files + " --crs EPSG:5254");
  Must("divide " + files + " --all");
  const std::string divided = dir.File("bolunmus.gpkg");
  // No --crs is given here, so the 5254 in the report can only come from the project.
  EXPECT_NE(Must("export " + files + " " + ShellQuote(divided)).find("(EPSG:5254)"), std::string::npos);
  Must("check " + files);
  // This guards the premise of the test. If the sheet table were still filled after the check, the
  // comparison below would hold without the outlines being used at all.
  ASSERT_EQ(Must("sheets " + ShellQuote(database)), "") << "the check no longer empties the sheet table";
  const std::string checked = dir.File("kontrol.gpkg");
  Must("export " + files + " " + ShellQuote(checked));

  const std::map<std::string, ExportedParcel> before = Exported(divided);
  const std::map<std::string, ExportedParcel> after = Exported(checked);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [name, parcel] : before) {
    ASSERT_TRUE(after.count(name)) << name;
    // Without this line two exports that both lost their sheets would agree, "None" against
    // "None", and the next line would pass.
    EXPECT_NE(parcel.sheet_key, "None") << name;
    EXPECT_EQ(after.at(name).sheet_key, parcel.sheet_key) << name;
  }
  const std::string sheets = Oracle("sheets " + ShellQuote(divided));
  // The whole listing is compared as text, so a changed sheet, map sheet or order shows up.
  EXPECT_EQ(Oracle("sheets " + ShellQuote(checked)), sheets);
  EXPECT_NE(sheets.find("_1 "), std::string::npos) << sheets;
  // A line that ends in a lone dash is a sheet for which no map sheets were written. Both listings
  // are equal by now, so looking at one is enough.
  EXPECT_EQ(sheets.find(" -\n"), std::string::npos) << "a sheet without its map sheets\n" << sheets;
}

TEST(KrokiExport, BoundaryPointsGoOutWithTheirNamesAndComeBackOnImport) {
  TempDir dir;
  const std::string drawing = dir.File("proje.ncz");
  const std::string database = dir.File("proje.kdb");
  const std::string files = ShellQuote(drawing) + " --db " + ShellQuote(database);
  // The count of 63 points below belongs to these two numbers. With other blocks or another seed
  // it has to be counted anew.
  Must("sample --blocks 2 --seed 3 --db " + ShellQuote(database) + " " + ShellQuote(drawing));
  Must("read " + files);
  const std::string gpkg = dir.File("proje.gpkg");
  // A sample project records no zone: it is given.
  const std::string wrote = Must("export " + files + " --crs EPSG:5256 " + ShellQuote(gpkg));
  // The leading space keeps a count such as 163 from matching.
  EXPECT_NE(wrote.find(" 63 points"), std::string::npos) << wrote;
  std::istringstream points(Oracle("points " + ShellQuote(gpkg)));
  std::map<std::string, int> names;
  std::string name;
  double easting = 0.0;
  double northing = 0.0;
  while (points >> name >> easting >> northing) {
    // Only the number of distinct names is used. Since the export reports 63 points and 63
    // different names are found, no two points share a name.
    ++names[name];
    // The easting must lie between 490 000 and 510 000 and the northing between 4 490 000 and 4
    // 510 000, so swapped axes fail on both lines.
    EXPECT_NEAR(easting, 500'000.0, 10'000.0) << name;
    EXPECT_NEAR(northing, 4'500'000.0, 10'000.0) << name;
  }
  EXPECT_EQ(names.size(), 63u);

  const std::string again = dir.File("yeniden.ncz");
  // Neither --map nor --db is given: the role of the point layer has to be recognised from the
  // GeoPackage alone.
  const std::string report = Must("import " + ShellQuote(gpkg) + " --out " + ShellQuote(again));
  EXPECT_NE(report.find("nokta = NOKTANO KROKI_LAYER"), std::string::npos) << report;
  const std::string info = Must("info " + ShellQuote(again));
  EXPECT_NE(info.find("nokta  colour 7  type 1: 63"), std::string::npos) << info;
}

// A GeoPackage that does not fit says why, as every other file does, and
// the file that was there stays whole with no temporary beside it.
TEST(KrokiExport, FullDiskSaysNoSpaceLeftOnDeviceAndKeepsTheOldFile) {
  TempDir dir;
  const std::string drawing = dir.File("proje.ncz");
  const std::string database = dir.File("proje.kdb");
  const std::string files = ShellQuote(drawing) + " --db " + ShellQuote(database);
  Must("sample --blocks 1 --seed 3 --db " + ShellQuote(database) + " " + ShellQuote(drawing));
  Must("read " + files);
  const std::string gpkg = dir.File("proje.gpkg");
  const std::string arguments = "export " + files + " --crs EPSG:5256 " + ShellQuote(gpkg);
  // The first export runs without a limit and leaves the file that the failing one must not harm.
  Must(arguments);
  const std::uintmax_t size = std::filesystem::file_size(gpkg);
  // In bash "ulimit -f 16" means 16 blocks of 1024 bytes, 16 384 in all. A smaller GeoPackage
  // would fit under the limit, the second export would succeed and the test would show nothing.
  ASSERT_GT(size, 16u * 1024u);
  // Writes past 16 KiB fail as on a full disk (the signal that would kill
  // the program is ignored).
  const testing::CommandResult full =
      testing::Run("bash -c " + ShellQuote("trap '' XFSZ; ulimit -f 16; exec " + ShellQuote(testing::KrokiBinary()) +
                                           " " + arguments));
  // An ignored signal stays ignored across exec, so the program sees a failed write and can end
  // with its own exit code instead of being killed.
  EXPECT_EQ(full.exit_code, 1) << full.output;
  EXPECT_NE(full.output.find("No space left on device"), std::string::npos) << full.output;
  // This is SQLite's general text for a failed write, and a GeoPackage is an SQLite database. It
  // would not tell the user what is wrong.
  EXPECT_EQ(full.output.find("disk I/O error"), std::string::npos) << full.output;
  EXPECT_EQ(std::filesystem::file_size(gpkg), size);
  std::size_t files_left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    // Any file name that contains the target's name is counted, so a journal or temporary file
    // with an added ending would make it two.
    files_left += entry.path().filename().string().find("proje.gpkg") != std::string::npos;
  }
  EXPECT_EQ(files_left, 1u);
  // An equal size does not prove equal contents, so the old file is also opened and its parcels
  // read.
  EXPECT_FALSE(Exported(gpkg).empty());
}

TEST(KrokiImport, TurkishOwnersOfAnR2018DrawingDeclaringAnsi1252ReachTheDatabaseIntact) {
  // Drawings of R2007 and later are UTF-8; most programs still write
  // ANSI_1252 into $DWGCODEPAGE.
  TempDir dir;
  const std::string source = dir.File("mahalle.dxf");
  // The map is sorted by parcel, and only the owners are handed to the script, so they arrive in
  // the order 101/1 to 101/5. Several letters here, among them İ, Ş and ğ, do not exist in code
  // page 1252, so reading the file by its declared code page could not give these names.
  const std::map<std::string, std::string> owners = {
      {"101/1", "HAZİNE"}, {"101/2", "ÇAĞLAYAN"}, {"101/3", "IŞIK"}, {"101/4", "ÖZGÜR"}, {"101/5", "güneş ağaoğlu"}};
  std::string arguments = "owners " + ShellQuote(source) + " R2018 ANSI_1252";
  for (const auto& [parcel, owner] : owners) arguments += " " + ShellQuote(owner);
  Oracle(arguments);
  const std::string mapping = dir.File("harita.toml");
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // the import opens it.
  std::ofstream(mapping) << R"toml([layers]
PARSEL_SINIR = ["PARSEL_ALAN", "KROKI_LAYER"]
ADA_SINIR = ["ADA_ALAN"]
PNO = ["PARSELNO"]
ADA_NO = ["ADANO"]
MALIK = ["MALIK"]
)toml";
  const std::string drawing = dir.File("proje.ncz");
  const std::string database = dir.File("proje.kdb");
  const std::string files = ShellQuote(drawing) + " --db " + ShellQuote(database);
  // The shared arguments begin with the drawing, so they complete --out and then bring --db with
  // them.
  const std::string report = Must("import " + ShellQuote(source) + " --map " + ShellQuote(mapping) + " --out " + files);
  EXPECT_NE(report.find("mahalle.dxf: texts read as UTF-8 (AC1032: R2007 or later)"), std::string::npos) << report;
  Must("read " + files);

  // The table is read directly, so the stored text is compared and not a command's printout of it.
  db::Database project(database, "");
  std::map<std::string, std::string> read;
  db::Statement rows = project.Prepare("SELECT ADI, MALIK FROM ParselGeo");
  while (rows.Step()) read[rows.Text(0)] = rows.Text(1);
  // Comparing whole maps also catches a missing or an additional parcel, not just a damaged name.
  EXPECT_EQ(read, owners);
}

TEST(KrokiImport, AFailedImportWritesNeitherDrawingNorDatabase) {
  TempDir dir;
  std::ofstream(dir.File("notlar.txt")) << "bu bir harita degil\n";
  const std::string drawing = dir.File("proje.ncz");
  const std::string database = dir.File("proje.kdb");
  const testing::CommandResult result = RunKroki("import " + ShellQuote(dir.File("notlar.txt")) + " --out " +
                                                 ShellQuote(drawing) + " --db " + ShellQuote(database));
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.output.find("notlar.txt: not a vector format GDAL reads"), std::string::npos) << result.output;
  EXPECT_FALSE(std::filesystem::exists(drawing));
  EXPECT_FALSE(std::filesystem::exists(database));
  // Only the text file itself may be left. A temporary or lock file would raise the count.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// An import whose project database cannot take the layer roles: it fails
// before anything is written, and the drawing it would replace keeps
// every object.
struct ImportDatabaseCase {
  const char* name;
  const char* database;  // in the folder; "keep.ncz" is the drawing itself
  bool garbage;          // the database file holds something else
  bool held;             // another process holds the project
};

// GoogleTest calls this to show the parameter. Without it a failing case would be printed as the
// raw bytes of the struct.
void PrintTo(const ImportDatabaseCase& c, std::ostream* out) { *out << c.name; }

class KrokiImportDatabase : public ::testing::TestWithParam<ImportDatabaseCase> {};

TEST_P(KrokiImportDatabase, FailsBeforeAnythingIsWrittenAndKeepsTheOldDrawing) {
  const ImportDatabaseCase& c = GetParam();
  TempDir dir;
  const std::string source = dir.File("parsel.geojson");
  Oracle("parcels " + ShellQuote(source) + " 32.85 39.92");
  const std::string drawing = dir.File("keep.ncz");
  // No --db here: the old drawing stands alone, and the database is set up by the case.
  Must("sample --blocks 1 --seed 5 " + ShellQuote(drawing));
  const std::string database = dir.File(c.database);
  if (c.garbage) std::ofstream(database) << "bu bir veritabani degil\n";
  std::optional<db::ProjectLock> other;
  // The test process holds the lock and the import, being a child process, meets it from outside.
  // The variable lives outside the condition so that the lock lasts until the end of the test.
  if (c.held) other = db::ProjectLock::Exclusive(database, "divided", nullptr, std::chrono::milliseconds(0));
  // Both files are noted only after the garbage and the lock are in place, so the setting up does
  // not count as a change.
  const std::string drawing_before = testing::FileText(drawing);
  const std::string database_before = testing::FileText(database);
  // The short wait lets the held case fail after a fraction of a second.
  const testing::CommandResult result = testing::Run("KROKI_LOCK_WAIT=0.2 " + ShellQuote(testing::KrokiBinary()) +
                                                     " import " + ShellQuote(source) + " --out " +
                                                     ShellQuote(drawing) + " --db " + ShellQuote(database));
  EXPECT_NE(result.exit_code, 0) << result.output;
  EXPECT_EQ(result.output.find("Wrote"), std::string::npos) << result.output;
  // Comparing inside EXPECT_TRUE keeps the binary contents of two drawings out of the failure
  // message.
  EXPECT_TRUE(testing::FileText(drawing) == drawing_before) << "the drawing was replaced";
  EXPECT_TRUE(testing::FileText(database) == database_before) << "the database was changed";
}

// Each case has one obstacle. In the first, --out and --db name the same file, so writing the
// database would destroy the drawing.
INSTANTIATE_TEST_SUITE_P(
    Databases, KrokiImportDatabase,
    ::testing::Values(ImportDatabaseCase{"TheDrawingItself", "keep.ncz", false, false},
                      ImportDatabaseCase{"InAFolderThatDoesNotExist", "yok/proje.kdb", false, false},
                      ImportDatabaseCase{"NotADatabase", "proje.kdb", true, false},
                      ImportDatabaseCase{"HeldByAnotherProcess", "proje.kdb", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KrokiImport, RefusesAZoneOutsideTheNationalGrid) {
  TempDir dir;
  const testing::CommandResult result =
      RunKroki("import x.geojson --out " + ShellQuote(dir.File("p.ncz")) + " --crs EPSG:32636");
  // The source file was never created, yet the complaint is about the zone: the arguments are
  // checked before the source is opened.
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.output.find("is not a zone of the national grid"), std::string::npos) << result.output;
}

TEST(KrokiExport, RefusesAProjectWhoseDrawingWasNotRead) {
  TempDir dir;
  ImportedProject project(dir);
  const std::string gpkg = dir.File("proje.gpkg");
  const testing::CommandResult result = RunKroki("export " + project.Files() + " " + ShellQuote(gpkg));
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.output.find("holds no parcels: read the drawing first"), std::string::npos) << result.output;
  // The refusal comes before the target is created, so no empty GeoPackage is left behind.
  EXPECT_FALSE(std::filesystem::exists(gpkg));
}

}  // namespace
}  // namespace kroki
