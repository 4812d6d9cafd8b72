/*
 * Creates project databases with CreateProjectDatabase and checks their tables, views, schema
 * version and default profile. The expected columns are held as one space-separated string per
 * table or view, which Words splits at run time. Tests of a new database share a fixture that
 * creates and opens one; the ranking tests add pairs to parselBBdetay and read their scores back
 * through qrparam1. The remaining tests start from a file the fixture cannot give: one with a
 * handmade table, one that already exists and one with a password.
 */
#include "db/schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/names.h"
#include "test_support.h"

namespace kroki::db {
namespace {

// Runs of whitespace count as one separator, so no empty word comes out. A text without a word
// gives an empty list, and the column loop then checks nothing beyond the table's existence.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Every table of a project database with its columns; "|" stands for a
// space inside a column name.
struct TableColumns {
  const char* table;
  const char* columns;
};

// Long lists are adjacent literals that the compiler joins, so each piece but the last must end in
// a space. Without the one after BKISI2 the test would look for a column BKISI2BKISI3. The order
// of the names plays no part.
constexpr TableColumns kLayout[] = {
    {"FIRMA",
     "ID PROJE_ADI IL ILCE MAHALLE SORUMLU_MUH HAZIRLAYAN_MUH MUHTAR KADASTRO_TKN KADASTRO_KONTROL BKISI1 BKISI2 "
     "BKISI3 TERSIMAT_YAPAN KONTROLMUH KONTROLFEN KONTROLTKN Kroki_Sablon Kayit_yeri NOTOLCU NOTSINIR Yikiknot "
     "Tescilsiznot Tecavuznot Sinirnot KUZEYHARF Komsuluk Doluluk Oranti Tarama_Lt MaxAlan MaxBBox MaxObje Tampon "
     "Koor_digit SolBosluk Kosegen EBOran BalastroCap TaraAra TaraBoy MinCepheYboy MaxCepheYboy SABLONSOLALT_X "
     "SABLONSOLALT_Y SABLONSAGUST_X SABLONSAGUST_Y KoorYaziBoy MERKEZ_X MERKEZ_Y NotLen Cephe Yazi_Dondur Notlar "
     "EParselNokta LejantSol KoordinatListe Malik_Nitelik BinaHat ParselHat BinaTara NadiAyriTabaka BinaAdEkle "
     "ParselNoYazi AdaRoleve KoorOlcekKoru KrokiDondur TECAVUZAYRI KOMSUESKIPARSEL LEJANTTUM DikDondur KomsuAd "
     "MalikBol TARIH TARIH_IMZA TARIH_KONTROL SINIRTARIH kontrolimg"},
    {"LAYERINFO",
     "ID FIRMAID LAYER_NAME KROKI_LAYER DIS_LAYER ALAN_AL NOKTANO BALASTRO PARSEL_ALAN ADA_ALAN YAPI_HAT ADANO "
     "PARSELNO EPARSELNO MALIK NITELIK DETAYYAZI CepheYaz YAPI_TESCILLI_ALAN YAPI_TESCILSIZ_ALAN YAPI_YIKIK_ALAN "
     "KOMSU_ALAN PARSELLISTE RoleveKoor KadastroLayer IrtLyr YaziBoyu FONT"},
    {"ada", "Kimlik adi alan uzunluk"},
    {"ParselGeo",
     "Kimlik ADI ADA PARSEL ALAN TALAN ALANNOKTA MINKENAR MAXKENAR OBJPOS bboxalan bboxcll bboxcur krkno linesay "
     "yazisay noktasay yapisay kroki NITELIK MALIK EPARSELNO Itr1 TABAKA"},
    {"yapi", "Kimlik ADA PARSEL ADI ALAN NOKTASAY MINKENAR MAXKENAR OBJPOS TABAKA mx my"},
    {"binatecavuz", "BINAADI OVRALANADI OVRALANTBK OVERM"},
    {"tblListeKomsuAd", "KOMSU_ADI KOMSU_RAPOR_ADI"},
    {"parselBBdetay", "adi overlapadi bbalan ovelapalan overlapOran sumoverlapalan sow komsu kroki"},
    {"parselkume", "Kimlik adi giscode pafta alan bboxalan"},
    {"koor", "noktano adano ADI y x"},
    {"PARSEL_NOKTA", "ID ADA PARSEL NoktaNo NoktaAdi x y Tip TABAKA CEPHE"},
    {"TblIrt", "ID ADA PARSEL IRTAD ALAN NoktaAdi x y TABAKA CEPHE"},
    {"AKontrolList", "ID HATATIP PARSEL1 PARSEL1Pos PARSEL2 PARSEL2Pos CAKISMA"},
    {"NKontrolList", "ID HATATIP PARSEL1 PARSEL1Pos NoktaNo NoktaPos"},
    {"ParselCakisan", "ID TABAKA PARSEL PARSELPos"},
    {"ASKI", "Yeni|Ada Yeni|Parsel Eski|Nitelik Malikler Eski|Blok Eski|Parsel"},
    {"KUMENOKTA", ""},
    {"KOMSUNOKTA", ""},
    {"KUMENOKTAKOMSU", "KUMEADI KOMSUADI KOMSUOBJNAME KOMSUTABAKA NOKTANO X Y"},
    {"KOMSUNOKTAKOMSU",
     "KUMEADI KUMEKOMSUADI KOMSUADI KOMSUOBJNAME KOMSUTABAKA KOMSUNOKTANO X Y MINUZAKLIK MAXUZAKLIK"},
};

// Unlike the table lists, these names are compared position by position, so they must stand in the
// view's own column order, and a "|" in them would not be turned into a space.
struct ViewColumns {
  const char* view;
  const char* columns;
};

constexpr ViewColumns kViews[] = {
    {"smalik", "Ada Parsel Nitelik Malik Eparsel"},
    {"qrparam1", "adi overlapadi Oranti"},
    {"QrminMaxCoor", "KUMEADI KOMSUOBJNAME MinNN MinX MinY MaxNN MaxX MaxY"},
};

// Each test gets its own instance, so changed weights, profiles or versions do not reach another
// test. dir_ must be declared first: path_ is made from it, and reverse destruction closes the
// database before dir_ goes.
class NewDatabaseTest : public ::testing::Test {
 protected:
  NewDatabaseTest() : path_(dir_.File("proje.kdb")) {
    CreateProjectDatabase(path_, "");
    database_ = std::make_unique<Database>(path_, "");
  }

