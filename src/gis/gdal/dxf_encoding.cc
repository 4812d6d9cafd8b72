#include "gis/gdal/dxf_encoding.h"

#include <charconv>
#include <cstddef>
#include <fstream>
#include <string_view>

namespace kroki::gis::gdal {
namespace {

// $ACADVER is the first header variable and $DWGCODEPAGE follows within a
// few lines; a whole R2018 HEADER section is some 20 KiB. Past this the
// file is not what we take it for.
constexpr std::size_t kMaxScanBytes = 256 * 1024;
// DXF lines are short: group codes, names and values.
constexpr std::size_t kMaxLineBytes = 4096;
// The first release whose text is UTF-8: R2007, AC1021.
constexpr int kFirstUtf8Release = 1021;

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsAsciiNoCase(text.substr(0, prefix.size()), prefix);
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Group code and value pairs from the start of an ASCII DXF, within the
// byte budget.
class PairReader {
 public:
  explicit PairReader(std::istream& in) : in_(in) {}

  // False at the end of the file, past the budget, on a line too long or a
  // group code that is not a number.
  bool Next(int& code, std::string& value) {
    std::string line;
    if (!ReadLine(line)) return false;
    const std::string_view code_text = Trimmed(line);
    const auto [end, error] = std::from_chars(code_text.data(), code_text.data() + code_text.size(), code);
    if (error != std::errc() || end != code_text.data() + code_text.size()) return false;
    if (!ReadLine(line)) return false;
    value = std::string(Trimmed(line));
    return true;
  }

 private:
  bool ReadLine(std::string& line) {
    line.clear();
    char c = 0;
    while (in_.get(c)) {
      if (++read_ > kMaxScanBytes) return false;
      if (c == '\n') return true;
      if (line.size() == kMaxLineBytes) return false;
      line += c;
    }
    return !line.empty();
  }

  std::istream& in_;
  std::size_t read_ = 0;
};

// GDAL's (iconv's) name of the code page a $DWGCODEPAGE value names, or ""
// for one we do not know.
std::string CodePageEncoding(std::string_view code_page) {
  if (EqualsAsciiNoCase(code_page, "UTF-8") || EqualsAsciiNoCase(code_page, "UTF8")) return "UTF-8";
  if (StartsWithAsciiNoCase(code_page, "ANSI_") && AllDigits(code_page.substr(5))) {
    return "CP" + std::string(code_page.substr(5));
  }
  if (StartsWithAsciiNoCase(code_page, "DOS") && AllDigits(code_page.substr(3))) {
    return "CP" + std::string(code_page.substr(3));
  }
  return "";
}

// The release number of an $ACADVER value ("AC1032" → 1032), 0 when it is
// none.
int ReleaseNumber(std::string_view version) {
  if (!StartsWithAsciiNoCase(version, "AC") || !AllDigits(version.substr(2))) return 0;
  int number = 0;
  std::from_chars(version.data() + 2, version.data() + version.size(), number);
  return number;
}

}  // namespace

std::optional<DxfEncoding> DetectDxfEncoding(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // A byte order mark some writers put first.
  char bom[3] = {};
  if (!in.read(bom, 3) || std::string_view(bom, 3) != "\xEF\xBB\xBF") {
    in.clear();
    in.seekg(0);
  }
  PairReader reader(in);
  int code = 0;
  std::string value;
  // Comments (999) may stand before the first section.
  do {
    if (!reader.Next(code, value)) return std::nullopt;
  } while (code == 999);
  if (code != 0 || !EqualsAsciiNoCase(value, "SECTION")) return std::nullopt;
  if (!reader.Next(code, value) || code != 2 || !EqualsAsciiNoCase(value, "HEADER")) return std::nullopt;

  std::string version;
  std::string code_page;
  std::string variable;
  while (reader.Next(code, value)) {
    if (code == 0) break;  // ENDSEC
    if (code == 9) {
      variable = value;
      continue;
    }
    if (variable == "$ACADVER") version = value;
    if (variable == "$DWGCODEPAGE") code_page = value;
    variable.clear();
    if (!version.empty() && !code_page.empty()) break;
  }

  if (ReleaseNumber(version) >= kFirstUtf8Release) {
    return DxfEncoding{"UTF-8", version + ": R2007 or later"};
  }
  const std::string encoding = CodePageEncoding(code_page);
  if (encoding.empty()) return std::nullopt;
  return DxfEncoding{encoding, "$DWGCODEPAGE " + code_page};
}

}  // namespace kroki::gis::gdal
