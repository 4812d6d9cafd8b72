#include "db/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "db/db_error.h"

namespace kroki::db {

using FileKey = std::pair<dev_t, ino_t>;

struct LockedFile {
  FileKey key;
  int fd = -1;
  // Descriptors of the same file opened by a lookup that raced with a
  // rename; closing them early would drop record locks, so they are
  // closed with the entry.
  std::vector<int> spare_fds;
  int users = 0;
  bool exclusive = false;
};

namespace {

constexpr std::chrono::milliseconds kSharedPoll{20};

// The locked files of this process by device and inode; guarded by
// RegistryMutex().
std::map<FileKey, LockedFile*>& Registry() {
  static auto* registry = new std::map<FileKey, LockedFile*>;  // never destroyed: locks may outlive statics
  return *registry;
}

std::mutex& RegistryMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::optional<FileKey> PathKey(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileKey{status.st_dev, status.st_ino};
}

std::optional<FileKey> DescriptorKey(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::nullopt;
  return FileKey{status.st_dev, status.st_ino};
}

LockedFile* Find(const std::optional<FileKey>& key) {
  if (!key) return nullptr;
  const auto found = Registry().find(*key);
  return found == Registry().end() ? nullptr : found->second;
}

LockedFile* Register(const FileKey& key, int fd, bool exclusive) {
  auto* file = new LockedFile{key, fd, {}, 1, exclusive};
  Registry().emplace(key, file);
  return file;
}

// What one attempt at a shared lock came to.
enum class Attempt { kLocked, kHeldByAnother, kReplaced };

}  // namespace

FileLock::FileLock(FileLock&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    file_ = std::exchange(other.file_, nullptr);
  }
  return *this;
}

FileLock::~FileLock() { Release(); }

void FileLock::Release() noexcept {
  if (!file_) return;
  std::lock_guard<std::mutex> guard(RegistryMutex());
  if (--file_->users == 0) {
    Registry().erase(file_->key);
    for (const int fd : file_->spare_fds) ::close(fd);
    ::close(file_->fd);  // drops the flock
    delete file_;
  }
  file_ = nullptr;
}

bool FileLock::Exclusive() const { return file_ && file_->exclusive; }

int FileLock::Descriptor() const { return file_ ? file_->fd : -1; }

FileLock FileLock::Shared(const std::string& path, bool create) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSharedWaitMs);
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(RegistryMutex());
      if (LockedFile* held = Find(PathKey(path))) {
        ++held->users;
        return FileLock(held);
      }
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0), 0644);
      if (fd < 0) {
        const int error = errno;
        throw DbError(path + ": cannot open the project database (" + std::strerror(error) + ")");
      }
      const std::optional<FileKey> key = DescriptorKey(fd);
      if (LockedFile* held = Find(key)) {
        // The path came to name a file of ours between the two looks.
        held->spare_fds.push_back(fd);
        ++held->users;
        return FileLock(held);
      }
      Attempt attempt = Attempt::kHeldByAnother;
      if (key && ::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        attempt = PathKey(path) == key ? Attempt::kLocked : Attempt::kReplaced;
      }
      if (attempt == Attempt::kLocked) return FileLock(Register(*key, fd, false));
      // No connection of this process uses that file, so closing is safe.
      ::close(fd);
      if (attempt == Attempt::kReplaced) continue;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      throw DbError(path + ": the project database is in exclusive use by another process (a compaction); " +
                    "try again when it is done");
    }
    std::this_thread::sleep_for(kSharedPoll);
  }
}

std::optional<FileLock> FileLock::TryExclusive(const std::string& path) {
  std::lock_guard<std::mutex> guard(RegistryMutex());
  if (Find(PathKey(path))) return std::nullopt;  // a connection of this process has it
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  const std::optional<FileKey> key = DescriptorKey(fd);
  if (LockedFile* held = Find(key)) {
    held->spare_fds.push_back(fd);
    return std::nullopt;
  }
  if (!key || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || PathKey(path) != key) {
    ::close(fd);
    return std::nullopt;
  }
  return FileLock(Register(*key, fd, true));
}

}  // namespace kroki::db
