// Bringing an older project database up to the current layout.
#pragma once

#include "db/database.h"

namespace kroki::db {

// Runs the upgrade steps, each only when its column or table is missing
// (names compared without regard to case), then records the schema
// version and makes sure the views exist. Running it again changes
// nothing. Throws DbError for a database with a newer schema version than
// this program knows, or without the settings table FIRMA.
void Upgrade(Database& database);

}  // namespace kroki::db
