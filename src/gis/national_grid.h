// The Turkish national grid: ITRF96 (TUREF) transverse Mercator with 3°
// zones, EPSG 5253 (central meridian 27°) to 5259 (45°).
#pragma once

#include <optional>
#include <string>

namespace kroki::gis {

inline constexpr int kFirstZoneEpsg = 5253;  // TUREF / TM27
inline constexpr int kLastZoneEpsg = 5259;   // TUREF / TM45
inline constexpr double kZoneWidth = 3.0;    // degrees of longitude
// False easting of every zone, metres.
inline constexpr double kFalseEasting = 500'000.0;
// How far east or west of the central meridian a coordinate may lie and
// still belong to the zone, metres: 1.5° of longitude is about 135 km in
// the south of the country; the margin takes sources reaching a little
// over a zone border.
inline constexpr double kZoneHalfWidth = 200'000.0;

bool IsNationalGridEpsg(int epsg);
// Central meridian (degrees east) of a zone.
double CentralMeridian(int epsg);
// The zone whose central meridian is nearest: longitudes from 25.5° to
// 46.5° east (a longitude on a border between two zones belongs to the
// eastern one). Throws GisError for other longitudes.
int ZoneEpsgForLongitude(double longitude);
// "EPSG:5254" or "5254" (case-insensitive prefix) for a zone of the
// national grid. Throws GisError naming the text otherwise.
int ParseNationalGridCrs(const std::string& text);
// The zone of the national grid that the text of a .prj file (WKT 1 or 2,
// as GIS and CAD programs write it beside a drawing) names: its outermost
// EPSG code, else a TUREF/ITRF96 "TM" name with its central meridian
// ("TUREF / TM30", "TUREF_TM30"). Nothing when it names no zone.
std::optional<int> NationalGridEpsgOfPrj(const std::string& wkt);
// The .prj file beside a drawing (same name, extension .prj in any case);
// empty when there is none.
std::string PrjBeside(const std::string& drawing);

}  // namespace kroki::gis
