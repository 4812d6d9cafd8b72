/*
 * Turns lists of rows into sheets that fit the limits of the workbook format, then serialises and
 * saves them. Each input sheet is checked for width, given a legal name and split by row count;
 * every resulting piece then passes through one shared set of folded names that keeps them unique.
 * Saving runs this preparation itself, so callers pass raw sheets.
 */
#include "reports/xls_writer.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <string_view>

#include "host/atomic_file.h"
#include "host/utf8.h"
#include "reports/biff_workbook.h"
#include "reports/compound_file.h"
#include "reports/report_error.h"

namespace kroki::reports {
namespace {

constexpr std::string_view kForbiddenInName = "[]:*?/\\";
constexpr std::string_view kDefaultSheetName = "Sayfa";

// name without the characters a sheet name may not hold.
std::string Sanitised(const std::string& name) {
  std::string clean = name;
  // Working byte by byte is sound in UTF-8: the forbidden characters are ASCII, and bytes of
  // multi-byte characters are all 0x80 or above.
  for (char& c : clean) {
    if (kForbiddenInName.find(c) != std::string_view::npos) c = '_';
  }
  if (!clean.empty() && clean.front() == '\'') clean.front() = '_';
  if (!clean.empty() && clean.back() == '\'') clean.back() = '_';
  return clean;
}

// The longest start of name (whole code points) that takes at most units
// UTF-16 code units.
std::string CutToUnits(const std::string& name, std::size_t units) {
  std::size_t used = 0;
  std::size_t i = 0;
  while (i < name.size()) {
    std::size_t next = i;
    const char32_t cp = host::NextUtf8(name, next).value_or(0xFFFD);
    // Code points beyond U+FFFF take a surrogate pair; with 30 of 31 units used, such a character
    // is left out whole rather than split.
    const std::size_t width = cp >= 0x10000 ? 2 : 1;
    if (used + width > units) break;
    used += width;
    i = next;
  }
  return name.substr(0, i);
}

// The key under which Excel takes two names for the same: letters folded
// to lower case (ASCII, Latin-1 and Latin Extended-A, which hold the
// Turkish letters).
std::u16string CaseFolded(const std::string& name) {
  std::u16string units = Utf16(name);
  for (char16_t& u : units) {
    // 0xD7 is the multiplication sign, which sits among the Latin-1 capitals but has no lower
    // case.
    if ((u >= u'A' && u <= u'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) {
      u = static_cast<char16_t>(u + 0x20);
    } else if (u >= 0x100 && u <= 0x17F) {
      // Latin Extended-A pairs each capital with the next code, but the capital's parity changes
      // between ranges: 0x11E becomes 0x11F, while 0x139 becomes 0x13A.
      const bool upper_even = (u <= 0x137) || (u >= 0x14A && u <= 0x177);
      const bool upper_odd = (u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E);
      if ((upper_even && u % 2 == 0) || (upper_odd && u % 2 == 1)) u = static_cast<char16_t>(u + 1);
      if (u == 0x178) u = 0xFF;
    }
  }
  return units;
}

// base, cut so that base + suffix fits a sheet name.
std::string WithSuffix(const std::string& base, const std::string& suffix) {
  // The suffix's byte count stands for UTF-16 units, so it must be ASCII and shorter than the
  // limit; " (2)" leaves 27 of 31 units for base.
  return CutToUnits(base, kMaxSheetNameUnits - suffix.size()) + suffix;
}

void CheckColumns(const Sheet& sheet) {
  std::size_t widest = sheet.captions.size();
  // Rows may be wider than the captions, so each one is measured.
  for (const auto& row : sheet.rows) widest = std::max(widest, row.size());
  if (widest > kMaxSheetColumns) {
    throw ReportError("\"" + sheet.name + "\" listesi " + std::to_string(widest) +
                      " sütun taşıyor; bir Excel sayfası en çok " + std::to_string(kMaxSheetColumns) + " sütun alır");
  }
}

}  // namespace

std::vector<Sheet> PrepareSheets(const std::vector<Sheet>& sheets) {
  std::vector<Sheet> prepared;
  std::set<std::u16string> taken;
  const auto add = [&](Sheet sheet) {
    const std::string base = sheet.name;
    // Each attempt starts again from base, so suffixes don't pile up while n rises. A continuation
    // name already taken, such as "Liste (2)", becomes "Liste (2) (2)".
    for (int n = 2; !taken.insert(CaseFolded(sheet.name)).second; ++n) {
      sheet.name = WithSuffix(base, " (" + std::to_string(n) + ")");
    }
    prepared.push_back(std::move(sheet));
  };
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    const Sheet& sheet = sheets[s];
    CheckColumns(sheet);
    std::string base = Sanitised(sheet.name);
    if (base.empty()) base = std::string(kDefaultSheetName) + std::to_string(s + 1);
    const std::size_t per_sheet = kMaxSheetRows - (sheet.captions.empty() ? 0 : 1);
    // Rounds up: with captions a sheet holds 65,535 rows, so 65,536 rows need two parts. The
    // minimum of one keeps a sheet that has no rows.
    const std::size_t parts = std::max<std::size_t>(1, (sheet.rows.size() + per_sheet - 1) / per_sheet);
    for (std::size_t part = 0; part < parts; ++part) {
      Sheet piece;
      piece.name =
          part == 0 ? CutToUnits(base, kMaxSheetNameUnits) : WithSuffix(base, " (" + std::to_string(part + 1) + ")");
      piece.captions = sheet.captions;
      const std::size_t first = part * per_sheet;
      const std::size_t last = std::min(sheet.rows.size(), first + per_sheet);
      piece.rows.assign(sheet.rows.begin() + static_cast<std::ptrdiff_t>(first),
                        sheet.rows.begin() + static_cast<std::ptrdiff_t>(last));
      add(std::move(piece));
    }
  }
  if (prepared.empty()) add(Sheet{std::string(kDefaultSheetName) + "1", {}, {}});
  return prepared;
}

void WriteXls(const std::string& path, const std::vector<Sheet>& sheets) {
  // The whole workbook is built in memory before the file is touched, so a column error leaves an
  // existing file alone.
  host::WriteFileAtomically(path, CompoundFile(WorkbookStream(PrepareSheets(sheets))));
}

std::string WithXlsExtension(const std::string& path) {
  constexpr std::string_view kExtension = ".xls";
  if (path.size() >= kExtension.size()) {
    const std::string_view end = std::string_view(path).substr(path.size() - kExtension.size());
    // Only path's characters are folded, so kExtension must stay lower case.
    if (std::equal(end.begin(), end.end(), kExtension.begin(),
                   [](char a, char b) { return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + 0x20) : a) == b; })) {
      return path;
    }
  }
  return path + std::string(kExtension);
}

}  // namespace kroki::reports
