// Opening a project database: compaction, connection, checks and upgrade.
#pragma once

#include <memory>
#include <string>

#include "db/database.h"

namespace kroki::db {

// Compacts the file, connects and upgrades it. Throws DbError with a clear
// message for a missing file, a file that is not a project database (not
// SQLite, no FIRMA), a wrong or missing password, or a newer schema; in
// those cases the file is not changed.
std::unique_ptr<Database> OpenProject(const std::string& path, const std::string& password);

}  // namespace kroki::db
