/*
 * Puts databases into older layouts, runs Upgrade on them and checks the resulting columns, rows,
 * views and recorded version. The fixture builds the oldest layout by hand and records no version,
 * so it counts as version 0. The tests for versions 1 to 3 instead create a current database, put
 * one table or view back into its former shape and then set the old version number, which must
 * happen before Upgrade is called. Other tests compare snapshots to show that a repeated or
 * refused upgrade changes nothing.
 */
#include "db/upgrade.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/names.h"
#include "db/schema.h"
#include "test_support.h"

namespace kroki::db {
namespace {

// The layout of a project database from before every upgrade step: FIRMA
// without the step columns, the point, layer and parcel tables without
// theirs, and none of the tables the upgrade creates or the views read.
constexpr const char* kOldLayout = R"sql(
CREATE TABLE FIRMA (
  ID INTEGER PRIMARY KEY AUTOINCREMENT, PROJE_ADI TEXT, ILCE TEXT, MAHALLE TEXT, Kroki_Sablon TEXT,
  Kayit_yeri TEXT, KUZEYHARF TEXT, Komsuluk INTEGER, Doluluk INTEGER, Oranti INTEGER, Koor_digit INTEGER,
  Tampon INTEGER, EBOran REAL, Cephe INTEGER DEFAULT 0, TARIH TEXT);
CREATE TABLE LAYERINFO (
  ID INTEGER PRIMARY KEY AUTOINCREMENT, FIRMAID INTEGER, LAYER_NAME TEXT, KROKI_LAYER INTEGER DEFAULT 0,
  YaziBoyu REAL DEFAULT 0);
CREATE TABLE ada (Kimlik INTEGER PRIMARY KEY AUTOINCREMENT, adi TEXT, alan REAL, uzunluk REAL);
CREATE TABLE ParselGeo (Kimlik INTEGER PRIMARY KEY AUTOINCREMENT, ADI TEXT, ADA TEXT, PARSEL TEXT, ALAN REAL);
CREATE TABLE PARSEL_NOKTA (ID INTEGER PRIMARY KEY AUTOINCREMENT, ADA INTEGER, PARSEL INTEGER, NoktaNo INTEGER,
  x REAL, y REAL);
)sql";

// Every column the upgrade steps add.
struct StepColumn {
  const char* table;
  const char* column;
  // Compared as exact text with the type SQLite reports for the column. The test over
  // kYesNoColumns does not read it.
  const char* type;
};

// None of these columns is in kOldLayout, so finding one after Upgrade proves that a step added
// it. A column added by a new step belongs here too.
constexpr StepColumn kStepColumns[] = {
    {"FIRMA", "SABLONSOLALT_X", "REAL"},
    {"FIRMA", "SABLONSOLALT_Y", "REAL"},
    {"FIRMA", "SABLONSAGUST_X", "REAL"},
    {"FIRMA", "SABLONSAGUST_Y", "REAL"},
    {"FIRMA", "MERKEZ_X", "REAL"},
    {"FIRMA", "MERKEZ_Y", "REAL"},
    {"FIRMA", "TARIH_KONTROL", "TEXT"},
    {"FIRMA", "TARIH_IMZA", "TEXT"},
    {"FIRMA", "AdaRoleve", "INTEGER"},
    {"FIRMA", "KoorOlcekKoru", "INTEGER"},
    {"FIRMA", "KoorYaziBoy", "REAL"},
    {"FIRMA", "KrokiDondur", "INTEGER"},
    {"FIRMA", "DikDondur", "INTEGER"},
    {"FIRMA", "IL", "TEXT"},
    {"FIRMA", "Yikiknot", "TEXT"},
    {"FIRMA", "Tescilsiznot", "TEXT"},
    {"FIRMA", "Tecavuznot", "TEXT"},
    {"FIRMA", "Sinirnot", "TEXT"},
    {"FIRMA", "MinCepheYboy", "REAL"},
    {"FIRMA", "MaxCepheYboy", "REAL"},
    {"FIRMA", "NotLen", "REAL"},
    {"FIRMA", "NOTOLCU", "TEXT"},
    {"FIRMA", "NOTSINIR", "TEXT"},
    {"FIRMA", "SINIRTARIH", "TEXT"},
    {"FIRMA", "TECAVUZAYRI", "INTEGER"},
    {"FIRMA", "KOMSUESKIPARSEL", "INTEGER"},
    {"FIRMA", "LEJANTTUM", "INTEGER"},
    {"FIRMA", "KomsuAd", "INTEGER"},
    {"FIRMA", "MalikBol", "INTEGER"},
    {"PARSEL_NOKTA", "NoktaAdi", "TEXT"},
    {"PARSEL_NOKTA", "Tip", "INTEGER"},
    {"PARSEL_NOKTA", "TABAKA", "TEXT"},
    {"PARSEL_NOKTA", "CEPHE", "REAL"},
    {"LAYERINFO", "PARSELLISTE", "INTEGER"},
    {"LAYERINFO", "FONT", "INTEGER"},
    {"LAYERINFO", "RoleveKoor", "INTEGER"},
    {"LAYERINFO", "KadastroLayer", "INTEGER"},
    {"LAYERINFO", "IrtLyr", "INTEGER"},
    {"ParselGeo", "TABAKA", "TEXT"},
};

// The yes/no columns read false in rows that were there before.
constexpr StepColumn kYesNoColumns[] = {
    {"FIRMA", "AdaRoleve", ""}, {"FIRMA", "KrokiDondur", ""},     {"FIRMA", "DikDondur", ""},
    {"FIRMA", "MalikBol", ""},  {"LAYERINFO", "PARSELLISTE", ""}, {"LAYERINFO", "IrtLyr", ""},
};

// The four notes are compared for full equality with what Upgrade writes, so a change of wording
// there has to be repeated here, down to the final full stop.
constexpr const char* kSinirnot = "harflendirilerek ölçü krokisinde gösterilmiştir.";
constexpr const char* kTecavuznot = "taşkın kullanımı vardır.";
constexpr const char* kTescilsiznot =
    "ile gösterilen tescilsiz yapıların tapuda cins değişikliği yapılmadığından sınırlandırma krokisi ve "
    "paftasında gösterilmemiştir.";
constexpr const char* kYikiknot = "harfi ile gösterilen yapı zeminde mevcut değildir.";

// The schema and every row of every table, as text, for comparing two
// states of a database.
std::string Snapshot(Database& database) {
  std::ostringstream out;
  // Comparing the stored SQL text catches a table or view that was rebuilt differently under the
  // same name, even when it holds no rows. The fixed order makes two snapshots comparable.
  Statement schema = database.Prepare("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
  while (schema.Step()) {
    out << schema.Text(0) << '|' << schema.Text(1) << '|' << schema.Text(2) << '|' << schema.Text(3) << '\n';
  }
  for (const std::string& table : database.TableNames()) {
    // SQLite promises no row order without ORDER BY, so two snapshots of the same data could
    // otherwise differ. Sorting by rowid also exposes rows that were renumbered into another
    // order.
    Statement rows = database.Prepare("SELECT * FROM " + QuoteIdentifier(table) + " ORDER BY rowid");
    while (rows.Step()) {
      out << table;
      for (int i = 0; i < rows.ColumnCount(); ++i) out << '|' << rows.ColumnName(i) << '=' << rows.Text(i);
      out << '\n';
    }
  }
  return out.str();
}

// Each comparison adds 0 or 1. Both names are folded to lower case because SQLite treats column
// names that differ only in ASCII case as the same column.
int CountColumns(Database& database, const std::string& table, const std::string& column) {
  int count = 0;
  for (const std::string& name : database.ColumnNames(table)) count += AsciiLower(name) == AsciiLower(column);
  return count;
}

std::string DeclaredType(Database& database, const std::string& table, const std::string& column) {
  Statement info = database.Prepare("PRAGMA table_info(" + QuoteIdentifier(table) + ")");
  while (info.Step()) {
    // In a table_info row, field 1 is the column's name and field 2 its declared type. A missing
    // column falls through to the empty string, which equals none of the types in kStepColumns.
    if (AsciiLower(info.Text(1)) == AsciiLower(column)) return info.Text(2);
  }
  return "";
}

// The database starts with empty tables and without a version record. A test puts in whatever old
// data it needs before it calls Upgrade, since rows added later would not show how existing ones
// are treated.
class UpgradeTest : public ::testing::Test {
 protected:
  UpgradeTest() : path_(dir_.File("eski.kdb")) {
    database_ = std::make_unique<Database>(path_, "", OpenMode::kCreate);
    database_->Exec(kOldLayout);
  }
  // FIRMA is empty and numbers its rows itself, so "Profil 1" gets ID 1, "Profil 2" ID 2 and so
  // on. Komsuluk and Oranti stay NULL, which the view test relies on. One LAYERINFO row is added
  // whatever the count, so that the added LAYERINFO flags have an old row to be read from.
  void AddProfiles(int count) {
    Statement insert = database_->Prepare("INSERT INTO FIRMA (PROJE_ADI, Doluluk) VALUES (?1, 100)");
    for (int i = 1; i <= count; ++i) insert.BindAll("Profil " + std::to_string(i)).Run();
    database_->Exec("INSERT INTO LAYERINFO (FIRMAID, LAYER_NAME) VALUES (1, 'PARSEL')");
  }

  kroki::testing::TempDir dir_;
  std::string path_;
  std::unique_ptr<Database> database_;
};

TEST_F(UpgradeTest, AddsEveryStepColumnOnceWithItsKind) {
  Upgrade(*database_);
  for (const StepColumn& step : kStepColumns) {
    SCOPED_TRACE(std::string(step.table) + "." + step.column);
    EXPECT_EQ(CountColumns(*database_, step.table, step.column), 1);
    EXPECT_EQ(DeclaredType(*database_, step.table, step.column), step.type);
  }
}

TEST_F(UpgradeTest, WritesTheDefaultNotesIntoEveryExistingProfile) {
  AddProfiles(3);
  Upgrade(*database_);
  Statement select = database_->Prepare("SELECT Sinirnot, Tecavuznot, Tescilsiznot, Yikiknot FROM FIRMA");
  int rows = 0;
  while (select.Step()) {
    ++rows;
    EXPECT_EQ(select.Text("Sinirnot"), kSinirnot);
    EXPECT_EQ(select.Text("Tecavuznot"), kTecavuznot);
    EXPECT_EQ(select.Text("Tescilsiznot"), kTescilsiznot);
    EXPECT_EQ(select.Text("Yikiknot"), kYikiknot);
  }
  // Without this count the test would pass on an empty result, as the checks in the loop would
  // never run.
  EXPECT_EQ(rows, 3);
}

TEST_F(UpgradeTest, EmptyFirmaGetsTheNoteColumnsOnly) {
  Upgrade(*database_);
  for (const char* column : {"Yikiknot", "Tescilsiznot", "Tecavuznot", "Sinirnot"}) {
    EXPECT_TRUE(database_->HasColumn(table::kFirma, column)) << column;
  }
  // The notes have to be filled in by changing existing profiles; an upgrade that inserted a row
  // to hold them would leave 1 here.
  EXPECT_EQ(database_->QueryValue("SELECT count(*) FROM FIRMA"), Value{std::int64_t{0}});
}

TEST_F(UpgradeTest, LeavesNotesAloneWhenTheColumnsWereThere) {
  database_->Exec(
      "ALTER TABLE FIRMA ADD COLUMN Yikiknot TEXT; ALTER TABLE FIRMA ADD COLUMN Tescilsiznot TEXT;"
      "ALTER TABLE FIRMA ADD COLUMN Tecavuznot TEXT; ALTER TABLE FIRMA ADD COLUMN Sinirnot TEXT;");
  // The NULL in Sinirnot is deliberate: the default notes belong to newly added columns only, so
  // an empty note in a column that was already there must stay empty.
  database_->Exec("INSERT INTO FIRMA (Yikiknot, Sinirnot) VALUES ('kendi notum', NULL)");
  Upgrade(*database_);
  Statement select = database_->Prepare("SELECT Yikiknot, Sinirnot FROM FIRMA");
  ASSERT_TRUE(select.Step());
  EXPECT_EQ(select.Text("Yikiknot"), "kendi notum");
  EXPECT_TRUE(select.IsNull("Sinirnot"));
}

TEST_F(UpgradeTest, AddedYesNoColumnsReadFalseInExistingRows) {
  AddProfiles(1);
  Upgrade(*database_);
  for (const StepColumn& flag : kYesNoColumns) {
    // The expected value is the integer 0, not NULL. SQLite gives existing rows NULL for an added
    // column unless the column is declared with a default, so these columns need one or an update
    // afterwards.
    const Value value = database_->QueryValue(std::string("SELECT ") + flag.column + " FROM " + flag.table);
    EXPECT_EQ(value, Value{std::int64_t{0}}) << flag.table << "." << flag.column;
  }
}

TEST_F(UpgradeTest, SecondRunChangesNothing) {
  AddProfiles(2);
  Upgrade(*database_);
  const std::string schema_and_data = Snapshot(*database_);
  // The bytes are compared as well because a write that leaves the same rows can still alter the
  // file, whose header holds a change counter. Inside kroki, testing:: means kroki::testing, which
  // is why the fixture has to write ::testing::Test for the gtest class.
  const std::string bytes = testing::FileText(path_);
  Upgrade(*database_);
  EXPECT_EQ(Snapshot(*database_), schema_and_data);
  EXPECT_EQ(testing::FileText(path_), bytes);
}

TEST(UpgradeCurrentTest, NewDatabaseGetsNoChange) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("yeni.kdb");
  // A new database must already have everything the upgrade steps would add and the current
  // version on record. If a step is added to Upgrade but not to the creation code, this test
  // fails.
  CreateProjectDatabase(path, "");
  Database database(path, "");
  const std::string schema_and_data = Snapshot(database);
  const std::string bytes = testing::FileText(path);
  Upgrade(database);
  EXPECT_EQ(Snapshot(database), schema_and_data);
  EXPECT_EQ(testing::FileText(path), bytes);
}

TEST_F(UpgradeTest, ColumnTestIgnoresCase) {
  // Two step columns exist beforehand in lower case. A case-sensitive check would miss them and
  // try to add them again, and SQLite refuses a column name that differs only in case, so Upgrade
  // would throw.
  database_->Exec(
      "ALTER TABLE FIRMA ADD COLUMN sablonsolalt_x REAL; ALTER TABLE PARSEL_NOKTA ADD COLUMN noktaadi TEXT;");
  Upgrade(*database_);
  EXPECT_EQ(CountColumns(*database_, table::kFirma, "SABLONSOLALT_X"), 1);
  EXPECT_EQ(CountColumns(*database_, table::kParselNokta, "NoktaAdi"), 1);
}

TEST_F(UpgradeTest, HalfUpgradedStepGetsNoDuplicate) {
  // The step's test column is missing but one of its other columns is there.
  database_->Exec("ALTER TABLE FIRMA ADD COLUMN KrokiDondur INTEGER DEFAULT 0");
  Upgrade(*database_);
  // Finding the test column missing does not mean that the step's other columns are missing too.
  // Each needs its own check, or adding KrokiDondur again would end the upgrade with a duplicate
  // column error.
  EXPECT_EQ(CountColumns(*database_, table::kFirma, "KrokiDondur"), 1);
  EXPECT_EQ(CountColumns(*database_, table::kFirma, "SABLONSOLALT_X"), 1);
}

TEST_F(UpgradeTest, CreatesTheMissingTablesComparingNamesWithoutCase) {
  database_->Exec("CREATE TABLE akontrollist (ID INTEGER PRIMARY KEY, HATATIP TEXT)");
  Upgrade(*database_);
  for (const char* created : {"TblIrt", "tblListeKomsuAd", "AKontrolList", "NKontrolList", "ParselCakisan"}) {
    EXPECT_TRUE(database_->HasTable(created)) << created;
  }
  int list_tables = 0;
  // Counts the names without regard to case, so the old akontrollist has to be the only one.
  // HasTable above could not tell one such table from two.
  for (const std::string& name : database_->TableNames()) list_tables += AsciiLower(name) == "akontrollist";
  EXPECT_EQ(list_tables, 1);
  // The neighbour-name list as created may list a name twice.
  database_->Exec("INSERT INTO tblListeKomsuAd (KOMSU_ADI, KOMSU_RAPOR_ADI) VALUES ('Yol', 'YOL')");
  database_->Exec("INSERT INTO tblListeKomsuAd (KOMSU_ADI) VALUES ('Yol')");
  EXPECT_EQ(database_->QueryValue("SELECT COUNT(*) FROM tblListeKomsuAd"), Value{std::int64_t{2}});
}

TEST_F(UpgradeTest, ViewsWorkAfterwards) {
  AddProfiles(1);
  Upgrade(*database_);
  // SQLite accepts a view over a table that does not exist and complains only when the view is
  // used. Running a SELECT on each is therefore what shows that the tables they read were created.
  for (const char* view : {table::kSmalik, table::kQrParam1, table::kQrMinMaxCoor}) {
    EXPECT_NO_THROW(database_->Prepare(std::string("SELECT * FROM ") + view).Run()) << view;
  }
  database_->Exec(
      "INSERT INTO parselBBdetay (adi, overlapadi, ovelapalan, sumoverlapalan, komsu, sow) "
      "VALUES ('1/1', '1/2', 1, 2, 2, 0)");
  // The old profile has Doluluk 100 and no Komsuluk or Oranti (counted as 1).
  EXPECT_EQ(database_->QueryValue("SELECT Oranti FROM qrparam1"), Value{100 * 0.5 + 1 * 2.0});
}

TEST(UpgradeOfAVersionOneDatabase, GetsTheRankingWithoutTheKoorDigitFactor) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("eski.kdb");
  CreateProjectDatabase(path, "");
  Database database(path, "");
  // The ranking of version 1 read overlapOran, which the division scales
  // by Koor_digit in a block's first rows only.
  database.Exec(
      "DROP VIEW qrparam1; CREATE VIEW qrparam1 AS SELECT adi, overlapadi, overlapOran AS Oranti FROM parselBBdetay");
  // CreateProjectDatabase has recorded the current version, so the number must be set back or
  // Upgrade would have no reason to replace the view.
  SetSchemaVersion(database, 1);
  Upgrade(database);
  EXPECT_EQ(SchemaVersion(database), kSchemaVersion);
  // The pairs have the same fill on two scales: 3 / 4 and 300 / 400 are both 0.75, while
  // overlapOran is 75 and 0.75. The old view would give two distinct scores, the new one gives a
  // single one.
  database.Exec(
      "INSERT INTO parselBBdetay (adi, overlapadi, ovelapalan, overlapOran, sumoverlapalan, komsu, sow) "
      "VALUES ('1/1', '1/2', 3, 75, 4, 0, 0), ('1/1', '1/3', 300, 0.75, 400, 0, 0)");
  EXPECT_EQ(database.QueryValue("SELECT COUNT(DISTINCT Oranti) FROM qrparam1"), Value{std::int64_t{1}});
}

