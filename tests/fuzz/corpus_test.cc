// Replays the fuzzers' corpus through the readers in the ordinary build:
// every input that once crashed or ran away stays a test without clang.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cadhost/dxf.h"
#include "cadhost/ncz.h"
#include "host/errors.h"
#include "test_support.h"

namespace kroki::cadhost {
namespace {

std::vector<std::string> CorpusFiles(const std::string& target) {
  std::vector<std::string> files;
  const std::filesystem::path folder(kroki::testing::SourcePath("tests/fuzz/corpus/" + target));
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  return files;
}

// Copies a corpus file to a name with the reader's extension (corpus files
// are named by their content's hash) and reads it.
template <typename Reader>
void ExpectEveryInputReadsOrIsRefused(const std::string& target, const char* extension, Reader read) {
  kroki::testing::TempDir dir;
  const std::vector<std::string> files = CorpusFiles(target);
  EXPECT_FALSE(files.empty());
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string copy = dir.File("input" + std::string(extension));
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
    try {
      read(copy);
    } catch (const host::HostError& e) {
      EXPECT_NE(std::string(e.what()).find(copy), std::string::npos) << e.what();
    }
  }
}

TEST(FuzzCorpus, EveryDxfInputReadsOrIsRefusedNamingTheFile) {
  ExpectEveryInputReadsOrIsRefused("dxf", ".dxf", [](const std::string& path) { ReadDxf(path); });
}

TEST(FuzzCorpus, EveryNczInputReadsOrIsRefusedNamingTheFile) {
  ExpectEveryInputReadsOrIsRefused("ncz", ".ncz", [](const std::string& path) { ReadNcz(path); });
}

}  // namespace
}  // namespace kroki::cadhost
