// The part of the GIS import and export that calls GDAL, in a module of
// its own.
//
// GDAL reads GeoPackages (and PROJ its database) through Debian's SQLite;
// this program's SQLite is SQLCipher's, an older SQLite under the same
// symbol names. Linked into one program, every SQLite call goes to
// whichever library comes first, and GDAL then finds no tables in a
// GeoPackage (or an encrypted project database loses its codec). The
// module is loaded with RTLD_DEEPBIND, so that GDAL and PROJ inside it use
// their own SQLite while the rest of the program keeps SQLCipher's. No
// database code runs in the module: it gets and returns plain values.
#pragma once

#include <string>

#include "gis/export_data.h"
#include "gis/importer.h"
#include "host/host_app.h"

namespace kroki::gis {

// The module's functions.
struct GdalModule {
  int version = 0;  // kGdalModuleVersion of the module's build
  // See ImportSources.
  ImportReport (*import_sources)(host::HostApp& app, const ImportOptions& options) = nullptr;
  // Writes data as a new GeoPackage at path (which must not exist), in the
  // zone epsg. Throws GisError.
  void (*write_geopackage)(const ExportData& data, const std::string& path, int epsg) = nullptr;
};

inline constexpr int kGdalModuleVersion = 1;
// The module's entry, looked up by this name.
inline constexpr const char* kGdalModuleEntry = "kroki_gdal_module";

// Loads the module once: beside the program, else where the build put it.
// Throws GisError when it cannot be loaded or is of another build.
const GdalModule& LoadGdalModule();

}  // namespace kroki::gis
