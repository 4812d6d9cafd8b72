#include "db/upgrade.h"

#include <string>
#include <vector>

#include "db/names.h"
#include "db/schema.h"

namespace kroki::db {

namespace {

// Column kinds of the added columns, as a new database declares them.
constexpr const char* kText = "TEXT";
constexpr const char* kLong = "INTEGER";
constexpr const char* kDouble = "REAL";
constexpr const char* kYesNo = "INTEGER DEFAULT 0";
constexpr const char* kDate = "TEXT";  // ISO form, YYYY-MM-DD

struct NewColumn {
  const char* name;
  const char* kind;
};

// One upgrade test: when `table` lacks `test_column`, `columns` are added
// (each one that is missing: a half-upgraded table gets no duplicate).
struct ColumnStep {
  const char* table;
  const char* test_column;
  std::vector<NewColumn> columns;
  // Whether the note texts are written into the profiles afterwards.
  bool writes_default_notes = false;
};

// The column steps of the upgrade, in their order. Steps 1 to 4 grow the
// settings profile, 5 the point table, 6 the layer roles, 7 the parcels.
const ColumnStep kColumnSteps[] = {
    // 1. Template corners, centre, dates and sketch options.
    {table::kFirma,
     "SABLONSOLALT_X",
     {{"SABLONSOLALT_X", kDouble},
      {"SABLONSOLALT_Y", kDouble},
      {"SABLONSAGUST_X", kDouble},
      {"SABLONSAGUST_Y", kDouble},
      {"MERKEZ_X", kDouble},
      {"MERKEZ_Y", kDouble},
      {"TARIH_KONTROL", kDate},
      {"TARIH_IMZA", kDate},
      {"AdaRoleve", kYesNo},
      {"KoorOlcekKoru", kYesNo},
      {"KoorYaziBoy", kDouble},
      {"KrokiDondur", kYesNo}}},
    // 2.
    {table::kFirma, "DikDondur", {{"DikDondur", kYesNo}}},
    {table::kFirma, "IL", {{"IL", kText}}},
    // 3. The notes, with their default texts in every existing profile.
    {table::kFirma,
     "Yikiknot",
     {{"Yikiknot", kText}, {"Tescilsiznot", kText}, {"Tecavuznot", kText}, {"Sinirnot", kText}},
     true},
    // 4.
    {table::kFirma, "MinCepheYboy", {{"MinCepheYboy", kDouble}, {"MaxCepheYboy", kDouble}}},
    {table::kFirma, "NotLen", {{"NotLen", kDouble}}},
    {table::kFirma, "NOTOLCU", {{"NOTOLCU", kText}, {"NOTSINIR", kText}}},
    {table::kFirma, "SINIRTARIH", {{"SINIRTARIH", kDate}}},
    {table::kFirma, "TECAVUZAYRI", {{"TECAVUZAYRI", kYesNo}}},
    {table::kFirma, "KOMSUESKIPARSEL", {{"KOMSUESKIPARSEL", kYesNo}}},
    {table::kFirma, "LEJANTTUM", {{"LEJANTTUM", kYesNo}}},
    {table::kFirma, "KomsuAd", {{"KomsuAd", kYesNo}}},
    {table::kFirma, "MalikBol", {{"MalikBol", kYesNo}}},
    // 5.
    {table::kParselNokta, "NoktaAdi", {{"NoktaAdi", kText}}},
    {table::kParselNokta, "Tip", {{"Tip", kLong}}},
    {table::kParselNokta, "TABAKA", {{"TABAKA", kText}}},
    {table::kParselNokta, "CEPHE", {{"CEPHE", kDouble}}},
    // 6.
    {table::kLayerInfo, "PARSELLISTE", {{"PARSELLISTE", kYesNo}}},
    {table::kLayerInfo, "FONT", {{"FONT", kLong}}},
    {table::kLayerInfo, "RoleveKoor", {{"RoleveKoor", kYesNo}}},
    {table::kLayerInfo, "KadastroLayer", {{"KadastroLayer", kYesNo}}},
    {table::kLayerInfo, "IrtLyr", {{"IrtLyr", kYesNo}}},
    // 7.
    {table::kParselGeo, "TABAKA", {{"TABAKA", kText}}},
};

// The default note texts of step 3, the same as a new profile gets.
void WriteDefaultNotes(Database& database) {
  database
      .Prepare("UPDATE " + QuoteIdentifier(table::kFirma) +
               " SET Sinirnot = ?1, Tecavuznot = ?2, Tescilsiznot = ?3, Yikiknot = ?4")
      .BindAll(kDefaultNotes.sinir, kDefaultNotes.tecavuz, kDefaultNotes.tescilsiz, kDefaultNotes.yikik)
      .Run();
}

void RunColumnStep(Database& database, const ColumnStep& step) {
  // A table that is missing altogether is created whole further on.
  if (!database.HasTable(step.table) || database.HasColumn(step.table, step.test_column)) return;
  for (const NewColumn& column : step.columns) {
    if (database.HasColumn(step.table, column.name)) continue;
    database.Exec("ALTER TABLE " + QuoteIdentifier(step.table) + " ADD COLUMN " + QuoteIdentifier(column.name) + " " +
                  column.kind);
  }
  if (step.writes_default_notes) WriteDefaultNotes(database);
}

// Step 8: the tables an older database may lack, by name without regard
// to case.
void CreateMissingListedTables(Database& database) {
  for (int i = 0; kCreatedTables[i][0]; ++i) {
    if (!database.HasTable(kCreatedTables[i][0])) database.Exec(kCreatedTables[i][1]);
  }
}

// Every other table of the current layout that the database lacks (the
// tables the views read, ASKI, KOMSUNOKTAKOMSU and parselBBdetay, and those
// the fixed queries read), created empty with its indexes. The definitions
// are taken from a new schema built in memory, so that they are written in
// one place only.
void CreateMissingLayoutTables(Database& database) {
  Database reference(":memory:", "", OpenMode::kCreate);
  CreateSchema(reference);
  struct Entry {
    std::string type, name, table, sql;
  };
  std::vector<Entry> entries;
  Statement read = reference.Prepare(
      "SELECT type, name, tbl_name, sql FROM sqlite_master "
      "WHERE type IN ('table', 'index') AND sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
      "ORDER BY rowid");
  while (read.Step()) entries.push_back({read.Text(0), read.Text(1), read.Text(2), read.Text(3)});

  const std::string meta = AsciiLower(table::kKrokiMeta);
  for (const Entry& table : entries) {
    if (table.type != "table" || AsciiLower(table.name) == meta || database.HasTable(table.name)) continue;
    database.Exec(table.sql);
    for (const Entry& index : entries) {
      if (index.type == "index" && index.table == table.name) database.Exec(index.sql);
    }
  }
}

// Layout version 3: PARSEL_NOKTA holds block and parcel names as text. An
// older table declared ADA and PARSEL INTEGER, which stores a name that
// looks like a number as that number ("0105" as 105, a 20-digit name as a
// rounded REAL). Such a table is rebuilt with the current definition,
// keeping every row (a name stored as a number comes back as its text, as
// far as it was kept) and every column it has beyond the current ones.
void MakePointNamesText(Database& database) {
  if (!database.HasTable(table::kParselNokta)) return;
  struct Column {
    std::string name, type;
  };
  std::vector<Column> columns;
  bool numeric_names = false;
  {
    Statement info = database.Prepare("PRAGMA table_info(" + QuoteIdentifier(table::kParselNokta) + ")");
    while (info.Step()) {
      Column column{info.Text(1), info.Text(2)};
      const std::string name = AsciiLower(column.name);
      if ((name == "ada" || name == "parsel") && AsciiLower(column.type) != "text") numeric_names = true;
      columns.push_back(std::move(column));
    }
  }
  if (!numeric_names) return;

  Database reference(":memory:", "", OpenMode::kCreate);
  CreateSchema(reference);
  std::string definition = std::get<std::string>(reference.QueryValue(
      "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '" + std::string(table::kParselNokta) + "'"));
  const std::string rebuilt = std::string("kroki_rebuilt_") + table::kParselNokta;
  definition.replace(definition.find(table::kParselNokta), std::string(table::kParselNokta).size(),
                     QuoteIdentifier(rebuilt));
  database.Exec("DROP TABLE IF EXISTS " + QuoteIdentifier(rebuilt));
  database.Exec(definition);
  std::string names;
  for (const Column& column : columns) {
    if (!database.HasColumn(rebuilt, column.name)) {
      database.Exec("ALTER TABLE " + QuoteIdentifier(rebuilt) + " ADD COLUMN " + QuoteIdentifier(column.name) + " " +
                    column.type);
    }
    names += (names.empty() ? "" : ", ") + QuoteIdentifier(column.name);
  }
  database.Exec("INSERT INTO " + QuoteIdentifier(rebuilt) + " (" + names + ") SELECT " + names + " FROM " +
                QuoteIdentifier(table::kParselNokta));
  database.Exec("DROP TABLE " + QuoteIdentifier(table::kParselNokta));
  database.Exec("ALTER TABLE " + QuoteIdentifier(rebuilt) + " RENAME TO " + QuoteIdentifier(table::kParselNokta));
}

// Layout version 4: tblListeKomsuAd may list a name more than once. An
// older table has KOMSU_ADI as its key (or a unique index on it); it is
// rebuilt without the key, keeping every row in its order (rowid) and
// every column it has beyond the current ones.
void AllowRepeatedNeighbourNames(Database& database) {
  const std::string table = table::kListeKomsuAd;
  if (!database.HasTable(table)) return;
  const std::string name_column = AsciiLower(listekomsuad::kKomsuAdi);
  struct Column {
    std::string name, type;
  };
  std::vector<Column> columns;
  bool keyed = false;
  {
    Statement info = database.Prepare("PRAGMA table_info(" + QuoteIdentifier(table) + ")");
    while (info.Step()) {
      columns.push_back({info.Text(1), info.Text(2)});
      if (info.Int(5) > 0) keyed = true;
    }
  }
  {
    Statement indexes = database.Prepare("PRAGMA index_list(" + QuoteIdentifier(table) + ")");
    std::vector<std::string> unique;
    while (indexes.Step()) {
      if (indexes.Int(2) != 0) unique.push_back(indexes.Text(1));
    }
    for (const std::string& index : unique) {
      Statement indexed = database.Prepare("PRAGMA index_info(" + QuoteIdentifier(index) + ")");
      while (indexed.Step()) {
        if (AsciiLower(indexed.Text(2)) == name_column) keyed = true;
      }
    }
  }
  if (!keyed) return;

  const std::string rebuilt = "kroki_rebuilt_" + table;
  std::string definitions;
  std::string names;
  for (const Column& column : columns) {
    definitions += (definitions.empty() ? "" : ", ") + QuoteIdentifier(column.name) + " " + column.type;
    names += (names.empty() ? "" : ", ") + QuoteIdentifier(column.name);
  }
  database.Exec("DROP TABLE IF EXISTS " + QuoteIdentifier(rebuilt));
  database.Exec("CREATE TABLE " + QuoteIdentifier(rebuilt) + " (" + definitions + ")");
  database.Exec("INSERT INTO " + QuoteIdentifier(rebuilt) + " (" + names + ") SELECT " + names + " FROM " +
                QuoteIdentifier(table) + " ORDER BY rowid");
  database.Exec("DROP TABLE " + QuoteIdentifier(table));
  database.Exec("ALTER TABLE " + QuoteIdentifier(rebuilt) + " RENAME TO " + QuoteIdentifier(table));
  database.Exec("CREATE INDEX IF NOT EXISTS " + QuoteIdentifier(table + "_" + listekomsuad::kKomsuAdi) + " ON " +
                QuoteIdentifier(table) + " (" + QuoteIdentifier(listekomsuad::kKomsuAdi) + ")");
}

bool ViewsMissing(Database& database) {
  for (const char* view : {table::kSmalik, table::kQrParam1, table::kQrMinMaxCoor}) {
    if (!database.HasTable(view)) return true;
  }
  return false;
}

}  // namespace

void Upgrade(Database& database) {
  const int version = SchemaVersion(database);
  if (version > kSchemaVersion) {
    throw DbError(database.Path() + ": the project database has layout version " + std::to_string(version) +
                  ", newer than version " + std::to_string(kSchemaVersion) +
                  " that this program knows; open it with a newer program");
  }
  if (!database.HasTable(table::kFirma)) {
    throw DbError(database.Path() + ": not a project database (it has no table " + table::kFirma + ")");
  }

  Transaction transaction(database);
  for (const ColumnStep& step : kColumnSteps) RunColumnStep(database, step);
  CreateMissingListedTables(database);
  CreateMissingLayoutTables(database);
  MakePointNamesText(database);
  AllowRepeatedNeighbourNames(database);
  if (version < kSchemaVersion) SetSchemaVersion(database, kSchemaVersion);
  if (version < kSchemaVersion || ViewsMissing(database)) CreateViews(database);
  transaction.Commit();
}

}  // namespace kroki::db