// Version 2 declared the block and parcel names of the points INTEGER, so
// "0105" became 105. The table is rebuilt with text names, keeping its rows,
// their numbering and a column of its own.
TEST(UpgradeOfAVersionTwoDatabase, HoldsTheBlockAndParcelNamesOfPointsAsText) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("eski.kdb");
  CreateProjectDatabase(path, "");
  Database database(path, "");
  // ADA and PARSEL are INTEGER here, so the quoted '105' and '7' inserted below are stored as
  // numbers. Notu is in no project layout and stands for a column that the rebuild must carry
  // over.
  database.Exec(
      "DROP TABLE PARSEL_NOKTA; CREATE TABLE PARSEL_NOKTA (ID INTEGER PRIMARY KEY AUTOINCREMENT, ADA INTEGER, "
      "PARSEL INTEGER, NoktaNo INTEGER, NoktaAdi TEXT, x REAL, y REAL, Tip INTEGER, TABAKA TEXT, CEPHE REAL, "
      "Notu TEXT)");
  database.Exec(
      "INSERT INTO PARSEL_NOKTA (ADA, PARSEL, NoktaAdi, x, y, Tip, Notu) "
      "VALUES ('105', '7', '105001', 4512000.5, 478000.25, 1, 'kalsın')");
  SetSchemaVersion(database, 2);
  Upgrade(database);
  EXPECT_EQ(SchemaVersion(database), kSchemaVersion);
  EXPECT_EQ(database.QueryValue("SELECT ADA || '/' || PARSEL || ' ' || x || ' ' || Notu FROM PARSEL_NOKTA"),
            Value{std::string("105/7 4512000.5 kalsın")});
  EXPECT_EQ(database.QueryValue("SELECT typeof(ADA) FROM PARSEL_NOKTA"), Value{std::string("text")});
  // Both names would suffer in an INTEGER column: "0105" would lose its zero, and the twenty
  // digits exceed the 64-bit range and would become a rounded REAL. The expected ID 2 shows that
  // numbering continues after the row that was kept.
  database.Prepare("INSERT INTO PARSEL_NOKTA (ADA, PARSEL, NoktaAdi) VALUES (?1, ?2, 'yeni')")
      .BindAll(std::string("0105"), std::string("12345678901234567890"))
      .Run();
  EXPECT_EQ(database.QueryValue("SELECT ID || ' ' || ADA || ' ' || PARSEL FROM PARSEL_NOKTA WHERE NoktaAdi = 'yeni'"),
            Value{std::string("2 0105 12345678901234567890")});
  // A second opening leaves the rebuilt table alone.
  Upgrade(database);
  EXPECT_EQ(database.QueryValue("SELECT COUNT(*) FROM PARSEL_NOKTA"), Value{std::int64_t{2}});
}

