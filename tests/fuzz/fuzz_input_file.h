// A file holding the fuzzer's current input: the readers take paths.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kroki::fuzz {

// Writes the input to one temporary file per process (named with the
// extension the reader expects) and returns its path.
inline const std::string& WriteInput(const std::uint8_t* data, std::size_t size, const char* extension) {
  static const std::string path = [extension] {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/kroki-fuzz-" + std::to_string(::getpid()) + extension;
  }();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  return path;
}

}  // namespace kroki::fuzz
