// Opening a project database: compaction, connection, checks and upgrade.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "db/database.h"

namespace kroki::db {

// Receives a message for the user about an opening that went on (a
// compaction skipped because another process has the file open).
using OpenNotice = std::function<void(const std::string& message)>;

// The sentence added to the compaction's "Error opening <path> for
// exclusive use." when the file is opened without it.
inline constexpr const char* kOpenedWithoutCompaction = " It is opened without compaction.";

// Compacts the file, connects and upgrades it. When another process has
// the file open the compaction is skipped after its attempts: notice gets
// its message followed by kOpenedWithoutCompaction and the file is opened
// as it is. Throws DbError with a clear message for a missing file, a file
// that is not a project database (not SQLite, no FIRMA), a wrong or missing
// password, or a newer schema; in those cases the file is not changed.
std::unique_ptr<Database> OpenProject(const std::string& path, const std::string& password, const OpenNotice& notice);

// Connects read-only, for commands that only read: no compaction, no
// upgrade, nothing written, so a file or folder that cannot be written
// does. Throws DbError for the files OpenProject refuses and for a layout
// older than the current one (which only a writing open brings up to
// date).
std::unique_ptr<Database> OpenProjectReadOnly(const std::string& path, const std::string& password);

}  // namespace kroki::db
