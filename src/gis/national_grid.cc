#include "gis/national_grid.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

#include "gis/gis_error.h"
#include "host/numbers.h"

namespace kroki::gis {
namespace {
constexpr double kFirstMeridian = 27.0;
}  // namespace

bool IsNationalGridEpsg(int epsg) { return epsg >= kFirstZoneEpsg && epsg <= kLastZoneEpsg; }

double CentralMeridian(int epsg) { return kFirstMeridian + kZoneWidth * (epsg - kFirstZoneEpsg); }

int ZoneEpsgForLongitude(double longitude) {
  const double zone = std::floor((longitude - kFirstMeridian + kZoneWidth / 2.0) / kZoneWidth);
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
  if (error != std::errc() || end != digits.data() + digits.size() || !IsNationalGridEpsg(epsg)) {
    throw GisError("\"" + text + "\" is not a zone of the national grid (EPSG:5253 to EPSG:5259)");
  }
  return epsg;
}

}  // namespace kroki::gis
