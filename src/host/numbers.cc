/*
 * Turns numbers into text and back, and compares ASCII text without regard to case. Formatting and
 * strict reading rest on std::to_chars and std::from_chars, which ignore the locale. The readers
 * report failure as an empty optional, not as an exception. ParseDoubleSaturating tries
 * ParseDouble first and turns to strtod_l, with a fixed C locale, only when that gives nothing.
 */
#include "host/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <system_error>

namespace kroki::host {

std::string FormatFixed(double value, int decimals) {
  // A double in fixed notation has at most 309 digits before the point.
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // Many decimals can still overflow the buffer: 1e308 with 100 decimals needs 410 characters, so
  // it comes out as "1e+308" instead.
  if (error != std::errc()) return FormatShortest(value);
  return std::string(buffer, end);
}

std::string FormatShortest(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::optional<double> ParseDouble(std::string_view text) {
  // from_chars takes a minus sign but not a plus sign.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this test from_chars would take the minus sign left over from "+-5" and read -5.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Reading "12,5" stops at the comma, so end falls short of the text's end and the whole text is
  // refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> ParseDoubleSaturating(std::string_view text) {
  if (const std::optional<double> value = ParseDouble(text)) return value;
  // Out of range or not a number at all: strtod in a C locale object tells
  // which, and saturates.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  // strtod_l needs a terminating NUL, which a string_view does not promise.
  const std::string copy(text);
  // strtod_l skips leading blanks by itself; they are refused here to stay as strict as
  // ParseDouble.
  if (copy.empty() || IsAsciiSpace(copy.front()) || c_locale == static_cast<locale_t>(nullptr)) return std::nullopt;
  char* end = nullptr;
  const double value = strtod_l(copy.c_str(), &end, c_locale);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
}

std::optional<double> LeadingDouble(std::string_view text) {
  while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return std::nullopt;
  return value;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiToLower(c);
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiToUpper(c);
  return out;
}

bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiToLower(a[i]) != AsciiToLower(b[i])) return false;
  }
  return true;
}

bool AsciiStartsWithIgnoreCase(std::string_view text, std::string_view part) {
  return text.size() >= part.size() && AsciiEqualsIgnoreCase(text.substr(0, part.size()), part);
}

bool AsciiEndsWithIgnoreCase(std::string_view text, std::string_view part) {
  // The size test must come first: the unsigned subtraction would wrap round for a part longer
  // than text.
  return text.size() >= part.size() && AsciiEqualsIgnoreCase(text.substr(text.size() - part.size()), part);
}

}  // namespace kroki::host
