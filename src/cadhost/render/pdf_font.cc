/*
 * Rebuilds a TrueType file table by table. FontWithoutControlValueProgram walks the table
 * directory, collects the tables it keeps, passes 'name' through RenamedNames, and then writes a
 * new directory with fresh offsets and checksums, followed by the table data. The byte readers do
 * no bounds checks of their own, so sizes are compared before each group of reads. Input that
 * fails such a test gives nullopt, not a partial font.
 */
#include "cadhost/render/pdf_font.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kroki::cadhost::render {
namespace {

// Big-endian; at + 1 must lie inside data. The unsigned casts keep bytes from 0x80 up from being
// sign-extended where char is signed.
std::uint16_t U16(std::string_view data, std::size_t at) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(data[at]) << 8) |
                                    static_cast<unsigned char>(data[at + 1]));
}

std::uint32_t U32(std::string_view data, std::size_t at) {
  return (static_cast<std::uint32_t>(U16(data, at)) << 16) | U16(data, at + 2);
}

// Higher bits are dropped silently, so the caller has to keep value within 16 bits.
void PutU16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
  out.push_back(static_cast<char>(value & 0xFF));
}

void PutU32(std::string& out, std::uint32_t value) {
  PutU16(out, value >> 16);
  PutU16(out, value & 0xFFFF);
}

// Sum of big-endian 32-bit words modulo 2^32. A short last word counts as if filled with zeros: 01
// 02 03 adds 0x01020300, which agrees with the padding written after each table.
std::uint32_t CheckSum(std::string_view table) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < table.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      word = (word << 8) | (i + k < table.size() ? static_cast<unsigned char>(table[i + k]) : 0u);
    }
    sum += word;
  }
  return sum;
}

// The 'name' table with prefix put before the names that say which font
// it is: family (1), full name (4), PostScript name (6, without spaces),
// typographic family (16). Strings of the Unicode and Windows platforms
// are UTF-16BE, those of the Macintosh platform single bytes.
std::optional<std::string> RenamedNames(std::string_view table, std::string_view prefix) {
  if (table.size() < 6 || U16(table, 0) != 0) return std::nullopt;
  const std::size_t count = U16(table, 2);
  const std::size_t strings = U16(table, 4);
  if (6 + count * 12 > table.size() || strings > table.size()) return std::nullopt;
  std::string records;
  std::string storage;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + i * 12;
    const std::uint16_t platform = U16(table, at);
    const std::uint16_t name = U16(table, at + 6);
    const std::size_t length = U16(table, at + 8);
    const std::size_t offset = U16(table, at + 10);
    if (strings + offset + length > table.size()) return std::nullopt;
    std::string text(table.substr(strings + offset, length));
    if (name == 1 || name == 4 || name == 6 || name == 16) {
      std::string added;
      for (const char c : prefix) {
        if (name == 6 && c == ' ') continue;
        // A zero high byte turns an ASCII character into UTF-16BE: 'K' becomes 00 4B. This holds
        // for an ASCII prefix only.
        if (platform != 1) added.push_back('\0');
        added.push_back(c);
      }
      text = added + text;
    }
    // Lengths and offsets are 16-bit fields. Records that shared one string each get their own
    // copy here, so storage can outgrow the original.
    if (storage.size() + text.size() > 0xFFFF) return std::nullopt;
    // Platform, encoding, language and name number stay as they were, and so does the order of the
    // records.
    records.append(table.substr(at, 8));
    PutU16(records, static_cast<std::uint32_t>(text.size()));
    PutU16(records, static_cast<std::uint32_t>(storage.size()));
    storage += text;
  }
  std::string out;
  PutU16(out, 0);
  PutU16(out, static_cast<std::uint32_t>(count));
  PutU16(out, static_cast<std::uint32_t>(6 + count * 12));
  return out + records + storage;
}

}  // namespace

std::optional<std::string> FontWithoutControlValueProgram(std::string_view font, std::string_view prefix) {
  if (font.size() < 12) return std::nullopt;
  const std::uint32_t version = U32(font, 0);
  if (version != 0x00010000 && version != 0x74727565) return std::nullopt;  // TrueType outlines only
  const std::size_t count = U16(font, 4);
  if (12 + count * 16 > font.size()) return std::nullopt;
  // Dropping an entry leaves the others in order, so a directory sorted by tag stays sorted.
  std::vector<std::pair<std::string, std::string>> tables;  // tag, contents; in directory order
  bool renamed = false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 12 + i * 16;
    std::string tag(font.substr(at, 4));
    const std::size_t offset = U32(font, at + 8);
    const std::size_t length = U32(font, at + 12);
    // Subtracting instead of adding keeps the test from wrapping where size_t has 32 bits.
    if (offset > font.size() || length > font.size() - offset) return std::nullopt;
    if (tag == "prep") continue;
    std::string contents(font.substr(offset, length));
    if (tag == "name") {
      std::optional<std::string> names = RenamedNames(contents, prefix);
      if (!names) return std::nullopt;
      contents = std::move(*names);
      renamed = true;
    }
    // The checksum of 'head' is defined with this field zero, so it must be cleared before
    // CheckSum runs below.
    if (tag == "head" && contents.size() >= 12) contents.replace(8, 4, std::string(4, '\0'));  // checkSumAdjustment
    tables.emplace_back(std::move(tag), std::move(contents));
  }
  // Without a 'name' table the copy could not be told from the installed font.
  if (!renamed || tables.empty()) return std::nullopt;

  const std::size_t kept = tables.size();
  // The largest power of two not above kept, as an exponent. 13 tables give selector 3, search
  // range 128 and a remainder of 208 - 128 = 80.
  std::uint32_t selector = 0;
  while ((2u << selector) <= kept) ++selector;
  const std::uint32_t search_range = 16u << selector;
  std::string out;
  PutU32(out, version);
  PutU16(out, static_cast<std::uint32_t>(kept));
  PutU16(out, search_range);
  PutU16(out, selector);
  PutU16(out, static_cast<std::uint32_t>(kept * 16 - search_range));
  // Offsets count from the start of the file, so data begins after the directory: at 220 for 13
  // tables.
  std::size_t offset = 12 + kept * 16;
  std::string data;
  for (const auto& [tag, contents] : tables) {
    out += tag;
    PutU32(out, CheckSum(contents));
    PutU32(out, static_cast<std::uint32_t>(offset + data.size()));
    PutU32(out, static_cast<std::uint32_t>(contents.size()));
    data += contents;
    // Pads to a multiple of four so that the next table starts aligned: 5 bytes get 3 more, 8 get
    // none. The length in the directory leaves the padding out.
    data.append((4 - contents.size() % 4) % 4, '\0');
  }
  return out + data;
}

}  // namespace kroki::cadhost::render
