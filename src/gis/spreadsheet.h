// A sheet of a workbook as plain texts, as the GDAL module reads it.
#pragma once

#include <string>
#include <vector>

namespace kroki::gis {

struct SheetRow {
  int number = 0;                  // the row's number in the sheet (1: its first row)
  std::vector<std::string> cells;  // from the sheet's first column; "" for an empty cell
};

struct SheetTable {
  std::string sheet;           // the sheet's name
  std::vector<SheetRow> rows;  // in sheet order, the heading row first
};

// The workbook formats read: Excel 97-2003 (.xls), Excel (.xlsx) and
// OpenDocument spreadsheets (.ods).
inline constexpr const char* kWorkbookFormats = ".xls, .xlsx or .ods";

// The first sheet of the workbook at path (the first layer GDAL lists),
// every cell read as text, no row taken for headings. Throws GisError when
// the file is missing or no workbook of those formats, or has no sheet.
SheetTable ReadFirstSheet(const std::string& path);

}  // namespace kroki::gis
