// libFuzzer target: the .ncz reader. Any input must end in a document or
// a host::HostError (FileError) naming the file; a crash, a sanitizer
// report, a timeout or a runaway allocation is a finding.
#include <cstddef>
#include <cstdint>

#include "cadhost/ncz.h"
#include "fuzz_input_file.h"
#include "host/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = kroki::fuzz::WriteInput(data, size, ".ncz");
  try {
    kroki::cadhost::ReadNcz(path);
  } catch (const kroki::host::HostError&) {
    // A refused file: what the reader is for.
  }
  return 0;
}
