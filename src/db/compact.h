// Compaction of a project database file before it is opened.
#pragma once

#include <string>

namespace kroki::db {

// Compacts the file in place: removes a leftover lock file (path with the
// extension ".ldb") and temporary file (".temp" + extension), waits for
// exclusive use (10 attempts 100 ms apart, then DbError "Error opening
// <path> for exclusive use."), writes a compact copy with the same password
// through host::AtomicFile and renames it over the original (a link is
// followed, the mode kept). When any step fails the original file stays as
// it was; errors are DbError naming path.
void Compact(const std::string& path, const std::string& password);

// The temporary and lock file names used by Compact.
std::string CompactTempPath(const std::string& path);
std::string LockPath(const std::string& path);

}  // namespace kroki::db
