// The part of the GIS import and export that calls GDAL, in a module of
// its own.
//
// GDAL reads GeoPackages (and PROJ its database) through Debian's SQLite;
// this program's SQLite is SQLCipher's, an older SQLite under the same
// symbol names, linked from its archive so that its symbols stay inside
// the program. Were GDAL linked into the program, the linker would export
// SQLCipher's symbols for it, every SQLite call of GDAL would go to the
// older SQLite, and GDAL would find no tables in a GeoPackage. Loaded at
// run time, the module and GDAL resolve SQLite to Debian's library. No
// database code runs in the module: it gets and returns plain values.
#pragma once

#include <string>

#include "gis/export_data.h"
#include "gis/importer.h"
#include "gis/spreadsheet.h"
#include "host/host_app.h"

namespace kroki::gis {

// The module's functions.
struct GdalModule {
  int version = 0;  // kGdalModuleVersion of the module's build
  // See ImportSources.
  ImportReport (*import_sources)(host::HostApp& app, const ImportOptions& options) = nullptr;
  // Makes data a GeoPackage in the zone epsg and returns the file's bytes
  // (the caller saves them). Throws GisError.
  std::string (*write_geopackage)(const ExportData& data, int epsg) = nullptr;
  // See ReadFirstSheet.
  SheetTable (*read_first_sheet)(const std::string& path) = nullptr;
};

inline constexpr int kGdalModuleVersion = 3;
// The module's entry, looked up by this name.
inline constexpr const char* kGdalModuleEntry = "kroki_gdal_module";

// Loads the module once: beside the program, else where the build put it.
// Throws GisError when it cannot be loaded or is of another build.
const GdalModule& LoadGdalModule();

}  // namespace kroki::gis
