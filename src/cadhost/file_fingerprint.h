// The fingerprint of a file: what it held when it was read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kroki::cadhost {

// What a drawing file held when it was read: enough to tell, before the
// file is saved over, whether someone else has written it since.
struct FileFingerprint {
  std::uintmax_t size = 0;
  std::uint64_t hash = 0;  // of all its bytes

  // Same size and bytes. The modification time is not compared: a copy or
  // a touch that kept the content is no change.
  bool SameContent(const FileFingerprint& other) const { return size == other.size && hash == other.hash; }
};

// The fingerprint of the file at path, nothing when it cannot be read.
std::optional<FileFingerprint> FingerprintOf(const std::string& path);

// What the file system says of a file (links followed), read without
// reading the file: the same file, untouched since, has the same stamp.
// Any write changes its size or its modification time (nanoseconds), so
// a stamp taken right after our own save tells whether anyone wrote the
// file since, at the cost of one stat instead of reading every byte.
struct FileStamp {
  std::uintmax_t device = 0;
  std::uintmax_t inode = 0;
  std::uintmax_t size = 0;
  std::int64_t modified_ns = 0;
  std::uintmax_t links = 0;  // hard links: a file with several names

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the regular file at path, nothing when there is none.
std::optional<FileStamp> StampOf(const std::string& path);

}  // namespace kroki::cadhost
