#include "db/project.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "db/compact.h"
#include "db/names.h"
#include "db/schema.h"
#include "db/upgrade.h"

namespace kroki::db {
namespace {

// The first 16 bytes of every plain SQLite file.
constexpr char kSqliteHeader[] = "SQLite format 3";  // with its terminating zero: 16 bytes

bool HasSqliteHeader(const std::string& path) {
  std::array<char, sizeof kSqliteHeader> header{};
  std::ifstream file(path, std::ios::binary);
  file.read(header.data(), header.size());
  return file.gcount() == static_cast<std::streamsize>(header.size()) &&
         std::memcmp(header.data(), kSqliteHeader, header.size()) == 0;
}

// Everything that refuses a file is looked at before the compaction, which
// rewrites it: a foreign file, a wrong password or a newer layout leave the
// file as it was. The upgrade checks the same again on its own connection.
// Returns the connection the checks used (read-only when asked).
std::unique_ptr<Database> CheckedConnection(const std::string& path, const std::string& password, OpenMode mode) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    if (std::filesystem::exists(path, error)) throw DbError(path + ": not a project database (not a file)");
    throw DbError(path + ": no such project database");
  }
  // An encrypted file starts with random bytes, so the header tells only
  // when there is no password.
  if (password.empty() && !HasSqliteHeader(path)) {
    throw DbError(path + ": not a project database (not an SQLite database file)");
  }
  // Throws for a wrong or missing password.
  auto database = std::make_unique<Database>(path, password, mode);
  if (!database->HasTable(table::kFirma)) {
    throw DbError(path + ": not a project database (it has no table " + table::kFirma + ")");
  }
  const int version = SchemaVersion(*database);
  if (version > kSchemaVersion) {
    throw DbError(path + ": the project database has layout version " + std::to_string(version) +
                  ", newer than version " + std::to_string(kSchemaVersion) +
                  " that this program knows; open it with a newer program");
  }
  return database;
}

}  // namespace

std::unique_ptr<Database> OpenProject(const std::string& path, const std::string& password, const OpenNotice& notice) {
  // Read-write only so that SQLite may roll back a journal left by a
  // crash; the checks change nothing. The connection is closed before the
  // compaction, which needs the file to itself.
  CheckedConnection(path, password, OpenMode::kReadWrite).reset();
  try {
    Compact(path, password);
  } catch (const FileInUseError& in_use) {
    // Another process has the project open: replacing the file would pull
    // it from under that process, so it stays as it is.
    notice(in_use.what() + std::string(kOpenedWithoutCompaction));
  }
  auto database = std::make_unique<Database>(path, password);
  Upgrade(*database);
  return database;
}

std::unique_ptr<Database> OpenProjectReadOnly(const std::string& path, const std::string& password) {
  std::unique_ptr<Database> database = CheckedConnection(path, password, OpenMode::kReadOnly);
  const int version = SchemaVersion(*database);
  if (version < kSchemaVersion) {
    throw DbError(path + ": the project database has the older layout version " + std::to_string(version) +
                  "; open it once for writing (kroki db upgrade) to bring it up to date");
  }
  return database;
}

}  // namespace kroki::db
