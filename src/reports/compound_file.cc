/*
 * Wraps a finished workbook stream in a compound document, built wholly in memory. CompoundFile
 * pads the stream, settles how many sectors each part takes, derives the first sector of each part
 * from those counts and fills the allocation table before it writes anything. The parts are then
 * appended in the order header, stream, directory, allocation table, DIFAT, and this order must
 * match the computed positions, because the header and the table refer to them by number. Sector
 * numbers leave out the header: sector 0 is the one right after it.
 */
#include "reports/compound_file.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kroki::reports {
namespace {

constexpr std::size_t kSectorSize = 512;
constexpr std::size_t kMiniStreamCutoff = 4096;
constexpr std::size_t kHeaderDifatEntries = 109;
// 512 / 4 = 128 sector numbers, so one allocation-table sector accounts for 128 sectors of the
// file.
constexpr std::size_t kEntriesPerSector = kSectorSize / 4;
// A DIFAT sector lists 127 allocation-table sectors and, last, the next
// DIFAT sector.
constexpr std::size_t kDifatEntriesPerSector = kEntriesPerSector - 1;
constexpr std::size_t kDirectoryEntrySize = 128;

constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
// The same bits as kFreeSector, but used for links between directory entries, not for sectors.
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

// Overwrites in place and does not grow out, which must already reach at + 2 bytes.
void Put16(std::string& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>(value >> 8);
}

void PutLe32(std::string& out, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) out[at + static_cast<std::size_t>(k)] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

std::size_t SectorsFor(std::size_t bytes) { return (bytes + kSectorSize - 1) / kSectorSize; }

// One 128-byte directory entry. name is ASCII here ("Root Entry",
// "Workbook"), stored as UTF-16LE with its terminating zero.
std::string DirectoryEntry(std::string_view name, std::uint8_t type, std::uint32_t child, std::uint32_t start,
                           std::uint32_t size) {
  std::string entry(kDirectoryEntrySize, '\0');
  // Only the even bytes are set; the zero fill supplies the high bytes of UTF-16LE. The name field
  // ends at 0x40, so 31 characters and the terminator are the most that fit.
  for (std::size_t k = 0; k < name.size(); ++k) entry[2 * k] = name[k];
  // Length in bytes with the terminator: "Workbook" gives 2 * (8 + 1) = 18.
  Put16(entry, 0x40, static_cast<std::uint16_t>(2 * (name.size() + 1)));
  entry[0x42] = static_cast<char>(type);
  entry[0x43] = 1;  // black in the red-black tree
  PutLe32(entry, 0x44, kNoStream);
  PutLe32(entry, 0x48, kNoStream);
  PutLe32(entry, 0x4C, child);
  PutLe32(entry, 0x74, start);
  PutLe32(entry, 0x78, size);
  return entry;
}

// The links must be set even here, since a zero would point to entry 0, the root.
std::string UnusedDirectoryEntry() {
  std::string entry(kDirectoryEntrySize, '\0');
  PutLe32(entry, 0x44, kNoStream);
  PutLe32(entry, 0x48, kNoStream);
  PutLe32(entry, 0x4C, kNoStream);
  return entry;
}

}  // namespace