// Version 3 kept tblListeKomsuAd keyed by KOMSU_ADI, so a name could be
// listed once only. The table is rebuilt without the key, keeping its rows
// in their order and a column of its own; then a name may be listed twice.
TEST(UpgradeOfAVersionThreeDatabase, ListsANeighbourNameMoreThanOnceKeepingTheRows) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("eski.kdb");
  CreateProjectDatabase(path, "");
  Database database(path, "");
  // The names are not in alphabetical order, so a rebuild that copied them sorted would be
  // noticed. The second row has an empty report name and a NULL Notu, which must both survive the
  // copy.
  database.Exec(
      "DROP TABLE tblListeKomsuAd; "
      "CREATE TABLE tblListeKomsuAd (KOMSU_ADI TEXT PRIMARY KEY, KOMSU_RAPOR_ADI TEXT, Notu TEXT); "
      "INSERT INTO tblListeKomsuAd VALUES ('ZEYTİNLİK', 'Zeytinlik', 'bir'); "
      "INSERT INTO tblListeKomsuAd VALUES ('AHMET ŞIĞ', '', NULL); "
      "INSERT INTO tblListeKomsuAd VALUES ('Çayır', 'Çayırlık', 'üç');");
  SetSchemaVersion(database, 3);
  Upgrade(database);
  EXPECT_EQ(SchemaVersion(database), kSchemaVersion);
  // The inner ORDER BY hands the rows over in rowid order. coalesce is needed because joining a
  // NULL with || gives NULL, which group_concat skips, so the second row would vanish from the
  // text. Its empty report name shows as the two adjacent equals signs.
  EXPECT_EQ(database.QueryValue("SELECT group_concat(KOMSU_ADI || '=' || KOMSU_RAPOR_ADI || '=' || "
                                "coalesce(Notu, '-'), ';') FROM (SELECT * FROM tblListeKomsuAd ORDER BY rowid)"),
            Value{std::string("ZEYTİNLİK=Zeytinlik=bir;AHMET ŞIĞ==-;Çayır=Çayırlık=üç")});
  database.Exec("INSERT INTO tblListeKomsuAd (KOMSU_ADI, KOMSU_RAPOR_ADI) VALUES ('Çayır', 'Başka')");
  EXPECT_EQ(database.QueryValue("SELECT COUNT(*) FROM tblListeKomsuAd WHERE KOMSU_ADI = 'Çayır'"),
            Value{std::int64_t{2}});
  // A second opening leaves the rebuilt table alone.
  Upgrade(database);
  EXPECT_EQ(database.QueryValue("SELECT COUNT(*) FROM tblListeKomsuAd"), Value{std::int64_t{4}});
}

