#include "gis/gdal/dxf_encoding.h"

#include <charconv>
#include <cstddef>
#include <fstream>
#include <string_view>

#include "host/utf8.h"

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

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::size_t kEscapeLength = 7;  // \U+XXXX

// The UTF-16 code unit of a \U+XXXX escape at text[at], or -1.
int EscapeAt(std::string_view text, std::size_t at) {
  if (at + kEscapeLength > text.size() || text[at] != '\\' || (text[at + 1] != 'U' && text[at + 1] != 'u') ||
      text[at + 2] != '+') {
    return -1;
  }
  int unit = 0;
  for (std::size_t k = at + 3; k < at + kEscapeLength; ++k) {
    const int digit = HexDigit(text[k]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool IsHighSurrogate(int unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(int unit) { return unit >= 0xDC00 && unit < 0xE000; }

}  // namespace

std::string DecodeDxfEscapes(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const int unit = EscapeAt(text, at);
    if (unit < 0) {
      out += text[at++];
      continue;
    }
    at += kEscapeLength;
    char32_t character = static_cast<char32_t>(unit);
    if (IsHighSurrogate(unit)) {
      const int low = EscapeAt(text, at);
      if (IsLowSurrogate(low)) {
        character = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
        at += kEscapeLength;
      } else {
        character = 0xFFFD;
      }
    } else if (IsLowSurrogate(unit)) {
      character = 0xFFFD;
    }
    host::AppendUtf8(out, character);
  }
  return out;
}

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
