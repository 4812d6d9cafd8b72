// The import as the GDAL module runs it.
#pragma once

#include "gis/importer.h"

namespace kroki::gis::gdal {

// ImportSources, inside the module.
ImportReport ImportWithGdal(host::HostApp& app, const ImportOptions& options);

}  // namespace kroki::gis::gdal
