/*
 * Builds the SQLite layout of a project database and writes a new one to disk.
 * CreateProjectDatabase opens a database under a temporary name, lets CreateSchema fill it in one
 * transaction, and renames it once it is closed. CreateSchema runs the table definitions, then
 * records the version, creates the views and inserts one default profile. The column lists, the
 * table list and the note texts are shared constants, so the upgrade steps can use the same
 * definitions as a new database. The version lives in kroki_meta, a key/value table that the
 * ranking view also reads for the current profile.
 */
#include "db/schema.h"

#include <filesystem>

#include "db/names.h"
#include "host/atomic_file.h"
#include "host/errors.h"

namespace kroki::db {

// Column kinds: text(n) TEXT, long INTEGER, double REAL, yes/no INTEGER
// 0 or 1, date TEXT in ISO form (YYYY-MM-DD), binary BLOB, counter INTEGER
// PRIMARY KEY AUTOINCREMENT.
const char* const kFirmaColumns = R"sql(
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  PROJE_ADI TEXT, IL TEXT, ILCE TEXT, MAHALLE TEXT, SORUMLU_MUH TEXT, HAZIRLAYAN_MUH TEXT, MUHTAR TEXT,
  KADASTRO_TKN TEXT, KADASTRO_KONTROL TEXT, BKISI1 TEXT, BKISI2 TEXT, BKISI3 TEXT, TERSIMAT_YAPAN TEXT,
  KONTROLMUH TEXT, KONTROLFEN TEXT, KONTROLTKN TEXT, Kroki_Sablon TEXT, Kayit_yeri TEXT, NOTOLCU TEXT,
  NOTSINIR TEXT, Yikiknot TEXT, Tescilsiznot TEXT, Tecavuznot TEXT, Sinirnot TEXT, KUZEYHARF TEXT,
  Komsuluk INTEGER, Doluluk INTEGER, Oranti INTEGER, Tarama_Lt INTEGER, MaxAlan INTEGER, MaxBBox INTEGER,
  MaxObje INTEGER, Tampon INTEGER, Koor_digit INTEGER, SolBosluk INTEGER, Kosegen INTEGER,
  EBOran REAL, BalastroCap REAL, TaraAra REAL, TaraBoy REAL, MinCepheYboy REAL, MaxCepheYboy REAL,
  SABLONSOLALT_X REAL, SABLONSOLALT_Y REAL, SABLONSAGUST_X REAL, SABLONSAGUST_Y REAL, KoorYaziBoy REAL,
  MERKEZ_X REAL, MERKEZ_Y REAL, NotLen REAL,
  Cephe INTEGER DEFAULT 0, Yazi_Dondur INTEGER DEFAULT 0, Notlar INTEGER DEFAULT 0, EParselNokta INTEGER DEFAULT 0,
  LejantSol INTEGER DEFAULT 0, KoordinatListe INTEGER DEFAULT 0, Malik_Nitelik INTEGER DEFAULT 0,
  BinaHat INTEGER DEFAULT 0, ParselHat INTEGER DEFAULT 0, BinaTara INTEGER DEFAULT 0,
  NadiAyriTabaka INTEGER DEFAULT 0, BinaAdEkle INTEGER DEFAULT 0, ParselNoYazi INTEGER DEFAULT 0,
  AdaRoleve INTEGER DEFAULT 0, KoorOlcekKoru INTEGER DEFAULT 0, KrokiDondur INTEGER DEFAULT 0,
  TECAVUZAYRI INTEGER DEFAULT 0, KOMSUESKIPARSEL INTEGER DEFAULT 0, LEJANTTUM INTEGER DEFAULT 0,
  DikDondur INTEGER DEFAULT 0, KomsuAd INTEGER DEFAULT 0, MalikBol INTEGER DEFAULT 0,
  TARIH TEXT, TARIH_IMZA TEXT, TARIH_KONTROL TEXT, SINIRTARIH TEXT,
  kontrolimg BLOB)sql";