TEST(NeighbourNameTableTest, ListsANameMoreThanOnceInANewDatabase) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("yeni.kdb");
  CreateProjectDatabase(path, "");
  Database database(path, "");
  // Without a column list each INSERT must supply exactly as many values as the table has columns,
  // so this also holds the new table to two columns.
  database.Exec(
      "INSERT INTO tblListeKomsuAd VALUES ('Çayır', ''); INSERT INTO tblListeKomsuAd VALUES ('Çayır', 'Çayırlık')");
  EXPECT_EQ(database.QueryValue("SELECT COUNT(*) FROM tblListeKomsuAd"), Value{std::int64_t{2}});
}

TEST_F(UpgradeTest, RecordsTheSchemaVersion) {
  EXPECT_EQ(SchemaVersion(*database_), 0);
  Upgrade(*database_);
  EXPECT_EQ(SchemaVersion(*database_), kSchemaVersion);
}

TEST_F(UpgradeTest, KeepsTheDataOfOldTables) {
  AddProfiles(2);
  database_->Exec("INSERT INTO ParselGeo (ADI, ADA, PARSEL, ALAN) VALUES ('101/5', '101', '5', 512.25)");
  Upgrade(*database_);
  // 512.25 has an exact binary form, so comparing for equality is sound here.
  EXPECT_EQ(database_->QueryValue("SELECT ALAN FROM ParselGeo WHERE ADI = '101/5'"), Value{512.25});
  EXPECT_EQ(database_->QueryValue("SELECT PROJE_ADI FROM FIRMA WHERE ID = 2"), Value{std::string("Profil 2")});
}

