// Compaction of a project database file before it is opened.
#pragma once

#include <string>

#include "db/db_error.h"

namespace kroki::db {

// The file is in use by another process (or by another connection of this
// one) for the whole wait: it was not compacted and is unchanged.
class FileInUseError : public DbError {
 public:
  using DbError::DbError;
};

// Compacts the file in place: waits for exclusive use (10 attempts 100 ms
// apart, then FileInUseError "Error opening <path> for exclusive use."),
// removes a leftover lock file (path with the extension ".ldb") and
// temporary file (".temp" + extension), writes a compact copy into the
// temporary file with the same password and puts it in the original's
// place through host::AtomicFile (a link is followed, the mode kept). Exclusive use means that no connection has the
// file open: every Database holds a shared FileLock while open, this process's own included, and no other program is
// inside a transaction on it. When any step fails the original file stays as it was.
void Compact(const std::string& path, const std::string& password);

// The temporary and lock file names used by Compact.
std::string CompactTempPath(const std::string& path);
std::string LockPath(const std::string& path);

}  // namespace kroki::db
