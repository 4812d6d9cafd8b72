// Reading a workbook's first sheet, inside the GDAL module.
#pragma once

#include <string>

#include "gis/spreadsheet.h"

namespace kroki::gis::gdal {

// ReadFirstSheet, inside the module.
SheetTable ReadFirstSheetWithGdal(const std::string& path);

}  // namespace kroki::gis::gdal
