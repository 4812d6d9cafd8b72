#include "cadhost/file_fingerprint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace kroki::cadhost {

std::optional<FileFingerprint> FingerprintOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  FileFingerprint print;
  // FNV-1a over the bytes: not a defence against forgery, only a way to
  // see another writer's save.
  std::uint64_t hash = 14695981039346656037ull;
  std::vector<unsigned char> buffer(1 << 16);
  std::uintmax_t size = 0;
  while (true) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    for (ssize_t i = 0; i < got; ++i) hash = (hash ^ buffer[static_cast<std::size_t>(i)]) * 1099511628211ull;
    size += static_cast<std::uintmax_t>(got);
  }
  ::close(fd);
  print.size = size;
  print.hash = hash;
  return print;
}

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  FileStamp stamp;
  stamp.device = static_cast<std::uintmax_t>(status.st_dev);
  stamp.inode = static_cast<std::uintmax_t>(status.st_ino);
  stamp.size = static_cast<std::uintmax_t>(status.st_size);
  stamp.modified_ns = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  stamp.links = static_cast<std::uintmax_t>(status.st_nlink);
  return stamp;
}

}  // namespace kroki::cadhost
