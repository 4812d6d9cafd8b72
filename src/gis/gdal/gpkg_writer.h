// Writing an export as a GeoPackage.
#pragma once

#include <string>

#include "gis/export_data.h"

namespace kroki::gis::gdal {

// data as a GeoPackage in the zone epsg: the layers parsel, kroki and
// nokta (see gis/export_data.h for their fields), each written in one
// transaction. The GeoPackage is made in memory and returned as the
// file's bytes: the caller saves them through host::AtomicFile, whose
// errors say what the disk refused ("No space left on device"), where
// GDAL's SQLite says only "disk I/O error". Throws GisError.
std::string WriteGeoPackage(const ExportData& data, int epsg);

}  // namespace kroki::gis::gdal