TEST_F(UpgradeTest, RefusesANewerLayoutWithoutChangingIt) {
  // Set before the snapshot is taken, so the comparison at the end covers only what Upgrade does.
  SetSchemaVersion(*database_, kSchemaVersion + 1);
  const std::string schema_and_data = Snapshot(*database_);
  try {
    Upgrade(*database_);
    // FAIL records the failure and returns from the test; it throws nothing that the handler below
    // could catch. An exception of another type is not caught there and fails the test as well.
    FAIL() << "no error";
  } catch (const DbError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(path_), std::string::npos) << message;
    EXPECT_NE(message.find(std::to_string(kSchemaVersion + 1)), std::string::npos) << message;
    EXPECT_NE(message.find(std::to_string(kSchemaVersion)), std::string::npos) << message;
  }
  EXPECT_EQ(Snapshot(*database_), schema_and_data);
}

TEST(UpgradeRefusalTest, RefusesADatabaseWithoutFirma) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("yabanci.db");
  Database database(path, "", OpenMode::kCreate);
  database.Exec("CREATE TABLE notlar (metin TEXT)");
  try {
    Upgrade(database);
    FAIL() << "no error";
  } catch (const DbError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("not a project database"), std::string::npos) << message;
    EXPECT_NE(message.find(path), std::string::npos) << message;
  }
  // The single remaining table shows that the check for FIRMA comes before the steps that create
  // tables, so a foreign database is left as it was.
  EXPECT_EQ(database.TableNames(true), std::vector<std::string>{"notlar"});
}

}  // namespace
}  // namespace kroki::db