  // Oranti of the pair (adi, overlapadi) as qrparam1 ranks it.
  double Oranti(const std::string& adi, const std::string& overlapadi) {
    Statement select = database_->Prepare("SELECT Oranti FROM qrparam1 WHERE adi = ?1 AND overlapadi = ?2");
    select.BindAll(adi, overlapadi);
    EXPECT_TRUE(select.Step());
    return select.Double("Oranti");
  }
  // A pair whose union fills `fill` of its box; `scale` is the factor the
  // division divides the two areas by (Koor_digit for a block's first
  // rows, 1 for rows rewritten after a merge) and multiplies overlapOran by.
  void AddPair(const std::string& adi, const std::string& overlapadi, double fill, double komsu, double sow,
               double scale = 1.0) {
    // Fill 0.75 with scale 100 gives ovelapalan 0.75 * 400 / 100 = 3, sumoverlapalan 4 and
    // overlapOran 75; with scale 1 it gives 300, 400 and 0.75. The quotient of the areas is 0.75
    // both times, while overlapOran differs by the factor 100.
    constexpr double kBoxArea = 400.0;
    database_
        ->Prepare(
            "INSERT INTO parselBBdetay (adi, overlapadi, ovelapalan, overlapOran, sumoverlapalan, komsu, sow) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
        .BindAll(adi, overlapadi, fill * kBoxArea / scale, fill * scale, kBoxArea / scale, komsu, sow)
        .Run();
  }

  kroki::testing::TempDir dir_;
  std::string path_;
  std::unique_ptr<Database> database_;
};

TEST_F(NewDatabaseTest, HasEveryTableWithItsColumns) {
  for (const TableColumns& expected : kLayout) {
    SCOPED_TRACE(expected.table);
    ASSERT_TRUE(database_->HasTable(expected.table));
    // Taken by value because the next line changes it, "Yeni|Ada" to "Yeni Ada". This has to
    // follow the split, or Words would cut the name in two.
    for (std::string column : Words(expected.columns)) {
      std::replace(column.begin(), column.end(), '|', ' ');
      EXPECT_TRUE(database_->HasColumn(expected.table, column)) << column;
    }
  }
}

TEST_F(NewDatabaseTest, FirmaAndLayerInfoHaveNoColumnsBeyondTheLayout) {
  for (const TableColumns& expected : kLayout) {
    const std::string table = expected.table;
    // Only these two tables are held to an exact count. As the test above finds each listed name,
    // an equal count rules out an unlisted column; in the other tables an extra column passes.
    if (table != table::kFirma && table != table::kLayerInfo) continue;
    EXPECT_EQ(database_->ColumnNames(table).size(), Words(expected.columns).size()) << table;
  }
}

TEST_F(NewDatabaseTest, ViewsGiveTheirColumns) {
  database_->Exec(R"sql(
    INSERT INTO ASKI ("Yeni Ada", "Yeni Parsel", "Eski Nitelik", Malikler, "Eski Blok", "Eski Parsel")
      VALUES ('101', '5', 'Tarla', 'Ali Veli', '3', '17');
    INSERT INTO parselBBdetay (adi, overlapadi, overlapOran, komsu, sow) VALUES ('101/1', '101/2', 0.8, 12, 0.1);
    INSERT INTO KOMSUNOKTAKOMSU (KUMEADI, KOMSUOBJNAME, KOMSUNOKTANO, X, Y, MINUZAKLIK, MAXUZAKLIK)
      VALUES ('101_1', '102/4', 11, 1.0, 2.0, 3.0, 3.0), ('101_1', '102/4', 12, 5.0, 6.0, 1.0, 9.0);
  )sql");
  for (const ViewColumns& expected : kViews) {
    SCOPED_TRACE(expected.view);
    Statement select = database_->Prepare("SELECT * FROM " + QuoteIdentifier(expected.view));
    ASSERT_TRUE(select.Step());
    const std::vector<std::string> columns = Words(expected.columns);
    ASSERT_EQ(select.ColumnCount(), static_cast<int>(columns.size()));
    for (std::size_t i = 0; i < columns.size(); ++i) EXPECT_EQ(select.ColumnName(static_cast<int>(i)), columns[i]);
  }
  Statement owner = database_->Prepare("SELECT * FROM smalik");
  ASSERT_TRUE(owner.Step());
  EXPECT_EQ(owner.Text("Ada"), "101");
  EXPECT_EQ(owner.Text("Parsel"), "5");
  EXPECT_EQ(owner.Text("Nitelik"), "Tarla");
  EXPECT_EQ(owner.Text("Malik"), "Ali Veli");
  EXPECT_EQ(owner.Text("Eparsel"), "17");

  // Point 12 has the smaller MINUZAKLIK (1.0 against 3.0) and also the larger MAXUZAKLIK (9.0
  // against 3.0), so it is both nearest and farthest. Both inserted rows share KUMEADI and
  // KOMSUOBJNAME, hence a single result row.
  Statement near_far = database_->Prepare("SELECT * FROM QrminMaxCoor");
  ASSERT_TRUE(near_far.Step());
  EXPECT_EQ(near_far.Int("MinNN"), 12);
  EXPECT_DOUBLE_EQ(near_far.Double("MinX"), 5.0);
  EXPECT_EQ(near_far.Int("MaxNN"), 12);
  EXPECT_DOUBLE_EQ(near_far.Double("MaxY"), 6.0);
  EXPECT_FALSE(near_far.Step());
}

TEST_F(NewDatabaseTest, QrParam1RanksTheBetterFilledPairHigher) {
  AddPair("101/1", "101/2", 0.9, 10.0, 0.2);
  AddPair("101/1", "101/3", 0.5, 10.0, 0.2);
  EXPECT_GT(Oranti("101/1", "101/2"), Oranti("101/1", "101/3"));
}

TEST_F(NewDatabaseTest, QrParam1RanksFirstRowsAndRewrittenRowsOnOneScale) {
  // The same figures, once as a block's first fill writes them (areas
  // divided by Koor_digit 100, overlapOran multiplied by it) and once as a
  // row rewritten after a merge: the same score.
  AddPair("101/1", "101/2", 0.75, 8.0, 0.5, 100.0);
  AddPair("101/1", "101/3", 0.75, 8.0, 0.5, 1.0);
  EXPECT_DOUBLE_EQ(Oranti("101/1", "101/2"), Oranti("101/1", "101/3"));
  // A better filled rewritten row ranks above a worse filled first one.
  AddPair("101/1", "101/4", 0.5, 8.0, 0.5, 100.0);
  // The areas give 300 / 400 = 0.75 against 2 / 4 = 0.5, but overlapOran is 0.75 against 50, so
  // ranking by overlapOran would reverse the order.
  EXPECT_GT(Oranti("101/1", "101/3"), Oranti("101/1", "101/4"));
}

TEST_F(NewDatabaseTest, QrParam1FollowsTheWeightsOfTheCurrentProfile) {
  AddPair("101/1", "101/2", 0.75, 8.0, 0.5);
  struct Weights {
    std::int64_t doluluk, komsuluk, oranti;
  };
  // The zeros matter: a weight of 0 has to remove its term and must not be taken for an unset one.
  // The expected scores are 75 + 8 - 5 = 78, 0.75 + 8 - 0.5 = 8.25, 5 * 8 = 40 and 7.5 - 2 = 5.5.
  const Weights cases[] = {{100, 1, 10}, {1, 1, 1}, {0, 5, 0}, {10, 0, 4}};
  for (const Weights& w : cases) {
    database_->Prepare("UPDATE FIRMA SET Doluluk = ?1, Komsuluk = ?2, Oranti = ?3")
        .BindAll(w.doluluk, w.komsuluk, w.oranti)
        .Run();
    const double expected = w.doluluk * 0.75 + w.komsuluk * 8.0 - w.oranti * 0.5;
    EXPECT_DOUBLE_EQ(Oranti("101/1", "101/2"), expected) << w.doluluk << " " << w.komsuluk << " " << w.oranti;
  }
  // A second profile counts once it is recorded as the current one.
  database_->Exec("INSERT INTO FIRMA (Doluluk, Komsuluk, Oranti) VALUES (2, 3, 4)");
  const std::int64_t second = database_->LastInsertId();
  database_->Prepare("INSERT OR REPLACE INTO kroki_meta (key, value) VALUES ('current_profile', ?1)")
      .BindAll(second)
      .Run();
  // The second profile gives 1.5 + 24 - 2 = 23.5. The first still holds 10, 0 and 4 from the last
  // pass of the loop and would give 5.5, so the result tells which one was used.
  EXPECT_DOUBLE_EQ(Oranti("101/1", "101/2"), 2 * 0.75 + 3 * 8.0 - 4 * 0.5);
}

TEST_F(NewDatabaseTest, RecordsTheSchemaVersion) {
  EXPECT_EQ(SchemaVersion(*database_), kSchemaVersion);
  SetSchemaVersion(*database_, kSchemaVersion + 3);
  EXPECT_EQ(SchemaVersion(*database_), kSchemaVersion + 3);
}

TEST_F(NewDatabaseTest, HasOneDefaultProfileWithTheNotes) {
  Statement select = database_->Prepare("SELECT * FROM FIRMA");
  ASSERT_TRUE(select.Step());
  EXPECT_EQ(select.Text("Tecavuznot"), "taşkın kullanımı vardır.");
  EXPECT_FALSE(select.Step());
}

TEST(SchemaVersionTest, IsZeroWithoutTheRecord) {
  kroki::testing::TempDir dir;
  // The file does not exist yet, hence kCreate. A missing version record has to read as 0 and must
  // not raise an error, because Upgrade is also run on databases without one.
  Database database(dir.File("eski.kdb"), "", OpenMode::kCreate);
  database.Exec("CREATE TABLE FIRMA (ID INTEGER PRIMARY KEY)");
  EXPECT_EQ(SchemaVersion(database), 0);
}

TEST(CreateProjectDatabaseTest, RefusesToOverwriteAFile) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("var.kdb");
  { std::ofstream(path) << "başka bir dosya"; }
  // The writing stream was closed at the end of its own block, so the text is on disk by now. It
  // is read back below because a refusal after truncating the file would throw as well.
  EXPECT_THROW(CreateProjectDatabase(path, ""), DbError);
  std::ifstream in(path);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function named text.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "başka bir dosya");
}

TEST(CreateProjectDatabaseTest, EncryptedDatabaseOpensOnlyWithItsPassword) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("gizli.kdb");
  CreateProjectDatabase(path, "parola");
  // The wrong password has to be reported by the constructor itself, before any query is made.
  EXPECT_THROW(Database(path, ""), DbError);
  Database database(path, "parola");
  EXPECT_TRUE(database.HasTable(table::kFirma));
}

}  // namespace
}  // namespace kroki::db
