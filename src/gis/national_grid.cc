/*
 * Finds the zone of the national grid from a longitude, a typed code or the text of a .prj file.
 * Zone code and central meridian rise together, one code for each kZoneWidth degrees from 27°, and
 * the conversions rest on that. An unusable longitude or typed code throws GisError, while a .prj
 * text that names no zone gives nothing. PrjBeside only finds the file; reading it is left to the
 * caller.
 */
#include "gis/national_grid.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>

#include "gis/gis_error.h"
#include "host/numbers.h"

namespace kroki::gis {
namespace {
constexpr double kFirstMeridian = 27.0;
}  // namespace

bool IsNationalGridEpsg(int epsg) { return epsg >= kFirstZoneEpsg && epsg <= kLastZoneEpsg; }

// 5254 gives 27 + 3 * 1 = 30. The code is not checked here, so callers pass one that
// IsNationalGridEpsg accepts.
double CentralMeridian(int epsg) { return kFirstMeridian + kZoneWidth * (epsg - kFirstZoneEpsg); }

int ZoneEpsgForLongitude(double longitude) {
  // Adding half a width makes floor pick the nearest meridian: 31.4 gives 5.9 / 3, so zone 1
  // (30°), and the border 31.5 gives 6 / 3, so zone 2 (33°).
  const double zone = std::floor((longitude - kFirstMeridian + kZoneWidth / 2.0) / kZoneWidth);
  // The zone stays a double until this check has passed, since converting a NaN or a far too large
  // value to int is undefined.
  if (!std::isfinite(longitude) || zone < 0 || zone > kLastZoneEpsg - kFirstZoneEpsg) {
    std::ostringstream text;
    text << "longitude " << longitude
         << "° lies outside the zones of the national grid (25.5° to 46.5° east); give the zone with --crs";
    throw GisError(text.str());
  }
  return kFirstZoneEpsg + static_cast<int>(zone);
}

int ParseNationalGridCrs(const std::string& text) {
  std::string digits = text;
  const std::string prefix = host::AsciiLower(digits.substr(0, 5));
  if (prefix == "epsg:") digits = digits.substr(5);
  int epsg = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), epsg);
  // from_chars stops at the first character that is no digit, so end is compared too; otherwise
  // "5254x" would pass as 5254.
  if (error != std::errc() || end != digits.data() + digits.size() || !IsNationalGridEpsg(epsg)) {
    throw GisError("\"" + text + "\" is not a zone of the national grid (EPSG:5253 to EPSG:5259)");
  }
  return epsg;
}

std::optional<int> NationalGridEpsgOfPrj(const std::string& wkt) {
  const std::string upper = host::AsciiUpper(wkt);
  // WKT 1 ends the projected system with its own AUTHORITY, WKT 2 with its
  // own ID: the last EPSG code of the text is the system's, earlier ones
  // belong to its datum, units and axes.
  static const std::regex code(R"re((?:AUTHORITY|ID)\s*\[\s*"EPSG"\s*,\s*"?(\d+)"?\s*\])re");
  std::optional<int> last;
  for (auto it = std::sregex_iterator(upper.begin(), upper.end(), code); it != std::sregex_iterator(); ++it) {
    int epsg = 0;
    const std::string digits = (*it)[1].str();
    if (std::from_chars(digits.data(), digits.data() + digits.size(), epsg).ec == std::errc()) last = epsg;
  }
  // A code that was found decides alone: when it lies outside the grid, the name is not tried.
  if (last) {
    if (IsNationalGridEpsg(*last)) return last;
    return std::nullopt;
  }
  static const std::regex name(R"re((?:TUREF|ITRF96|ITRF_1996)[^A-Z0-9]*TM[^0-9]*(\d\d))re");
  std::smatch match;
  if (!std::regex_search(upper, match, name)) return std::nullopt;
  const int meridian = (match[1].str()[0] - '0') * 10 + (match[1].str()[1] - '0');
  for (int epsg = kFirstZoneEpsg; epsg <= kLastZoneEpsg; ++epsg) {
    if (std::lround(CentralMeridian(epsg)) == meridian) return epsg;
  }
  return std::nullopt;
}

std::string PrjBeside(const std::string& drawing) {
  namespace fs = std::filesystem;
  const fs::path path(drawing);
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  const std::string stem = path.stem().string();
  std::error_code error;
  // The folder is searched because a lookup by name would miss ".PRJ" on a case-sensitive file
  // system. A folder that cannot be opened ends the loop at once and gives the empty result.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& candidate = it->path();
    if (candidate.stem().string() == stem && host::AsciiLower(candidate.extension().string()) == ".prj" &&
        it->is_regular_file(error)) {
      return (path.parent_path() / candidate.filename()).string();
    }
  }
  return "";
}

}  // namespace kroki::gis
