#include "reports/biff_workbook.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "host/utf8.h"

namespace kroki::reports {
namespace {

// Record types.
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kCodepage = 0x0042;
constexpr std::uint16_t kWindow1 = 0x003D;
constexpr std::uint16_t kFont = 0x0031;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kStyle = 0x0293;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kColInfo = 0x007D;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kWindow2 = 0x023E;

// The most data bytes one record carries.
constexpr std::size_t kMaxRecordData = 8224;
constexpr std::size_t kRecordHeader = 4;

// BOF kinds.
constexpr std::uint16_t kWorkbookGlobals = 0x0005;
constexpr std::uint16_t kWorksheet = 0x0010;

// Cell formats: 15 style formats, then the default cell format and the
// bold one of the captions. Font index 4 does not exist in BIFF, so the
// fifth font record (bold) is font 5.
constexpr std::uint16_t kDefaultXf = 15;
constexpr std::uint16_t kCaptionXf = 16;
constexpr std::uint16_t kBoldFont = 5;

// Column widths in 1/256 of a character.
constexpr std::size_t kMinColumnChars = 8;
constexpr std::size_t kMaxColumnChars = 60;

void Append16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void Append32(std::string& out, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

void Put32(std::string& out, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) out[at + static_cast<std::size_t>(k)] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

void AppendUnits(std::string& out, std::u16string_view units) {
  for (char16_t unit : units) Append16(out, static_cast<std::uint16_t>(unit));
}

void AppendRecord(std::string& out, std::uint16_t type, std::string_view data) {
  Append16(out, type);
  Append16(out, static_cast<std::uint16_t>(data.size()));
  out += data;
}

std::string Bof(std::uint16_t kind) {
  std::string data;
  Append16(data, 0x0600);  // BIFF8
  Append16(data, kind);
  Append16(data, 0x0DBB);  // build
  Append16(data, 0x07CC);  // year
  Append32(data, 0);       // file history
  Append32(data, 0x06);    // lowest BIFF version that reads the file
  return data;
}

std::string Window1() {
  std::string data;
  Append16(data, 0);       // left
  Append16(data, 0);       // top
  Append16(data, 0x4000);  // width
  Append16(data, 0x2800);  // height
  Append16(data, 0x0038);  // scroll bars and sheet tabs shown
  Append16(data, 0);       // active sheet
  Append16(data, 0);       // first tab shown
  Append16(data, 1);       // selected sheets
  Append16(data, 0x0258);  // tab bar width ratio
  return data;
}

std::string Font(bool bold) {
  std::string data;
  Append16(data, 200);                // 10 pt in twentieths of a point
  Append16(data, bold ? 0x0001 : 0);  // the old bold flag, which readers still look at
  Append16(data, 0x7FFF);             // automatic colour
  Append16(data, bold ? 700 : 400);
  Append16(data, 0);  // no super- or subscript
  data += '\0';       // no underline
  data += '\0';       // family
  data += '\0';       // character set
  data += '\0';
  constexpr std::string_view kName = "Arial";
  data += static_cast<char>(kName.size());
  data += '\0';  // 8-bit characters
  data += kName;
  return data;
}

std::string Xf(std::uint16_t font, bool style, std::uint8_t used_attributes) {
  std::string data;
  Append16(data, font);
  Append16(data, 0);                        // number format General
  Append16(data, style ? 0xFFF5 : 0x0001);  // locked; a style has no parent
  data += static_cast<char>(0x20);          // aligned at the bottom
  data += '\0';
  data += '\0';
  data += static_cast<char>(used_attributes);
  Append32(data, 0);       // no borders
  Append32(data, 0);       // no fill
  Append16(data, 0x20C0);  // pattern colours: automatic
  return data;
}

std::string Window2(bool first) {
  std::string data;
  // Grid, headers, zeros, automatic grid colour, outline symbols; the
  // first sheet is the selected one.
  Append16(data, first ? 0x06B6 : 0x00B6);
  Append16(data, 0);  // top row
  Append16(data, 0);  // left column
  Append16(data, 0x40);
  Append16(data, 0);
  Append16(data, 0);
  Append16(data, 0);
  Append32(data, 0);
  return data;
}

std::u16string Clipped(std::u16string units, std::size_t limit) {
  if (units.size() <= limit) return units;
  std::size_t cut = limit;
  // Never between the halves of a surrogate pair.
  if (cut > 0 && units[cut - 1] >= 0xD800 && units[cut - 1] <= 0xDBFF) --cut;
  units.resize(cut);
  return units;
}

// The shared string table: every distinct text once, in order of first
// use.
class StringTable {
 public:
  std::uint32_t Add(const std::u16string& text) {
    ++total_;
    auto [it, inserted] = index_.try_emplace(text, static_cast<std::uint32_t>(texts_.size()));
    if (inserted) texts_.push_back(&it->first);
    return it->second;
  }

  // Appends SST and CONTINUE records, then EXTSST, to out, which starts at
  // stream position 0. A text does not split its 3-byte header from its
  // first character; its characters continue in the next record after a
  // flag byte (1: 16-bit characters).
  void AppendTo(std::string& out) const {
    std::size_t record_start = out.size();
    const auto data_size = [&] { return out.size() - record_start - kRecordHeader; };
    const auto close = [&] {
      const std::size_t size = data_size();
      out[record_start + 2] = static_cast<char>(size & 0xFF);
      out[record_start + 3] = static_cast<char>(size >> 8);
    };
    const auto open = [&](std::uint16_t type) {
      record_start = out.size();
      Append16(out, type);
      Append16(out, 0);
    };
    open(kSst);
    Append32(out, total_);
    Append32(out, static_cast<std::uint32_t>(texts_.size()));

    const std::size_t bucket = std::max<std::size_t>(8, (texts_.size() + 127) / 128);
    std::string buckets;
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      const std::u16string& text = *texts_[i];
      if (kMaxRecordData - data_size() < 3 + 2) {
        close();
        open(kContinue);
      }
      if (i % bucket == 0) {
        Append32(buckets, static_cast<std::uint32_t>(out.size()));
        Append16(buckets, static_cast<std::uint16_t>(out.size() - record_start));
        Append16(buckets, 0);
      }
      Append16(out, static_cast<std::uint16_t>(text.size()));
      out += '\x01';
      std::size_t done = 0;
      while (done < text.size()) {
        std::size_t room = (kMaxRecordData - data_size()) / 2;
        if (room == 0) {
          close();
          open(kContinue);
          out += '\x01';
          room = (kMaxRecordData - data_size()) / 2;
        }
        const std::size_t part = std::min(room, text.size() - done);
        AppendUnits(out, std::u16string_view(text).substr(done, part));
        done += part;
      }
    }
    close();

    std::string ext;
    Append16(ext, static_cast<std::uint16_t>(bucket));
    ext += buckets;
    AppendRecord(out, kExtSst, ext);
  }

 private:
  std::uint32_t total_ = 0;
  std::unordered_map<std::u16string, std::uint32_t> index_;
  std::vector<const std::u16string*> texts_;
};

// A cell as written: a text's place in the string table or a number.
struct CellRecord {
  std::uint16_t row;
  std::uint16_t column;
  std::uint16_t xf;
  bool is_text;
  std::uint32_t text;
  double number;
};

struct SheetRecords {
  std::vector<CellRecord> cells;
  std::vector<std::size_t> column_chars;  // widest content per column
  std::size_t rows = 0;
};

void Note(SheetRecords& sheet, std::size_t column, std::size_t chars) {
  if (sheet.column_chars.size() <= column) sheet.column_chars.resize(column + 1, 0);
  sheet.column_chars[column] = std::max(sheet.column_chars[column], chars);
}

void AddText(SheetRecords& sheet, StringTable& table, std::size_t row, std::size_t column, const std::string& text,
             std::uint16_t xf) {
  if (text.empty()) return;
  const std::u16string units = Clipped(Utf16(text), kMaxCellTextUnits);
  sheet.cells.push_back(
      {static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(column), xf, true, table.Add(units), 0.0});
  Note(sheet, column, units.size());
}

SheetRecords Collect(const Sheet& sheet, StringTable& table) {
  SheetRecords records;
  std::size_t row = 0;
  if (!sheet.captions.empty()) {
    for (std::size_t c = 0; c < sheet.captions.size(); ++c)
      AddText(records, table, row, c, sheet.captions[c], kCaptionXf);
    ++row;
  }
  for (const auto& cells : sheet.rows) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (const std::string* text = cells[c].Text()) {
        AddText(records, table, row, c, *text, kDefaultXf);
      } else if (const double* number = cells[c].Number(); number && std::isfinite(*number)) {
        records.cells.push_back(
            {static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(c), kDefaultXf, false, 0, *number});
        Note(records, c, 10);
      }
    }
    ++row;
  }
  records.rows = row;
  return records;
}

