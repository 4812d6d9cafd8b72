#include "gis/gdal/spreadsheet_reader.h"

#include <deque>
#include <filesystem>
#include <vector>

#include "gis/gdal/ogr_support.h"
#include "gis/gis_error.h"

namespace kroki::gis::gdal {

SheetTable ReadFirstSheetWithGdal(const std::string& path) {
  ogr::EnsureGdal();
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) throw GisError(path + ": no such file");
  // Every row is a row of data (the caller finds the headings itself) and
  // every cell a text, as the sheet shows it: the drivers would otherwise
  // take the first row for headings only when the second one holds a
  // number, and type the columns.
  std::deque<ogr::ScopedThreadConfigOption> options;
  for (const char* format : {"XLS", "XLSX", "ODS"}) {
    options.emplace_back(std::string("OGR_") + format + "_HEADERS", "DISABLE");
    options.emplace_back(std::string("OGR_") + format + "_FIELD_TYPES", "STRING");
  }
  // The workbook drivers alone: a text file is not read as a CSV table.
  const char* const drivers[] = {"XLS", "XLSX", "ODS", nullptr};
  CPLErrorReset();
  GDALDatasetUniquePtr dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers));
  if (!dataset) {
    const std::string why = ogr::LastError();
    throw GisError(path + ": not a workbook that can be read (" + kWorkbookFormats + ")" +
                   (why.empty() ? "" : ": " + why));
  }
  if (dataset->GetLayerCount() == 0) throw GisError(path + ": the workbook has no sheet");
  OGRLayer* layer = dataset->GetLayer(0);
  SheetTable table;
  table.sheet = layer->GetName();
  const int fields = layer->GetLayerDefn()->GetFieldCount();
  layer->ResetReading();
  int ordinal = 0;
  for (const auto& feature : *layer) {
    ++ordinal;
    SheetRow row;
    // The drivers number the rows of a sheet without headings from 1, so
    // the row number is the feature's; counted otherwise.
    const GIntBig fid = feature->GetFID();
    row.number = fid > 0 && fid < (GIntBig{1} << 30) ? static_cast<int>(fid) : ordinal;
    row.cells.reserve(static_cast<std::size_t>(fields));
    for (int i = 0; i < fields; ++i) {
      row.cells.emplace_back(feature->IsFieldSetAndNotNull(i) ? feature->GetFieldAsString(i) : "");
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace kroki::gis::gdal
