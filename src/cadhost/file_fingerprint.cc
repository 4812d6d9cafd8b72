#include "cadhost/file_fingerprint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
  // FNV-1a over the bytes, eight at a time: not a defence against
  // forgery, only a way to see another writer's save (the prints are
  // compared within one run of the program, never stored).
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
    // Eight bytes a step (the read's size keeps the steps aligned to the
    // file but for its last piece): a drawing of a million objects is
    // 80 MB, read once after each save.
    const auto n = static_cast<std::size_t>(got);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, buffer.data() + i, 8);
      hash = (hash ^ word) * 1099511628211ull;
    }
    for (; i < n; ++i) hash = (hash ^ buffer[i]) * 1099511628211ull;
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
