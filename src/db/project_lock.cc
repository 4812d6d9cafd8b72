#include "db/project_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

#include "host/numbers.h"

namespace kroki::db {
namespace {

constexpr std::chrono::milliseconds kPoll{50};
constexpr std::chrono::minutes kDefaultWait{10};
// What the holder writes into the lock file is short; more is not read.
constexpr std::size_t kMaxActivity = 200;

std::string ErrorText(int error) { return std::strerror(error); }

// The activity the exclusive holder wrote into the file, or "" when the
// holders share the project (readers) or wrote nothing.
std::string HolderActivity(int fd) {
  // A shared lock that can be had means the holders are readers.
  if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
    ::flock(fd, LOCK_UN);
    return "read";
  }
  char buffer[kMaxActivity];
  const ssize_t length = ::pread(fd, buffer, sizeof buffer, 0);
  if (length <= 0) return "";
  std::string text(buffer, static_cast<std::size_t>(length));
  const std::size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  return text;
}

std::string BeingWhat(const std::string& activity) {
  return activity.empty() ? "in use" : "being " + activity;
}

// Takes operation (LOCK_EX or LOCK_SH) on fd, waiting up to wait; false
// when the wait ran out. notice gets one line when the wait begins.
bool Take(int fd, int operation, const std::string& database, const ProjectLock::Notice& notice,
          std::chrono::milliseconds wait, std::string& busy_with) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  bool told = false;
  while (true) {
    if (::flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      throw std::runtime_error(ProjectLock::LockPath(database) + ": the project cannot be locked (" +
                               ErrorText(errno) + ")");
    }
    busy_with = HolderActivity(fd);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (!told && notice) {
      notice("the project " + database + " is " + BeingWhat(busy_with) + " by another process; waiting…");
      told = true;
    }
    std::this_thread::sleep_for(kPoll);
  }
}

[[noreturn]] void ThrowBusy(const std::string& database, const std::string& busy_with,
                            std::chrono::milliseconds waited) {
  throw std::runtime_error("the project " + database + " is " + BeingWhat(busy_with) +
                           " by another process (waited " +
                           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(waited).count()) +
                           " s); nothing was changed, run the command again when it has finished");
}

// Opens (and when create, makes) the lock file; -1 with errno set when it
// cannot.
int OpenLockFile(const std::string& path, bool create) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
  // A reader of a project it may not write still shares the lock.
  if (fd < 0 && !create && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  return fd;
}

}  // namespace

std::string ProjectLock::LockPath(const std::string& database) { return database + ".lock"; }

std::chrono::milliseconds ProjectLock::DefaultWait() {
  if (const char* text = std::getenv("KROKI_LOCK_WAIT")) {
    const std::optional<double> seconds = host::ParseDouble(text);
    if (seconds && *seconds >= 0.0 && *seconds < 1e7) {
      return std::chrono::milliseconds(static_cast<long long>(*seconds * 1000.0));
    }
  }
  return kDefaultWait;
}

ProjectLock ProjectLock::Exclusive(const std::string& database, const std::string& activity, const Notice& notice,
                                   std::chrono::milliseconds wait) {
  const std::string path = LockPath(database);
  const int fd = OpenLockFile(path, true);
  if (fd < 0) {
    throw std::runtime_error(path + ": the project cannot be locked for writing (" + ErrorText(errno) +
                             "); nothing was changed");
  }
  ProjectLock lock(fd, true);
  std::string busy_with;
  if (!Take(fd, LOCK_EX, database, notice, wait, busy_with)) ThrowBusy(database, busy_with, wait);
  // Who holds the project, for those who wait. A failure to write it only
  // makes their line less precise.
  if (::ftruncate(fd, 0) == 0) {
    const std::string text = activity.substr(0, kMaxActivity - 1) + "\n";
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
  }
  return lock;
}

ProjectLock ProjectLock::Shared(const std::string& database, const Notice& notice, std::chrono::milliseconds wait) {
  const int fd = OpenLockFile(LockPath(database), false);
  if (fd < 0) {
    // No writer has made the file yet: nobody holds the project.
    if (errno == ENOENT) return ProjectLock();
    throw std::runtime_error(LockPath(database) + ": the project cannot be locked for reading (" +
                             ErrorText(errno) + ")");
  }
  ProjectLock lock(fd, false);
  std::string busy_with;
  if (!Take(fd, LOCK_SH, database, notice, wait, busy_with)) ThrowBusy(database, busy_with, wait);
  return lock;
}

std::optional<ProjectLock> ProjectLock::TryExclusive(const std::string& database, const std::string& activity,
                                                     std::string* why) {
  try {
    ProjectLock lock = Exclusive(database, activity, nullptr, std::chrono::milliseconds(0));
    return lock;
  } catch (const std::runtime_error& e) {
    if (why) *why = e.what();
    return std::nullopt;
  }
}

ProjectLock::ProjectLock(ProjectLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), exclusive_(other.exclusive_) {}

ProjectLock& ProjectLock::operator=(ProjectLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    exclusive_ = other.exclusive_;
  }
  return *this;
}

ProjectLock::~ProjectLock() { Release(); }

void ProjectLock::Release() noexcept {
  if (fd_ < 0) return;
  // The activity goes with the writer, so that a stale line never names a
  // writer that has finished.
  if (exclusive_ && ::ftruncate(fd_, 0) != 0) {
    // Nothing to do: the next writer truncates it again.
  }
  ::close(fd_);  // drops the flock
  fd_ = -1;
}

}  // namespace kroki::db
