#include "db/compact.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "db/database.h"
#include "db/file_lock.h"
#include "host/atomic_file.h"
#include "host/errors.h"

namespace kroki::db {
namespace {

namespace fs = std::filesystem;

constexpr int kExclusiveAttempts = 10;
constexpr std::chrono::milliseconds kExclusiveWait{100};
// Name under which the compacted copy is attached to the source connection.
constexpr const char* kCompactedSchema = "compacted";

std::string OsError(int error) { return std::strerror(error); }

// Exclusive use of a database file for the length of a compaction.
//
// Every connection of ours holds a shared flock on the file while it is
// open (FileLock), idle or not, so the exclusive flock proves that no
// process of ours has the file open. Other programs do not take it; an
// OFD lock query shows whether any of their connections is inside a
// transaction on the file (an idle connection of theirs holds no lock and
// cannot be seen).
//
// The connections the compaction opens on the file share the exclusive
// lock (FileLock joins the lock its own process holds); they are closed
// before it is released (see Compact).
class ExclusiveUse {
 public:
  // Tries once; Held() tells whether it worked. Throws DbError when the
  // file does not exist, since waiting cannot help then.
  explicit ExclusiveUse(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) {
      throw DbError(path + ": cannot compact the project database: " + OsError(ENOENT));
    }
    lock_ = FileLock::TryExclusive(path);
    if (lock_ && RecordLocked()) lock_.reset();
  }

  bool Held() const { return lock_.has_value(); }

 private:
  // True when some process holds a read or write record lock anywhere in
  // the file. F_OFD_GETLK also reports this process's own locks; where the
  // kernel lacks it, F_GETLK sees the other processes' locks.
  bool RecordLocked() const {
    const int fd = lock_->Descriptor();
    struct flock query {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    query.l_start = 0;
    query.l_len = 0;  // to the end of the file and beyond: SQLite locks past it
#ifdef F_OFD_GETLK
    if (::fcntl(fd, F_OFD_GETLK, &query) == 0) return query.l_type != F_UNLCK;
    query = {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
#endif
    if (::fcntl(fd, F_GETLK, &query) != 0) return true;
    return query.l_type != F_UNLCK;
  }

  std::optional<FileLock> lock_;
};

// Removes a file when it exists; false with errno set when that failed.
bool RemoveIfPresent(const std::string& path, int& error) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  error = errno;
  return false;
}

// Removes the temporary copy and the rollback journal SQLite may have left
// beside it, ignoring errors: used on the way out of a failure.
void DiscardTemp(const std::string& temp) noexcept {
  if (temp.empty()) return;
  std::error_code ignored;
  fs::remove(temp, ignored);
  fs::remove(temp + "-journal", ignored);
}

std::int64_t PragmaValue(Database& database, const std::string& pragma) {
  const Value value = database.QueryValue("PRAGMA main." + pragma);
  if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
  return 0;
}

// Writes a compact copy of the database into temp. SQLCipher 3.4 (SQLite
// 3.15) has no VACUUM INTO; sqlcipher_export copies the schema and every
// row into an attached database keyed with the same password (an empty key
// attaches a plain SQLite file). The password is bound, never written into
// the statement.
void ExportCompacted(const std::string& path, const std::string& temp, const std::string& password) {
  Database source(path, password);
  // An attached database inherits the open flags of the connection, which
  // does not create files; temp is the empty file of the save, an empty
  // database to SQLite.
  // The copy inserts table by table; references between tables are checked
  // by the program, not here.
  source.Exec("PRAGMA foreign_keys=OFF");
  source.Prepare(std::string("ATTACH DATABASE ?1 AS ") + kCompactedSchema + " KEY ?2").BindAll(temp, password).Run();
  // sqlcipher_export copies neither the user version nor the application
  // id; both are header fields of the file.
  const std::int64_t user_version = PragmaValue(source, "user_version");
  const std::int64_t application_id = PragmaValue(source, "application_id");
  source.QueryValue(std::string("SELECT sqlcipher_export('") + kCompactedSchema + "')");
  if (user_version != 0) {
    source.Exec(std::string("PRAGMA ") + kCompactedSchema + ".user_version = " + std::to_string(user_version));
  }
  if (application_id != 0) {
    source.Exec(std::string("PRAGMA ") + kCompactedSchema + ".application_id = " + std::to_string(application_id));
  }
  source.Exec(std::string("DETACH DATABASE ") + kCompactedSchema);
}

}  // namespace

std::string CompactTempPath(const std::string& path) {
  fs::path temp(path);
  const std::string extension = temp.extension().string();
  temp.replace_extension(".temp" + extension);
  return temp.string();
}

std::string LockPath(const std::string& path) { return fs::path(path).replace_extension(".ldb").string(); }

void Compact(const std::string& path, const std::string& password) {
  const std::string temp = CompactTempPath(path);
  const std::string lock = LockPath(path);

  std::unique_ptr<ExclusiveUse> exclusive;
  for (int attempt = 1; attempt <= kExclusiveAttempts; ++attempt) {
    exclusive = std::make_unique<ExclusiveUse>(path);
    if (exclusive->Held()) break;
    exclusive.reset();
    std::this_thread::sleep_for(kExclusiveWait);
  }
  if (!exclusive) throw FileInUseError("Error opening " + path + " for exclusive use.");

  // Only now: until this process had the file to itself, the temporary
  // file may have been another process's compaction at work.
  int error = 0;
  // A lock file left by an earlier session means nothing to SQLite.
  RemoveIfPresent(lock, error);
  if (!RemoveIfPresent(temp, error)) {
    throw DbError(temp + ": cannot remove the temporary file of the compaction: " + OsError(error));
  }

  // The compacted copy replaces the original in one rename: a reader sees
  // either the old or the compacted file, never a half-written one.
  std::string copy;
  try {
    host::AtomicFile compacted(path);
    copy = compacted.TempPath();
    try {
      ExportCompacted(path, copy, password);
      // The copy must open with the same password before it replaces the
      // original; this also catches an export that came out unencrypted.
      { Database check(copy, password, OpenMode::kReadOnly); }
    } catch (const DbError& e) {
      throw DbError(compacted.NamingTarget(e.what()));
    }
    compacted.Commit();
  } catch (const host::FileError& e) {
    DiscardTemp(copy);
    throw DbError(e.what());
  } catch (...) {
    DiscardTemp(copy);
    throw;
  }
  DiscardTemp(copy);  // only the journal can be left here
}

}  // namespace kroki::db
