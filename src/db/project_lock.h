// ProjectLock: one writer per project (its drawing and its database
// together), any number of readers.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace kroki::db {

// A command that saves the drawing or writes the database holds the
// project exclusively from before it reads the drawing until after its
// commit; a command that only reads holds it shared. The lock is an
// advisory lock (flock) on a file beside the database, "DB.lock", so it
// covers the drawing as well, which SQLite's own locks do not: without it
// a second command could read the drawing before the first one saved its
// work and then save its stale copy over it.
//
// The exclusive holder writes what it does into the file ("divided"), so
// that a command waiting for it can say why. A reader never creates the
// file: a project no writer has touched yet is read without one, and a
// read-only folder stays as it was.
//
// Each lock has a descriptor of its own, so a second lock of the same
// project in one process waits for the first like another process would.
class ProjectLock {
 public:
  // What a waiting command is told: the line to print once, when it starts
  // to wait.
  using Notice = std::function<void(const std::string&)>;

  // Holds nothing.
  ProjectLock() = default;
  ProjectLock(ProjectLock&& other) noexcept;
  ProjectLock& operator=(ProjectLock&& other) noexcept;
  ~ProjectLock();
  ProjectLock(const ProjectLock&) = delete;
  ProjectLock& operator=(const ProjectLock&) = delete;

  // The exclusive lock of the project whose database is database.
  // activity: what the command does to the project, as a past participle
  // ("divided"), for the line other commands show while they wait. Waits
  // up to wait for other holders, telling notice once what it waits for.
  // Throws std::runtime_error, saying who holds the project and that
  // nothing was changed, when the wait runs out or the lock file cannot be
  // made.
  static ProjectLock Exclusive(const std::string& database, const std::string& activity, const Notice& notice,
                               std::chrono::milliseconds wait = DefaultWait());

  // The shared lock: waits likewise for an exclusive holder. Holds nothing,
  // without waiting, when there is no lock file and none can be made
  // without writing into the folder.
  static ProjectLock Shared(const std::string& database, const Notice& notice,
                            std::chrono::milliseconds wait = DefaultWait());

  // The exclusive lock if it can be had at once, else nothing, with the
  // reason (who holds the project) in why when given. For the desktop
  // application, which must not block its window.
  static std::optional<ProjectLock> TryExclusive(const std::string& database, const std::string& activity,
                                                 std::string* why = nullptr);

  // The lock file of a project database.
  static std::string LockPath(const std::string& database);

  // How long a command waits for the project: KROKI_LOCK_WAIT seconds
  // when set to a number of 0 or more, else 10 minutes.
  static std::chrono::milliseconds DefaultWait();

  bool Held() const { return fd_ >= 0; }

 private:
  explicit ProjectLock(int fd, bool exclusive) : fd_(fd), exclusive_(exclusive) {}
  void Release() noexcept;

  int fd_ = -1;
  bool exclusive_ = false;
};

}  // namespace kroki::db
