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

}  // namespace kroki::cadhost
