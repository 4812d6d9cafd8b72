// KEY=VALUE attributes in DXF XDATA.
#include "cadhost/dxf_xdata.h"

#include <charconv>
#include <cmath>

namespace kroki::cadhost {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// '%' is escaped too, or a literal "%41" in a value would come back as "A". "50%" followed by a
// line feed becomes "50%25%0A"; UTF-8 bytes from 0x80 up pass unchanged.
std::string EscapeValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '%') {
      out += '%';
      out += kHexDigits[b >> 4];
      out += kHexDigits[b & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A '%' without two hexadecimal digits after it is kept as it stands. One pass only: "%2541" gives
// "%41" and is not decoded again.
std::string UnescapeValue(std::string_view value) {
  if (value.find('%') == std::string_view::npos) return std::string(value);
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%' && i + 2 < value.size() && Hex(value[i + 1]) >= 0 && Hex(value[i + 2]) >= 0) {
      out += static_cast<char>(Hex(value[i + 1]) * 16 + Hex(value[i + 2]));
      i += 2;
    } else {
      out += value[i];
    }
  }
  return out;
}

// Where to cut bytes so that no \U+XXXX escape is split: at most limit,
// moved back to the start of an escape that would straddle the cut.
std::size_t CutPosition(std::string_view bytes, std::size_t limit) {
  if (bytes.size() <= limit) return bytes.size();
  std::size_t cut = limit;
  // An escape is seven bytes long, so only a start one to six bytes before the cut is split by it.
  // With limit 245 and an escape at 241, the cut moves to 241.
  for (std::size_t back = 1; back < 7 && back <= cut; ++back) {
    const std::size_t start = cut - back;
    if (bytes[start] == '\\' && start + 2 < bytes.size() && (bytes[start + 1] == 'U' || bytes[start + 1] == 'u') &&
        bytes[start + 2] == '+') {
      // A cut at 0 would take nothing and leave the loop in Encode running forever, so the limit
      // is kept there.
      return start > 0 ? start : cut;
    }
  }
  return cut;
}

}  // namespace

// Replacing a value keeps its place; new keys go to the end, and Encode writes them in that order.
void DxfXData::Set(std::string_view key, std::string value) {
  for (auto& entry : entries_) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::string(key), std::move(value));
}

// The pointer leads into entries_, so a later Set may change the value or leave the pointer
// dangling.
const std::string* DxfXData::Find(std::string_view key) const {
  for (const auto& entry : entries_) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

std::vector<std::string> DxfXData::Encode(DxfCodePage page) const {
  std::vector<std::string> strings;
  for (const auto& [key, value] : entries_) {
    // Escaping comes before the code page so that lengths are counted in bytes of the file; Decode
    // undoes the two in reverse.
    const std::string bytes = EncodeDxfString(EscapeValue(value), page);
    std::string_view rest(bytes);
    bool first = true;
    // The body runs at least once, so an empty value still yields "KEY=".
    do {
      std::string prefix = key + (first ? "=" : "+=");
      // The prefix counts towards the limit. For NAME, "NAME=" leaves 245 bytes and "NAME+=" 244,
      // so 300 plain bytes are split into 245 and 55.
      const std::size_t cut = CutPosition(rest, kMaxString - prefix.size());
      strings.push_back(prefix.append(rest.substr(0, cut)));
      rest.remove_prefix(cut);
      first = false;
    } while (!rest.empty());
  }
  return strings;
}

DxfXData DxfXData::Decode(const std::vector<std::string>& strings, DxfCodePage page) {
  // Join continuations on the raw bytes first: an escape sequence of the
  // code page is never split, but a surrogate pair may be.
  std::vector<std::pair<std::string, std::string>> raw;
  for (const std::string& text : strings) {
    // Splits at the first '=', so a value may contain more of them.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    std::string key = text.substr(0, equals);
    if (key.back() == '+') {
      key.pop_back();
      // A continuation is joined only to the pair directly before it. If the key differs, it
      // starts a pair of its own, without the '+'.
      if (!raw.empty() && raw.back().first == key) {
        raw.back().second += text.substr(equals + 1);
        continue;
      }
    }
    raw.emplace_back(std::move(key), text.substr(equals + 1));
  }
  DxfXData data;
  // If a key occurs twice, Set lets the later value win.
  for (auto& [key, bytes] : raw) data.Set(key, UnescapeValue(DecodeDxfString(bytes, page)));
  return data;
}

std::string FormatDouble(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::optional<double> ParseDouble(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // std::from_chars accepts neither leading blanks nor '+', so both are removed first. Trailing
  // blanks are not: "+1.5" is read, "1.5 " is refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;  // "nan" and "inf" are no measures
  return value;
}

std::optional<int> ParseInt(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  // A number too large for int reports an error, so it gives nothing and is not clipped.
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace kroki::cadhost
