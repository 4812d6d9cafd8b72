// Numbers and identifiers as text, whatever the process locale says.
//
// A Qt application object sets the C library's locale from the
// environment, so printf, strtod and the <cctype> functions start to
// follow the user's locale once one exists: a Turkish desktop writes
// "4500503,18" and reads "4500503,18" back as 4500503, and toupper('i')
// stays 'i'. Every number that is written or read as text, and every
// identifier compared without regard to case, goes through these helpers,
// which never look at the locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kroki::host {

// value with exactly `decimals` digits after a decimal point ("0.00" for
// 2), rounded as printf's "%.*f" rounds in the C locale. Never a comma.
std::string FormatFixed(double value, int decimals);

// The shortest text that reads back as exactly value ("0.1", "4500503.18",
// "1e+300").
std::string FormatShortest(double value);

// The number that the whole of text spells in the C locale: an optional
// sign ('+' or '-'), digits with an optional decimal point, an optional
// exponent. Nothing when text is empty, holds anything else (a comma, a
// blank) or is out of a double's range.
std::optional<double> ParseDouble(std::string_view text);

// Like ParseDouble, but a number beyond a double's range gives its sign
// times infinity when it is too large and a signed zero when it is too
// small, as strtod does in the C locale.
std::optional<double> ParseDoubleSaturating(std::string_view text);

// The number at the start of text, after blanks, as strtod reads it in the
// C locale ("12.5 m" gives 12.5); nothing when text does not start with
// one.
std::optional<double> LeadingDouble(std::string_view text);

// ASCII case mapping: only 'A'..'Z' and 'a'..'z' change, every other byte
// (UTF-8 sequences included) is kept. For identifiers: layer, table and
// column names, commands, file extensions.
constexpr char AsciiToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
// True when a and b are equal apart from ASCII case.
bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b);
// Whether text begins (ends) with part, without regard to ASCII case.
bool AsciiStartsWithIgnoreCase(std::string_view text, std::string_view part);
bool AsciiEndsWithIgnoreCase(std::string_view text, std::string_view part);

}  // namespace kroki::host
