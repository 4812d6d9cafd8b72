// `kroki export`: the parcels, sheets and boundary points of a project as
// a GeoPackage in the national grid, for any GIS.
#pragma once

#include <string>

#include "app/workspace.h"
#include "gis/export_data.h"

namespace kroki::gis {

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
// drawing was not read) or GDAL cannot make the GeoPackage, and
// host::FileError when the file cannot be saved (a full disk or the file
// size limit reads "No space left on device").
ExportSummary ExportGeoPackage(app::Workspace& workspace, const std::string& path, int epsg);

}  // namespace kroki::gis
