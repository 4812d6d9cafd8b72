// Writing an export as a GeoPackage.
#pragma once

#include <string>

#include "gis/export_data.h"

namespace kroki::gis::gdal {

// Writes data as a new GeoPackage at path in the zone epsg: the layers
// parsel, kroki and nokta (see gis/export_data.h for their fields), each
// written in one transaction. Throws GisError.
void WriteGeoPackage(const ExportData& data, const std::string& path, int epsg);

}  // namespace kroki::gis::gdal
