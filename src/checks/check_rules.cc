/*
 * Helpers that the checks share: a corner distance test, the splitting of area and point names,
 * decimal rounding and local time as text. They keep no state between calls.
 */
#include "checks/check_rules.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "checks/check_texts.h"
#include "host/numbers.h"
#include "host/split.h"

namespace kroki::checks {
namespace {

// localtime_r fills a local struct instead of the library's shared one. A result that does not fit
// the 64 bytes comes back as an empty string.
std::string LocalTime(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  const std::size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

}  // namespace

// Rounding comes before the comparison, so 0.0094 becomes 9 and passes while 0.0096 becomes 10 and
// does not.
bool OnCorner(double distance) {
  // Thousandths, halves to even (the default rounding mode of nearbyint).
  return std::nearbyint(distance * 1000.0) < 10.0;
}

AreaName SplitAreaName(std::string_view name) {
  // A name without a slash stands for the whole block; otherwise parts after the second are
  // ignored.
  if (name.find('/') == std::string_view::npos) return {std::string(name), kWholeBlock};
  std::vector<std::string> parts;
  host::Split('/', name, parts);
  AreaName result;
  if (!parts.empty()) result.block = parts[0];
  if (parts.size() > 1) result.parcel = parts[1];
  return result;
}

std::optional<std::string> BlockPrefix(std::string_view point_name, std::size_t block_length) {
  if (const std::size_t slash = point_name.find('/'); slash != std::string_view::npos) {
    return std::string(point_name.substr(0, slash));
  }
  // Tested after the slash, so a name with both still gives the text before the slash.
  if (point_name.find("S.") != std::string_view::npos) return std::nullopt;
  // A whole number, maybe signed, nothing else around it.
  std::string_view digits = point_name;
  // from_chars accepts a minus sign but no plus.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  long long number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // Writing the number anew drops leading zeros: "0012345" with a block length of 3 gives "123". A
  // minus sign takes up one of those characters.
  std::string written = std::to_string(number);
  if (written.size() > block_length) written.resize(block_length);
  return written;
}

// Goes through decimal text, so the result is the number a reader of the printed value would get;
// if that text cannot be parsed, value is returned unrounded.
double Rounded(double value, int decimals) {
  return host::ParseDouble(host::FormatFixed(value, decimals)).value_or(value);
}

std::string DateTimeText() { return LocalTime("%d.%m.%Y %H:%M:%S"); }

std::string TimeText() { return LocalTime("%H:%M:%S"); }

}  // namespace kroki::checks
