/*
 * Turns raw setting texts into text that can be drawn, and keeps a record of what had to be
 * changed. Decode makes code points of the bytes and mends them on the way, the steps after it
 * trim, cut or wrap, and Encode goes back to UTF-8, so widths and limits count code points, not
 * bytes. ShowText is the base of DateText, which also tries to read the result as a date. The
 * mends gathered along the way end up in MendLogLine, which words them for the log.
 */
#include "sketch/title_texts.h"

#include <cstdio>
#include <optional>

#include "host/utf8.h"

namespace kroki::sketch {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kEllipsis = 0x2026;

// Control characters that separate words: they become a blank.
bool IsBreakingControl(char32_t c) {
  return c == U'\t' || c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Has to cover every character of IsBreakingControl, because Decode asks this first and looks for
// breaks only among the hits.
bool IsControlOrSeparator(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

std::u32string Decode(std::string_view raw, TextMends& mends) {
  std::u32string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    // The loop does not move i itself; it relies on NextUtf8 to advance it, also past bytes that
    // are invalid.
    const std::optional<char32_t> c = host::NextUtf8(raw, i);
    if (!c) {
      mends.invalid_utf8 = true;
      out.push_back(kReplacement);
      continue;
    }
    if (IsControlOrSeparator(*c)) {
      mends.control = true;
      // No blank is added at the start or after another one, so "a\r\nb" gives "a b". Other
      // controls vanish without a gap: "a", 0x01, "b" gives "ab".
      if (IsBreakingControl(*c) && !out.empty() && out.back() != U' ') out.push_back(U' ');
      continue;
    }
    out.push_back(*c);
  }
  return out;
}

std::string Encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) host::AppendUtf8(out, c);
  return out;
}

