// `kroki export`: the parcels, sheets and boundary points of a project as
// a GeoPackage in the national grid, for any GIS.
#pragma once

#include <string>

#include "app/workspace.h"

namespace kroki::gis {

// Layer and field names of the GeoPackage, in one place.
namespace gpkg {
inline constexpr const char* kParcelLayer = "parsel";
inline constexpr const char* kSheetLayer = "kroki";
inline constexpr const char* kPointLayer = "nokta";
inline constexpr const char* kName = "ad";         // "141/7", a sheet's head parcel, a point's name
inline constexpr const char* kBlock = "ada";       // block number
inline constexpr const char* kParcel = "parsel";   // parcel number
inline constexpr const char* kSheetKey = "kroki";  // the parcel's sheet key ("141_2")
inline constexpr const char* kArea = "alan";       // m²
inline constexpr const char* kOwner = "malik";
inline constexpr const char* kLandUse = "nitelik";
inline constexpr const char* kKey = "anahtar";      // a sheet's key
inline constexpr const char* kMapSheets = "pafta";  // the map sheets a sheet lies on
}  // namespace gpkg

struct ExportSummary {
  int parcels = 0;
  int sheets = 0;
  int points = 0;
};

// Writes the project as a GeoPackage at path (a temporary file beside it,
// renamed over it when complete): the parcels the last "Grafik oku" read
// (ParselGeo) with their outlines from the drawing, the sheet outlines on
// "PARSELKUME" with their key and map sheets (parselkume), and the points
// on the layers with the NOKTANO role. epsg is the national-grid zone the
// drawing is in. Throws GisError when the database holds no parcels (the
// drawing was not read) or the file cannot be written.
ExportSummary ExportGeoPackage(app::Workspace& workspace, const std::string& path, int epsg);

}  // namespace kroki::gis
