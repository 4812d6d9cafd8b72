// The schema of a project database: creating a new one, its version and
// its views.
#pragma once

#include <string>

#include "db/database.h"

namespace kroki::db {

// Version of the layout this program writes. A database with a higher
// version is refused; one without our version record is an older project
// database and is brought up to date by the upgrade steps. Version 2 ranks
// the division's pairs (qrparam1) without the Koor_digit factor; opening a
// version 1 database recreates the views. Version 3 holds the block and
// parcel names of PARSEL_NOKTA as text; opening an older database rebuilds
// that table. Version 4 lets tblListeKomsuAd list a name more than once;
// an older table, keyed by KOMSU_ADI, is rebuilt keeping its rows.
inline constexpr int kSchemaVersion = 4;

// The columns of the settings profile and the layer roles, as a new
// database has them (SQL column definitions, one table each).
extern const char* const kFirmaColumns;
extern const char* const kLayerInfoColumns;

// The default note texts of a profile (written into new profiles, and into
// every profile of an older database that gains the note columns).
struct NoteTexts {
  const char* yikik;      // Yikiknot
  const char* tescilsiz;  // Tescilsiznot
  const char* tecavuz;    // Tecavuznot
  const char* sinir;      // Sinirnot
};
extern const NoteTexts kDefaultNotes;

// The tables that the upgrade creates when they are missing: name and
// CREATE statement; ends with a pair of null pointers.
extern const char* const kCreatedTables[][2];

// Creates every table of a new project database (with all columns), the
// views and the version record, and one default profile that fits the
// bundled template. Runs in one transaction.
void CreateSchema(Database& database);

// (Re)creates the views smalik, qrparam1 and QrminMaxCoor.
void CreateViews(Database& database);

// The version recorded in the database; 0 when it has no record (an older
// project database).
int SchemaVersion(Database& database);
void SetSchemaVersion(Database& database, int version);

// Inserts the default profile; returns its ID.
std::int64_t InsertDefaultProfile(Database& database);

// Creates a new project database file (refusing to overwrite one) through
// host::AtomicFile: on failure no file is left under path.
void CreateProjectDatabase(const std::string& path, const std::string& password);

}  // namespace kroki::db
