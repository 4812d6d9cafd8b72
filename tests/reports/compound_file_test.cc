/*
 * Wraps generated streams with CompoundFile and checks the result from two sides. The file size
 * and two header counts are read here directly, then a Python script compares the stream it finds
 * in the written file with the raw bytes. The sizes lie around points where the container needs
 * more table sectors, so each case carries the counts it expects.
 */
#include "reports/compound_file.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>

#include "test_support.h"

namespace kroki::reports {
namespace {

using testing::TempDir;

// Little-endian: the loop starts at the highest byte, so 11 00 00 00 gives 17. The cast keeps a
// byte of 0x80 or more from being sign-extended over the bits above it.
std::uint32_t Read32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int k = 3; k >= 0; --k)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
  return value;
}

// Bytes that differ from sector to sector, so a sector out of place shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& b : bytes) {
    state = state * 1103515245u + 12345u;
    // The lowest byte of this generator repeats every 256 steps, which would make all 512-byte
    // sectors alike; the top byte does not.
    b = static_cast<char>(state >> 24);
  }
  return bytes;
}

void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct StreamCase {
  std::string name;
  std::size_t size;
  // A table sector holds 128 entries, and the table covers its own sectors too: 2048 stream
  // sectors fill 16, and the extra entries make it 17.
  std::uint32_t fat_sectors;    // allocation-table sectors in the header
  // With 259 table sectors, 150 lie beyond the header's 109, which takes two of these.
  std::uint32_t difat_sectors;  // sectors listing those beyond the first 109
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

class CompoundFileStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(CompoundFileStream, HoldsTheWorkbookStreamAsXlrdReadsIt) {
  const StreamCase& c = GetParam();
  TempDir dir;
  const std::string raw = Pattern(c.size);
  const std::string file = CompoundFile(raw);

  EXPECT_EQ(file.size() % 512, 0u);
  EXPECT_EQ(Read32(file, 0x2C), c.fat_sectors);
  EXPECT_EQ(Read32(file, 0x48), c.difat_sectors);

  WriteAll(dir.File("book.ole"), file);
  WriteAll(dir.File("raw.bin"), raw);
  const testing::CommandResult read = testing::Run(
      testing::Python() + " " + testing::ShellQuote(testing::SourcePath("tests/reports/xls_oracle.py")) + " stream " +
      testing::ShellQuote(dir.File("book.ole")) + " " + testing::ShellQuote(dir.File("raw.bin")));
  EXPECT_EQ(read.exit_code, 0) << read.output;
  EXPECT_EQ(read.output, "same\n");
}

// 13,952 sectors fill the 109 allocation-table sectors the header lists;
// one DIFAT sector lists 127 more.
INSTANTIATE_TEST_SUITE_P(Sizes, CompoundFileStream,
                         ::testing::Values(StreamCase{"SmallStreamPaddedToFourKilobytes", 100, 1, 0},
                                           StreamCase{"ExactlyFourKilobytes", 4096, 1, 0},
                                           StreamCase{"OneByteIntoALastSector", 512 * 20 + 1, 1, 0},
                                           StreamCase{"AMegabyteOverSeveralTableSectors", 1 << 20, 17, 0},
                                           StreamCase{"EightMegabytesNeedADifatSector", 8 << 20, 130, 1},
                                           StreamCase{"SixteenMegabytesNeedTwoDifatSectors", 16 << 20, 259, 2}),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kroki::reports