std::string Worksheet(const SheetRecords& sheet, bool first) {
  std::string out;
  AppendRecord(out, kBof, Bof(kWorksheet));
  for (std::size_t c = 0; c < sheet.column_chars.size(); ++c) {
    const std::size_t chars = std::clamp(sheet.column_chars[c] + 2, kMinColumnChars, kMaxColumnChars);
    std::string data;
    Append16(data, static_cast<std::uint16_t>(c));
    Append16(data, static_cast<std::uint16_t>(c));
    Append16(data, static_cast<std::uint16_t>(chars * 256));
    Append16(data, kDefaultXf);
    Append16(data, 0);
    Append16(data, 0);
    AppendRecord(out, kColInfo, data);
  }
  std::string dimensions;
  Append32(dimensions, 0);
  Append32(dimensions, sheet.cells.empty() ? 0 : static_cast<std::uint32_t>(sheet.rows));
  Append16(dimensions, 0);
  Append16(dimensions, static_cast<std::uint16_t>(sheet.cells.empty() ? 0 : sheet.column_chars.size()));
  Append16(dimensions, 0);
  AppendRecord(out, kDimensions, dimensions);
  for (const CellRecord& cell : sheet.cells) {
    std::string data;
    Append16(data, cell.row);
    Append16(data, cell.column);
    Append16(data, cell.xf);
    if (cell.is_text) {
      Append32(data, cell.text);
      AppendRecord(out, kLabelSst, data);
    } else {
      const auto bits = std::bit_cast<std::uint64_t>(cell.number);
      Append32(data, static_cast<std::uint32_t>(bits & 0xFFFFFFFF));
      Append32(data, static_cast<std::uint32_t>(bits >> 32));
      AppendRecord(out, kNumber, data);
    }
  }
  AppendRecord(out, kWindow2, Window2(first));
  AppendRecord(out, kEof, "");
  return out;
}

}  // namespace