// Only the column list, without the enclosing parentheses: CreateSchema puts "CREATE TABLE
// LAYERINFO (" before it and ");" after it. The flag columns must keep the spelling of
// layerinfo::kRoleFlags in roles.h. Each flag and YaziBoyu default to 0, so a row inserted with
// just FIRMAID and LAYER_NAME carries no role and no height of its own; FONT is NULL until set.
// The table itself neither ties FIRMAID to FIRMA nor stops two rows from naming the same layer.
const char* const kLayerInfoColumns = R"sql(
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  FIRMAID INTEGER,
  LAYER_NAME TEXT,
  KROKI_LAYER INTEGER DEFAULT 0, DIS_LAYER INTEGER DEFAULT 0, ALAN_AL INTEGER DEFAULT 0, NOKTANO INTEGER DEFAULT 0,
  BALASTRO INTEGER DEFAULT 0, PARSEL_ALAN INTEGER DEFAULT 0, ADA_ALAN INTEGER DEFAULT 0, YAPI_HAT INTEGER DEFAULT 0,
  ADANO INTEGER DEFAULT 0, PARSELNO INTEGER DEFAULT 0, EPARSELNO INTEGER DEFAULT 0, MALIK INTEGER DEFAULT 0,
  NITELIK INTEGER DEFAULT 0, DETAYYAZI INTEGER DEFAULT 0, CepheYaz INTEGER DEFAULT 0,
  YAPI_TESCILLI_ALAN INTEGER DEFAULT 0, YAPI_TESCILSIZ_ALAN INTEGER DEFAULT 0, YAPI_YIKIK_ALAN INTEGER DEFAULT 0,
  KOMSU_ALAN INTEGER DEFAULT 0, PARSELLISTE INTEGER DEFAULT 0, RoleveKoor INTEGER DEFAULT 0,
  KadastroLayer INTEGER DEFAULT 0, IrtLyr INTEGER DEFAULT 0,
  YaziBoyu REAL DEFAULT 0, FONT INTEGER)sql";

namespace {

// The tables that are not settings. Their columns are those of the
// original project database; the tables marked "created" there are created
// by the upgrade too (see upgrade.cc), with the same definitions. Block and
// parcel names are TEXT everywhere, PARSEL_NOKTA's too (the original
// declared those two "long"): a column of numbers would store "0105" as 105
// and a name of more digits than a 64-bit integer holds as a rounded REAL.
constexpr const char* kDataTables = R"sql(
CREATE TABLE ada (Kimlik INTEGER PRIMARY KEY AUTOINCREMENT, adi TEXT, alan REAL, uzunluk REAL);
CREATE INDEX ada_adi ON ada (adi);
CREATE TABLE ParselGeo (
  Kimlik INTEGER PRIMARY KEY AUTOINCREMENT, ADI TEXT, ADA TEXT, PARSEL TEXT, ALAN REAL, TALAN REAL,
  ALANNOKTA INTEGER, MINKENAR REAL, MAXKENAR REAL, OBJPOS INTEGER, bboxalan REAL, bboxcll REAL, bboxcur REAL,
  krkno TEXT, linesay INTEGER, yazisay INTEGER, noktasay INTEGER, yapisay INTEGER, kroki INTEGER,
  NITELIK TEXT, MALIK TEXT, EPARSELNO TEXT, Itr1 INTEGER, TABAKA TEXT);
CREATE INDEX ParselGeo_ADI ON ParselGeo (ADI);
CREATE INDEX ParselGeo_ADA ON ParselGeo (ADA);
CREATE INDEX ParselGeo_krkno ON ParselGeo (krkno);
CREATE TABLE yapi (
  Kimlik INTEGER PRIMARY KEY AUTOINCREMENT, ADA TEXT, PARSEL TEXT, ADI TEXT, ALAN REAL, NOKTASAY INTEGER,
  MINKENAR REAL, MAXKENAR REAL, OBJPOS INTEGER, TABAKA TEXT, mx REAL, my REAL);
CREATE INDEX yapi_PARSEL ON yapi (PARSEL);
CREATE TABLE binatecavuz (BINAADI TEXT, OVRALANADI TEXT, OVRALANTBK TEXT, OVERM REAL);
CREATE TABLE parselBBdetay (
  adi TEXT, overlapadi TEXT, bbalan REAL, ovelapalan REAL, overlapOran REAL, sumoverlapalan REAL, sow REAL,
  komsu REAL, kroki INTEGER);
CREATE INDEX parselBBdetay_adi ON parselBBdetay (adi, overlapadi);
CREATE INDEX parselBBdetay_overlapadi ON parselBBdetay (overlapadi);
CREATE TABLE parselkume (
  Kimlik INTEGER PRIMARY KEY AUTOINCREMENT, adi TEXT, giscode TEXT, pafta TEXT, alan REAL, bboxalan REAL);
CREATE TABLE koor (noktano INTEGER, adano TEXT, ADI TEXT, y REAL, x REAL);
CREATE TABLE PARSEL_NOKTA (
  ID INTEGER PRIMARY KEY AUTOINCREMENT, ADA TEXT, PARSEL TEXT, NoktaNo INTEGER, NoktaAdi TEXT,
  x REAL, y REAL, Tip INTEGER, TABAKA TEXT, CEPHE REAL);
CREATE TABLE ASKI (
  "Yeni Ada" TEXT, "Yeni Parsel" TEXT, "Eski Nitelik" TEXT, Malikler TEXT, "Eski Blok" TEXT, "Eski Parsel" TEXT);
CREATE TABLE KUMENOKTA (KUMEADI TEXT, NOKTANO INTEGER, X REAL, Y REAL);
CREATE TABLE KOMSUNOKTA (KOMSUADI TEXT, NOKTANO INTEGER, X REAL, Y REAL);
CREATE TABLE KUMENOKTAKOMSU (
  KUMEADI TEXT, KOMSUADI TEXT, KOMSUOBJNAME TEXT, KOMSUTABAKA TEXT, NOKTANO INTEGER, X REAL, Y REAL);
CREATE TABLE KOMSUNOKTAKOMSU (
  KUMEADI TEXT, KUMEKOMSUADI TEXT, KOMSUADI TEXT, KOMSUOBJNAME TEXT, KOMSUTABAKA TEXT, KOMSUNOKTANO INTEGER,
  X REAL, Y REAL, MINUZAKLIK REAL, MAXUZAKLIK REAL);
)sql";

}  // namespace

