// The entry of the GDAL module (see gis/gdal_module.h).
#include "gis/gdal/gpkg_writer.h"
#include "gis/gdal/importer.h"
#include "gis/gdal/spreadsheet_reader.h"
#include "gis/gdal_module.h"

namespace {

// The fields are given by position, so the order here has to be the one in which GdalModule
// declares them.
const kroki::gis::GdalModule kModule{kroki::gis::kGdalModuleVersion, &kroki::gis::gdal::ImportWithGdal,
                                     &kroki::gis::gdal::WriteGeoPackage, &kroki::gis::gdal::ReadFirstSheetWithGdal};

}  // namespace

// C linkage keeps the symbol unmangled; callers must not free the static table.
extern "C" const kroki::gis::GdalModule* kroki_gdal_module() { return &kModule; }
