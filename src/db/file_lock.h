// FileLock: the advisory lock (flock) that marks a project database file
// as in use by a process.
#pragma once

#include <optional>
#include <string>

namespace kroki::db {

// One locked file of this process (defined where FileLock is).
struct LockedFile;

// Every process holds a shared lock on a project database while it has a
// connection to it; a compaction, which replaces the file by a new one,
// needs the lock exclusively. SQLite's own locks are POSIX record locks
// (fcntl), which an idle connection does not hold at all and which know
// nothing of flock, so the two never interfere.
//
// Within one process every lock of one file goes through one descriptor,
// shared by all FileLock objects of that file and closed with the last of
// them: closing any descriptor of a file drops every record lock the
// process holds on it, SQLite's included, so no descriptor of a file in
// use is closed early. The connections that a lock covers must be closed
// before it is released.
//
// A lock is taken on the file that the path names at that moment: when the
// path was replaced meanwhile (a compaction by another process), the lock
// is taken again on the new file.
class FileLock {
 public:
  // Holds nothing.
  FileLock() = default;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // A shared lock on the file. Joins the lock this process holds on it
  // already, whether shared or exclusive (a compaction's own connections).
  // Waits while another process holds the file exclusively, up to
  // kSharedWaitMs. create: makes an empty file when it is missing, as a new
  // database starts. Throws DbError naming the path when the file cannot be
  // opened or stays held exclusively.
  static FileLock Shared(const std::string& path, bool create = false);

  // The exclusive lock, or nothing when another process or another
  // connection of this process has the file, or when it cannot be opened.
  // Tries once; never waits.
  static std::optional<FileLock> TryExclusive(const std::string& path);

  bool Held() const { return file_ != nullptr; }
  bool Exclusive() const;
  // The descriptor the lock is held through (-1 when none), for queries on
  // the file; it must not be closed.
  int Descriptor() const;

  // How long Shared waits for another process's exclusive use to end.
  static constexpr int kSharedWaitMs = 10000;

 private:
  explicit FileLock(LockedFile* file) : file_(file) {}
  void Release() noexcept;

  LockedFile* file_ = nullptr;
};

}  // namespace kroki::db