// The result is a view into the argument, whose characters must stay alive as long as it is used.
std::u32string_view TrimBlanks(std::u32string_view text) {
  while (!text.empty() && text.front() == U' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == U' ') text.remove_suffix(1);
  return text;
}

// Reads `count_min`..`count_max` digits at text[i]; nothing when fewer.
std::optional<int> Digits(std::string_view text, std::size_t& i, std::size_t count_min, std::size_t count_max) {
  // Index i moves on even when too few digits are found, so a caller trying another form must
  // reset it. The callers ask for 4 digits at most, which keeps value far from overflow.
  int value = 0;
  std::size_t n = 0;
  while (n < count_max && i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    ++i;
    ++n;
  }
  if (n < count_min) return std::nullopt;
  return value;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsDate(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  // The month is checked above, before it serves as an index. 29.02.2024 passes, 29.02.2023 does
  // not; 2000 is a leap year, 1900 is not.
  const int last = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  return day <= last;
}

// True when nothing or a time part follows the date at text[i].
bool EndsDate(std::string_view text, std::size_t i) { return i == text.size() || text[i] == ' ' || text[i] == 'T'; }

std::optional<std::string> FormatDate(int year, int month, int day) {
  if (!IsDate(year, month, day)) return std::nullopt;
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", day, month, year);
  return std::string(buffer);
}

// "yyyy-mm-dd[ time]" or "d.m.yyyy[ time]" (dots or slashes).
std::optional<std::string> ParseDate(std::string_view text) {
  std::size_t i = 0;
  const std::optional<int> year = Digits(text, i, 4, 4);
  // Four digits and a "-" settle the year-first form; a fault after that refuses the text without
  // trying the other one.
  if (year && i < text.size() && text[i] == '-') {
    ++i;
    const std::optional<int> month = Digits(text, i, 1, 2);
    if (!month || i >= text.size() || text[i] != '-') return std::nullopt;
    ++i;
    const std::optional<int> day = Digits(text, i, 1, 2);
    if (!day || !EndsDate(text, i)) return std::nullopt;
    return FormatDate(*year, *month, *day);
  }
  // Starts over, as the first try may have used up digits: for "3.7.2024" it has already passed
  // the "3".
  i = 0;
  const std::optional<int> day = Digits(text, i, 1, 2);
  if (!day || i >= text.size() || (text[i] != '.' && text[i] != '/')) return std::nullopt;
  // The second separator must equal the first, so "3.7/2024" is refused.
  const char separator = text[i++];
  const std::optional<int> month = Digits(text, i, 1, 2);
  if (!month || i >= text.size() || text[i] != separator) return std::nullopt;
  ++i;
  const std::optional<int> dotted_year = Digits(text, i, 4, 4);
  // A time part is dropped unchecked: "3.7.2024 10:15" gives "03.07.2024".
  if (!dotted_year || !EndsDate(text, i)) return std::nullopt;
  return FormatDate(*dotted_year, *month, *day);
}

bool IsBreak(char32_t c) { return c == U' ' || c == U'\t'; }

}  // namespace

ShownText ShowText(std::string_view raw, std::size_t max_characters) {
  ShownText shown;
  const std::u32string decoded = Decode(raw, shown.mends);
  std::u32string text(TrimBlanks(decoded));
  // A limit of 0 means no limit.
  if (max_characters > 0 && text.size() > max_characters) {
    shown.mends.cut = true;
    // Leaves one place for the ellipsis. The trim after it avoids a blank before the mark: with
    // limit 5, "abc defg" is cut to "abc " and ends as "abc…".
    text.resize(max_characters - 1);
    text = std::u32string(TrimBlanks(text));
    text.push_back(kEllipsis);
  }
  shown.mends.empty = text.empty();
  shown.text = Encode(text);
  return shown;
}

ShownText DateText(std::string_view raw) {
  ShownText shown = ShowText(raw);
  // An empty value is reported as empty only, not also as a wrong date.
  if (shown.mends.empty) return shown;
  if (std::optional<std::string> date = ParseDate(shown.text)) {
    shown.text = std::move(*date);
  } else {
    shown.mends.not_a_date = true;
  }
  return shown;
}

// A comma ends a name only before a blank or at the end of the text, so commas inside names
// survive: "A/1,2 ,  B," becomes "A/1,2, B". Empty names are skipped.
std::string MapSheetList(std::string_view pafta) {
  const auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::string list;
  std::size_t start = 0;
  while (start <= pafta.size()) {
    std::size_t end = start;
    while (end < pafta.size() && !(pafta[end] == ',' && (end + 1 == pafta.size() || is_blank(pafta[end + 1])))) ++end;
    std::string_view name = pafta.substr(start, end - start);
    while (!name.empty() && is_blank(name.front())) name.remove_prefix(1);
    while (!name.empty() && is_blank(name.back())) name.remove_suffix(1);
    if (!name.empty()) {
      if (!list.empty()) list += ", ";
      list += name;
    }
    start = end + 1;
  }
  return list;
}

std::vector<std::string> WrapLines(const std::string& text, std::size_t width) {
  TextMends ignored;
  const std::u32string chars = Decode(text, ignored);
  std::vector<std::string> lines;
  // With a width of 0 the loop below would never get past the first character.
  if (width == 0) width = 1;
  const std::size_t n = chars.size();
  std::size_t start = 0;
  const auto skip_breaks = [&] {
    while (start < n && IsBreak(chars[start])) ++start;
  };
  skip_breaks();
  while (start < n) {
    std::size_t end = n;
    std::size_t next = n;
    if (n - start > width) {
      end = start + width;
      next = end;
      // The last break in reach wins. A blank may lie just past the full width, as it is not
      // written, while a hyphen stays on its line and must lie within it. With width 5, "abc-de
      // fg" gives "abc-" and "de fg"; a word without a break is split at the width.
      for (std::size_t b = start + 1; b <= start + width && b < n; ++b) {
        if (IsBreak(chars[b])) {
          end = b;
          next = b;
        } else if (chars[b] == U'-' && b < start + width) {
          end = b + 1;
          next = b + 1;
        }
      }
    }
    lines.push_back(Encode(TrimBlanks(std::u32string_view(chars).substr(start, end - start))));
    // A break is sought from start + 1 on, so each round uses up at least one character and the
    // loop ends.
    start = next;
    skip_breaks();
  }
  return lines;
}

std::string MendLogLine(const std::string& what, const ShownText& shown) {
  const TextMends& m = shown.mends;
  // An empty result means there is nothing to report; Report in the title block relies on it.
  if (!m.Any()) return {};
  std::string line = what + ":";
  bool first = true;
  const auto add = [&line, &first](const char* problem) {
    line += first ? " " : ", ";
    line += problem;
    first = false;
  };
  if (m.empty) add("boş");
  if (m.control) add("gösterilemeyen denetim karakterleri çıkarıldı");
  // The three escaped bytes are U+FFFD in UTF-8, the very mark Decode puts in place of invalid
  // input.
  if (m.invalid_utf8) add("geçersiz (UTF-8 olmayan) karakterler \xEF\xBF\xBD ile gösterildi");
  if (m.cut) add("çok uzun, kısaltıldı");
  if (m.not_a_date) add("tarih değil, olduğu gibi yazıldı");
  if (!m.empty) line += "; yazılan: \"" + shown.text + "\"";
  return line;
}

}  // namespace kroki::sketch