std::u16string Utf16(const std::string& text) {
  std::u16string units;
  units.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = host::NextUtf8(text, i).value_or(0xFFFD);
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x10000) {
      units += static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      units += static_cast<char16_t>(0xD800 + (cp >> 10));
      units += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  return units;
}

std::string WorkbookStream(const std::vector<Sheet>& sheets) {
  StringTable table;
  std::vector<SheetRecords> records;
  records.reserve(sheets.size());
  for (const Sheet& sheet : sheets) records.push_back(Collect(sheet, table));

  std::string out;
  AppendRecord(out, kBof, Bof(kWorkbookGlobals));
  std::string codepage;
  Append16(codepage, 1200);  // UTF-16
  AppendRecord(out, kCodepage, codepage);
  AppendRecord(out, kWindow1, Window1());
  for (int k = 0; k < 4; ++k) AppendRecord(out, kFont, Font(false));
  AppendRecord(out, kFont, Font(true));
  AppendRecord(out, kXf, Xf(0, true, 0));
  for (int k = 1; k < 15; ++k) AppendRecord(out, kXf, Xf(0, true, 0xF4));
  AppendRecord(out, kXf, Xf(0, false, 0));
  AppendRecord(out, kXf, Xf(kBoldFont, false, 0x08));
  AppendRecord(out, kStyle, std::string("\x00\x80\x00\xFF", 4));  // "Normal" is cell format 0

  // The sheet list carries each sheet's stream position, known once the
  // globals are complete.
  std::vector<std::size_t> position_fields;
  for (const Sheet& sheet : sheets) {
    const std::u16string name = Utf16(sheet.name);
    std::string data;
    Append32(data, 0);
    data += '\0';  // visible
    data += '\0';  // worksheet
    data += static_cast<char>(name.size());
    data += '\x01';  // 16-bit characters
    AppendUnits(data, name);
    position_fields.push_back(out.size() + kRecordHeader);
    AppendRecord(out, kBoundSheet, data);
  }
  table.AppendTo(out);
  AppendRecord(out, kEof, "");

  for (std::size_t s = 0; s < records.size(); ++s) {
    Put32(out, position_fields[s], static_cast<std::uint32_t>(out.size()));
    out += Worksheet(records[s], s == 0);
  }
  return out;
}

}  // namespace kroki::reports