// Tables the upgrade creates when they are missing; a new database gets
// them from the same text.
const NoteTexts kDefaultNotes = {
    "harfi ile gösterilen yapı zeminde mevcut değildir.",
    "ile gösterilen tescilsiz yapıların tapuda cins değişikliği yapılmadığından sınırlandırma krokisi ve "
    "paftasında gösterilmemiştir.",
    "taşkın kullanımı vardır.",
    "harflendirilerek ölçü krokisinde gösterilmiştir.",
};

// The loop in CreateSchema stops at the null name, so a new entry goes before the last pair. One
// entry may hold several statements, as tblListeKomsuAd does with its index. The statements have
// no IF NOT EXISTS and fail on a table that is already there; for the same reason a table listed
// here must not appear in kDataTables too.
const char* const kCreatedTables[][2] = {
    {"TblIrt",
     "CREATE TABLE TblIrt (ID INTEGER PRIMARY KEY AUTOINCREMENT, ADA TEXT, PARSEL TEXT, IRTAD TEXT, ALAN REAL, "
     "NoktaAdi TEXT, x REAL, y REAL, TABAKA TEXT, CEPHE REAL)"},
    // A name may be listed more than once (the first row with a report
    // name counts); rows are kept in the order they were added (rowid).
    {"tblListeKomsuAd",
     "CREATE TABLE tblListeKomsuAd (KOMSU_ADI TEXT, KOMSU_RAPOR_ADI TEXT); "
     "CREATE INDEX tblListeKomsuAd_KOMSU_ADI ON tblListeKomsuAd (KOMSU_ADI)"},
    {"AKontrolList",
     "CREATE TABLE AKontrolList (ID INTEGER PRIMARY KEY AUTOINCREMENT, HATATIP TEXT, PARSEL1 TEXT, PARSEL1Pos INTEGER, "
     "PARSEL2 TEXT, PARSEL2Pos INTEGER, CAKISMA REAL)"},
    {"NKontrolList",
     "CREATE TABLE NKontrolList (ID INTEGER PRIMARY KEY AUTOINCREMENT, HATATIP TEXT, PARSEL1 TEXT, PARSEL1Pos INTEGER, "
     "NoktaNo TEXT, NoktaPos INTEGER)"},
    {"ParselCakisan",
     "CREATE TABLE ParselCakisan (ID INTEGER PRIMARY KEY AUTOINCREMENT, TABAKA TEXT, PARSEL TEXT, PARSELPos INTEGER)"},
    {nullptr, nullptr},
};

