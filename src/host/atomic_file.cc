#include "host/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "host/errors.h"

namespace kroki::host {
namespace {

namespace fs = std::filesystem;

// As the kernel's own limit on links followed in one path lookup.
constexpr int kMaxLinkHops = 40;
// A temporary this old is stale even when a process of its number lives:
// the number has been reused, since no save takes a day.
constexpr std::time_t kStaleSeconds = 24 * 60 * 60;
constexpr std::string_view kTempTag = ".kroki-tmp-";

// Numbers the saves of this process, so that two saves of one file from
// two threads get temporaries of their own.
std::atomic<unsigned> save_counter{0};

std::string FolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

// The prefix of every temporary of the file called name.
std::string TempPrefix(const std::string& name) { return "." + name + std::string(kTempTag); }

// The process number in a temporary's name after its prefix
// ("PID-N", possibly followed by "-journal" or another suffix a library
// adds to the file it writes); 0 when the rest is not of that shape.
pid_t TempOwner(std::string_view rest) {
  long pid = 0;
  const char* end = rest.data() + rest.size();
  auto [after_pid, pid_error] = std::from_chars(rest.data(), end, pid);
  if (pid_error != std::errc() || pid <= 0 || after_pid == end || *after_pid != '-') return 0;
  unsigned long counter = 0;
  auto [after_counter, counter_error] = std::from_chars(after_pid + 1, end, counter);
  if (counter_error != std::errc() || (after_counter != end && *after_counter != '-')) return 0;
  return static_cast<pid_t>(pid);
}

bool ProcessLives(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// The temporaries found in a folder the first time this process saved
// into it, by the name of the file each belongs to. A folder is listed
// once: a sketch run saves thousands of files into one folder, and listing
// it for each made every save slower than the one before.
class TemporaryListing {
 public:
  // The temporaries of folder/name as listed (the folder is listed now if
  // it was not yet); taken out of the listing, as the caller deals with
  // them.
  std::vector<std::string> Take(const std::string& folder, const std::string& name) {
    std::lock_guard lock(mutex_);
    auto [it, first] = folders_.try_emplace(folder);
    if (first) it->second = List(folder);
    const auto found = it->second.find(name);
    if (found == it->second.end()) return {};
    std::vector<std::string> temporaries = std::move(found->second);
    it->second.erase(found);
    return temporaries;
  }

 private:
  using Listing = std::unordered_map<std::string, std::vector<std::string>>;

  static Listing List(const std::string& folder) {
    Listing listing;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return listing;
    while (const dirent* entry = ::readdir(dir)) {
      // ".NAME.kroki-tmp-PID-N...": NAME is up to the last tag.
      const std::string_view entry_name(entry->d_name);
      const std::size_t tag = entry_name.rfind(kTempTag);
      if (entry_name.size() < 2 || entry_name[0] != '.' || tag == std::string_view::npos || tag < 2) continue;
      listing[std::string(entry_name.substr(1, tag - 1))].emplace_back(entry_name);
    }
    ::closedir(dir);
    return listing;
  }

  std::mutex mutex_;
  std::unordered_map<std::string, Listing> folders_;
};

TemporaryListing& Temporaries() {
  static TemporaryListing listing;
  return listing;
}

// Removes the temporaries of folder/name that saves killed before they
// could clean up have left. Best effort: a temporary that cannot be removed
// only takes room, it never stands in the way of this save.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
  const std::string prefix = TempPrefix(name);
  const pid_t self = ::getpid();
  const std::time_t now = std::time(nullptr);
  for (const std::string& entry_name : Temporaries().Take(folder, name)) {
    if (!std::string_view(entry_name).starts_with(prefix)) continue;
    const pid_t owner = TempOwner(std::string_view(entry_name).substr(prefix.size()));
    if (owner == 0) continue;
    const std::string path = (fs::path(folder) / entry_name).string();
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    const bool old = now - status.st_mtime > kStaleSeconds;
    if (owner == self && !old) continue;
    if (owner != self && ProcessLives(owner) && !old) continue;
    ::unlink(path.c_str());
  }
}

}  // namespace

std::string SystemErrorText(int error) {
  if (error == ENOSPC) return "No space left on device";
  if (error == EFBIG) return "No space left on device (the file size limit is reached)";
  return std::system_category().message(error);
}

AtomicFile::AtomicFile(const std::string& target) : target_(target), resolved_(target) {
  // Follow the links: the file a link names gets the content, so the link
  // stays a link. A dangling link is followed too; its file is created.
  for (int hop = 0;; ++hop) {
    struct stat status {};
    if (::lstat(resolved_.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    if (hop == kMaxLinkHops) Fail("cannot follow its symbolic links", ELOOP);
    std::error_code error;
    const fs::path link = fs::read_symlink(resolved_, error);
    if (error) Fail("cannot read its symbolic link", error.value());
    resolved_ = link.is_absolute() ? link.string() : (fs::path(FolderOf(resolved_)) / link).string();
  }
  const std::string name = fs::path(resolved_).filename().string();
  if (name.empty() || name == "." || name == "..") {
    throw FileError(target_ + ": cannot write the file: the path names a folder");
  }

  struct stat status {};
  if (::stat(resolved_.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) throw FileError(target_ + ": cannot write the file: it is not a regular file");
    keep_mode_ = true;
    mode_ = status.st_mode & 07777;
  } else if (errno != ENOENT) {
    Fail("cannot look at the file", errno);
  }

  const std::string folder = FolderOf(resolved_);
  RemoveStaleTemporaries(folder, name);
  temp_ = (fs::path(folder) /
           (TempPrefix(name) + std::to_string(::getpid()) + "-" + std::to_string(save_counter.fetch_add(1) + 1)))
              .string();
  // A file that exists may be private: its new content stays private until
  // Commit gives it the old mode. A new file is made with the usual mode.
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, keep_mode_ ? 0600 : 0666);
  if (fd_ < 0) {
    const int error = errno;
    temp_.clear();  // nothing of ours to remove
    Fail("cannot create a file in its folder", error);
  }
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void AtomicFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw FileError(target_ + ": cannot write the file: it is closed");
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write the file", errno);
    }
    // No progress without an error is a device without room.
    if (written == 0) Fail("cannot write the file", ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void AtomicFile::Commit() {
  if (committed_) return;
  if (fd_ >= 0) {
    // Some file systems report a failed write only at close.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) Fail("cannot write the file", errno);
  }
  // The content may have been written under the name by a library, which
  // may have replaced the file we made, so the file is opened anew.
  const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot reopen the written file", errno);
  int error = 0;
  if (keep_mode_ && ::fchmod(fd, mode_) != 0) error = errno;
  // A full disk may show only here, when the data reach the disk.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  ::close(fd);
  if (error != 0) Fail("cannot write the file", error);
  if (::rename(temp_.c_str(), resolved_.c_str()) != 0) Fail("cannot replace the file", errno);
  committed_ = true;
  // Makes the rename durable. The file is replaced by now, so a folder that
  // cannot be flushed is no failure of the save.
  const int folder = ::open(FolderOf(resolved_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

std::string AtomicFile::NamingTarget(std::string message) const {
  if (temp_.empty()) return message;
  for (std::size_t at = message.find(temp_); at != std::string::npos; at = message.find(temp_, at + target_.size())) {
    message.replace(at, temp_.size(), target_);
  }
  return message;
}

void AtomicFile::Fail(const std::string& what, int error) const {
  throw FileError(target_ + ": " + what + ": " + SystemErrorText(error));
}

void WriteFileAtomically(const std::string& target, std::string_view bytes) {
  AtomicFile file(target);
  file.Write(bytes);
  file.Commit();
}

}  // namespace kroki::host