std::string CompoundFile(std::string_view workbook) {
  std::string stream(workbook);
  // Must come before the sectors are counted: the directory entry records the padded size, and a
  // size below the cutoff would send readers to the mini stream.
  if (stream.size() < kMiniStreamCutoff) stream.resize(kMiniStreamCutoff, '\0');

  // Sectors in file order: the stream, the directory (one sector: the root
  // and the stream, two unused entries), the allocation table, the DIFAT.
  const std::size_t stream_sectors = SectorsFor(stream.size());
  const std::size_t directory_sectors = 1;
  std::size_t fat_sectors = 1;
  std::size_t difat_sectors = 0;
  // The table and DIFAT sectors need table entries themselves, so the counts are raised until they
  // cover their own sectors too. With 127 stream sectors the total is 129, which needs 2 table
  // sectors; the next pass finds 130, still 2, and stops.
  for (;;) {
    const std::size_t total = stream_sectors + directory_sectors + fat_sectors + difat_sectors;
    const std::size_t needed_fat = (total + kEntriesPerSector - 1) / kEntriesPerSector;
    const std::size_t needed_difat =
        needed_fat > kHeaderDifatEntries
            ? (needed_fat - kHeaderDifatEntries + kDifatEntriesPerSector - 1) / kDifatEntriesPerSector
            : 0;
    if (needed_fat <= fat_sectors && needed_difat <= difat_sectors) break;
    fat_sectors = std::max(fat_sectors, needed_fat);
    difat_sectors = std::max(difat_sectors, needed_difat);
  }
  const std::size_t first_directory = stream_sectors;
  const std::size_t first_fat = first_directory + directory_sectors;
  const std::size_t first_difat = first_fat + fat_sectors;

  std::vector<std::uint32_t> fat(fat_sectors * kEntriesPerSector, kFreeSector);
  for (std::size_t s = 0; s < stream_sectors; ++s) {
    // The stream lies in one run from sector 0, so each entry names the next sector and the last
    // ends the chain.
    fat[s] = s + 1 < stream_sectors ? static_cast<std::uint32_t>(s + 1) : kEndOfChain;
  }
  fat[first_directory] = kEndOfChain;
  for (std::size_t s = 0; s < fat_sectors; ++s) fat[first_fat + s] = kFatSector;
  for (std::size_t s = 0; s < difat_sectors; ++s) fat[first_difat + s] = kDifatSector;

  std::string header(kSectorSize, '\0');
  constexpr std::array<unsigned char, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (std::size_t k = 0; k < kSignature.size(); ++k) header[k] = static_cast<char>(kSignature[k]);
  Put16(header, 0x18, 0x003E);  // minor version
  Put16(header, 0x1A, 0x0003);  // major version: 512-byte sectors
  Put16(header, 0x1C, 0xFFFE);  // little-endian
  Put16(header, 0x1E, 9);       // sector size 2^9
  Put16(header, 0x20, 6);       // mini sector size 2^6
  PutLe32(header, 0x2C, static_cast<std::uint32_t>(fat_sectors));
  PutLe32(header, 0x30, static_cast<std::uint32_t>(first_directory));
  PutLe32(header, 0x38, kMiniStreamCutoff);
  PutLe32(header, 0x3C, kEndOfChain);  // no mini allocation table
  PutLe32(header, 0x44, difat_sectors > 0 ? static_cast<std::uint32_t>(first_difat) : kEndOfChain);
  PutLe32(header, 0x48, static_cast<std::uint32_t>(difat_sectors));
  for (std::size_t k = 0; k < kHeaderDifatEntries; ++k) {
    PutLe32(header, 0x4C + 4 * k, k < fat_sectors ? static_cast<std::uint32_t>(first_fat + k) : kFreeSector);
  }

  std::string file = header;
  file.reserve(kSectorSize * (1 + first_difat + difat_sectors));
  file += stream;
  // Fills up the last stream sector so that the directory starts on a sector boundary: 5000 bytes
  // take 10 sectors, and the file grows to 11 * 512 = 5632 bytes with the header.
  file.resize(kSectorSize * (1 + stream_sectors), '\0');

  // Child 1 is the index of the "Workbook" entry that follows. With no mini stream, the root has
  // an empty chain and size 0.
  file += DirectoryEntry("Root Entry", 5, 1, kEndOfChain, 0);
  file += DirectoryEntry("Workbook", 2, kNoStream, 0, static_cast<std::uint32_t>(stream.size()));
  file += UnusedDirectoryEntry();
  file += UnusedDirectoryEntry();

  std::string sector(kSectorSize, '\0');
  for (std::size_t s = 0; s < fat_sectors; ++s) {
    for (std::size_t k = 0; k < kEntriesPerSector; ++k) PutLe32(sector, 4 * k, fat[s * kEntriesPerSector + k]);
    file += sector;
  }
  for (std::size_t d = 0; d < difat_sectors; ++d) {
    for (std::size_t k = 0; k < kDifatEntriesPerSector; ++k) {
      // The list goes on where the header stops: DIFAT sector 0 begins with table sector 109, the
      // next with 236.
      const std::size_t listed = kHeaderDifatEntries + d * kDifatEntriesPerSector + k;
      PutLe32(sector, 4 * k, listed < fat_sectors ? static_cast<std::uint32_t>(first_fat + listed) : kFreeSector);
    }
    PutLe32(sector, 4 * kDifatEntriesPerSector,
            d + 1 < difat_sectors ? static_cast<std::uint32_t>(first_difat + d + 1) : kEndOfChain);
    file += sector;
  }
  return file;
}

}  // namespace kroki::reports