// Each view is dropped first, so this can run again on a database that has them. Example for
// qrparam1 with the default profile's weights (Doluluk 100, Komsuluk 1, Oranti 10): a pair with
// ovelapalan 80, sumoverlapalan 100, komsu 25 and sow 0.3 ranks 100 * 0.8 + 1 * 25 - 10 * 0.3 =
// 102. A sumoverlapalan of 0 becomes NULL through NULLIF and the fill term counts as 0. When
// current_profile names an ID that FIRMA lacks, the join finds no row and every weight is 1; the
// first profile is used only when nothing is recorded.
void CreateViews(Database& database) {
  // QrminMaxCoor relies on a SQLite rule: in a query with a single MIN or MAX, the plain columns
  // come from the row that holds that minimum or maximum. That is why the nearest and the farthest
  // point need one subquery each. The two are joined with IS rather than =, so that groups whose
  // KUMEADI or KOMSUOBJNAME is NULL still find each other.
  database.Exec(R"sql(
DROP VIEW IF EXISTS smalik;
CREATE VIEW smalik AS
  SELECT "Yeni Ada" AS Ada, "Yeni Parsel" AS Parsel, "Eski Nitelik" AS Nitelik, Malikler AS Malik,
         "Eski Parsel" AS Eparsel
  FROM ASKI;

-- Ranking of the candidate pairs of the division: the higher Oranti, the
-- better the merge. With the weights of the current profile (Doluluk,
-- Komsuluk, Oranti of FIRMA; the profile recorded in kroki_meta, else the
-- first one):
--   Oranti = Doluluk  * ovelapalan / sumoverlapalan (how well the union fills its box, 0..1)
--          + Komsuluk * komsu                        (length of the shared border, m)
--          - Oranti   * sow                          (distance of the box's side ratio from EBOran)
-- Every term is free of Koor_digit: the division writes a block's first
-- rows with the union's and its box's areas divided by Koor_digit and
-- overlapOran multiplied by it, and the rows it rewrites after a merge
-- without that factor, so overlapOran would rank a merged sheet's pairs
-- Koor_digit times lower than the others. The two areas of one row carry
-- the same factor, so their ratio is the fill in either kind of row;
-- komsu and sow are never scaled. Missing weights count as 1, a missing
-- figure as 0. Pairs without a shared border (komsu = 0) are ranked too;
-- the division itself leaves them out.
DROP VIEW IF EXISTS qrparam1;
CREATE VIEW qrparam1 AS
  SELECT p.adi AS adi, p.overlapadi AS overlapadi,
         COALESCE(w.Doluluk, 1) * COALESCE(p.ovelapalan / NULLIF(p.sumoverlapalan, 0), 0)
       + COALESCE(w.Komsuluk, 1) * COALESCE(p.komsu, 0)
       - COALESCE(w.Oranti, 1) * COALESCE(p.sow, 0) AS Oranti
  FROM parselBBdetay AS p
  LEFT JOIN (
    SELECT Doluluk, Komsuluk, Oranti FROM FIRMA
    WHERE ID = COALESCE((SELECT CAST(value AS INTEGER) FROM kroki_meta WHERE key = 'current_profile'),
                        (SELECT MIN(ID) FROM FIRMA))
  ) AS w;

-- Per sheet and neighbour object, the nearest and the farthest neighbour
-- point (by MINUZAKLIK and MAXUZAKLIK).
DROP VIEW IF EXISTS QrminMaxCoor;
CREATE VIEW QrminMaxCoor AS
  SELECT n.KUMEADI AS KUMEADI, n.KOMSUOBJNAME AS KOMSUOBJNAME,
         n.KOMSUNOKTANO AS MinNN, n.X AS MinX, n.Y AS MinY,
         f.KOMSUNOKTANO AS MaxNN, f.X AS MaxX, f.Y AS MaxY
  FROM (SELECT KUMEADI, KOMSUOBJNAME, KOMSUNOKTANO, X, Y, MIN(MINUZAKLIK)
        FROM KOMSUNOKTAKOMSU GROUP BY KUMEADI, KOMSUOBJNAME) AS n
  JOIN (SELECT KUMEADI, KOMSUOBJNAME, KOMSUNOKTANO, X, Y, MAX(MAXUZAKLIK)
        FROM KOMSUNOKTAKOMSU GROUP BY KUMEADI, KOMSUOBJNAME) AS f
    ON f.KUMEADI IS n.KUMEADI AND f.KOMSUOBJNAME IS n.KOMSUOBJNAME;
)sql");
}

// Reads without changing anything, so it can be asked of a database that has never had a version
// record.
int SchemaVersion(Database& database) {
  // The query below would fail on a missing table, so the table is looked for first.
  if (!database.HasTable(table::kKrokiMeta)) return 0;
  // The value column has no declared type and may hold text; the cast turns '3' into 3.
  const Value v = database.QueryValue("SELECT CAST(value AS INTEGER) FROM kroki_meta WHERE key = 'schema_version'");
  // A missing row or a NULL value does not arrive as an integer and falls through to 0, the same
  // answer as for a missing table.
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<int>(*i);
  return 0;
}

// Leaves the other keys of kroki_meta, such as current_profile, as they are.
void SetSchemaVersion(Database& database, int version) {
  // An older project database has no such table yet. The primary key on key is what lets the next
  // statement replace the old version instead of adding a second row.
  database.Exec("CREATE TABLE IF NOT EXISTS kroki_meta (key TEXT PRIMARY KEY, value)");
  database.Prepare("INSERT OR REPLACE INTO kroki_meta (key, value) VALUES ('schema_version', ?1)")
      .BindAll(version)
      .Run();
}

// The columns and the values are matched by position, so a column added to one list needs its
// value at the same place in the other. The template corners span 297 by 420, and MERKEZ_X
// 1106.536 lies midway between 958.036 and 1255.036. Columns left out take their default: 0 for
// the yes/no settings, NULL for the dates, the staff names and kontrolimg.
std::int64_t InsertDefaultProfile(Database& database) {
  // Values that fit the bundled A3 template (lower-left corner X 958.036,
  // Y 1000; the sketch centre in the middle of its drawing area; NotLen
  // below half its notes column, so that every row of the notes, which may
  // run one piece past NotLen, stays in the column) and the sample project
  // at 1:1000.
  Statement insert = database.Prepare(R"sql(
INSERT INTO FIRMA (
  PROJE_ADI, IL, ILCE, MAHALLE, Kroki_Sablon, Kayit_yeri, KUZEYHARF,
  Komsuluk, Doluluk, Oranti, Tarama_Lt, MaxAlan, MaxBBox, MaxObje, Tampon, Koor_digit, SolBosluk, Kosegen,
  EBOran, BalastroCap, TaraAra, TaraBoy, MinCepheYboy, MaxCepheYboy,
  SABLONSOLALT_X, SABLONSOLALT_Y, SABLONSAGUST_X, SABLONSAGUST_Y, KoorYaziBoy, MERKEZ_X, MERKEZ_Y, NotLen,
  Cephe, Yazi_Dondur, Notlar, Malik_Nitelik, BinaTara, BinaAdEkle, KrokiDondur, DikDondur, KomsuAd,
  NOTOLCU, NOTSINIR, Yikiknot, Tescilsiznot, Tecavuznot, Sinirnot)
VALUES (
  'Örnek Proje', 'Ankara', 'Çankaya', 'Örnek Mahallesi', 'templates/kroki_sablon.ncz', 'kroki/', 'K',
  1, 100, 10, 1, 0, 0, 15, 30, 100, 0, 270,
  1.41, 0.5, 1.0, 0.5, 1.0, 2.0,
  958.036, 1000.0, 1255.036, 1420.0, 1.5, 1106.536, 1160.0, 45.0,
  1, 0, 1, 1, 1, 1, 1, 0, 1,
  'Ölçü krokisi zemin ölçüsüne dayanılarak düzenlenmiştir.',
  'Sınırlandırma zeminde yapılmıştır.',
  ?1, ?2, ?3, ?4))sql");
  // The order follows ?1 to ?4, that is Yikiknot, Tescilsiznot, Tecavuznot, Sinirnot. These four
  // are bound from kDefaultNotes instead of being written into the SQL, so that their wording has
  // a single source.
  insert.BindAll(kDefaultNotes.yikik, kDefaultNotes.tescilsiz, kDefaultNotes.tecavuz, kDefaultNotes.sinir);
  insert.Run();
  // Must be read before any other insert on this connection, which would change it.
  return database.LastInsertId();
}

// Expects an empty database: the CREATE TABLE statements have no IF NOT EXISTS, so the first table
// that exists already makes it throw. A throw anywhere before the last line skips the commit.
void CreateSchema(Database& database) {
  Transaction transaction(database);
  database.Exec(std::string("CREATE TABLE FIRMA (") + kFirmaColumns + ");");
  database.Exec(std::string("CREATE TABLE LAYERINFO (") + kLayerInfoColumns + ");");
  // Role rows belong to one profile and are loaded, updated and deleted by its ID.
  database.Exec("CREATE INDEX LAYERINFO_FIRMAID ON LAYERINFO (FIRMAID);");
  database.Exec(kDataTables);
  for (int i = 0; kCreatedTables[i][0]; ++i) database.Exec(kCreatedTables[i][1]);
  // Also creates kroki_meta, which qrparam1 reads whenever it is queried. No current_profile is
  // written here, so the view ranks with the profile of the lowest ID until one is recorded.
  SetSchemaVersion(database, kSchemaVersion);
  CreateViews(database);
  // FIRMA has to exist by now, since preparing the INSERT already checks the table and its
  // columns. The profile starts without LAYERINFO rows.
  InsertDefaultProfile(database);
  transaction.Commit();
}

// Reports file trouble as DbError too, so a caller has one type to catch for both the database and
// the file.
void CreateProjectDatabase(const std::string& path, const std::string& password) {
  std::error_code error;
  // Checked before the temporary is made, so a refusal leaves nothing to clean up.
  if (std::filesystem::exists(path, error))
    throw DbError(path + ": the file exists already; a new project database is not written over it");
  // Made whole under a temporary name and renamed, so that a failed or
  // killed creation leaves no half database under the user's name.
  std::string temp;
  // SQLite's rollback journal of the temporary, when a failure left it.
  const auto discard_journal = [&] {
    // temp is still empty when AtomicFile's constructor throws; without the test this would remove
    // a file called "-journal" in the working directory. The overload with an error code does not
    // throw, so a journal that is absent or cannot be removed does not displace the error being
    // reported.
    if (!temp.empty()) std::filesystem::remove(temp + "-journal", error);
  };
  // file lives inside this block, so it is already destroyed when one of the outer handlers runs.
  // temp is declared outside because those handlers still need the path.
  try {
    host::AtomicFile file(path);
    temp = file.TempPath();
    try {
      // The inner block also sets the lifetime of the connection: database is destroyed at its
      // end, before Commit below renames the file.
      Database database(temp, password, OpenMode::kCreate);
      CreateSchema(database);
    } catch (const DbError& e) {
      // The database was opened under the temporary name, which means nothing to the user, so the
      // message is passed through NamingTarget. The new exception is not caught by this inner try;
      // it reaches the outer catch (...), which clears the journal and passes it on.
      throw DbError(file.NamingTarget(e.what()));
    }
    // Reached only when the schema is committed and the connection is closed.
    file.Commit();
  } catch (const host::FileError& e) {
    discard_journal();
    throw DbError(e.what());
  } catch (...) {
    // Takes DbError from the block above as well as anything unexpected, and rethrows it with its
    // type unchanged.
    discard_journal();
    throw;
  }
}

}  // namespace kroki::db
