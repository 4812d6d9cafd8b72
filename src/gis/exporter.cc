#include "gis/exporter.h"

#include <map>

#include "db/names.h"
#include "gis/gdal_module.h"
#include "gis/gis_error.h"
#include "host/atomic_file.h"
#include "host/host_app.h"
#include "sheets/sheet_layers.h"

namespace kroki::gis {
namespace {

void GatherParcels(app::Workspace& workspace, ExportData& data) {
  // A parcel's sheet is named after its head (krkno; a head has none).
  db::Statement rows = workspace.Database().Prepare(
      std::string("SELECT p.ADI, p.ADA, p.PARSEL, p.ALAN, p.MALIK, p.NITELIK, p.OBJPOS, k.giscode FROM ") +
      db::table::kParselGeo + " p LEFT JOIN " + db::table::kParselKume +
      " k ON k.adi = COALESCE(NULLIF(p.krkno, ''), p.ADI) ORDER BY p.Kimlik");
  host::HostApp& host = workspace.Host();
  while (rows.Step()) {
    ExportedParcel parcel;
    parcel.name = rows.Text(0);
    parcel.block = rows.Text(1);
    parcel.parcel = rows.Text(2);
    parcel.area = rows.Double(3);
    if (!rows.IsNull(4)) parcel.owner = rows.Text(4);
    if (!rows.IsNull(5)) parcel.land_use = rows.Text(5);
    if (!rows.IsNull(7)) parcel.sheet_key = rows.Text(7);
    parcel.outline = host.ReadObject(static_cast<int>(rows.Int(6))).ComplexPolygon();
    data.parcels.push_back(std::move(parcel));
  }
  if (data.parcels.empty()) {
    throw GisError("the project database holds no parcels: read the drawing first (kroki read)");
  }
}

void GatherSheets(app::Workspace& workspace, ExportData& data) {
  std::map<std::string, std::string> map_sheets;
  db::Statement rows =
      workspace.Database().Prepare(std::string("SELECT giscode, pafta FROM ") + db::table::kParselKume);
  while (rows.Step()) map_sheets[rows.Text(0)] = rows.IsNull(1) ? "" : rows.Text(1);
  host::HostApp& host = workspace.Host();
  const int sheet_layer = host.Layers().IndexOf(sheets::kSheetLayer);
  if (sheet_layer < 0) return;
  host::HostScan scan =
      host.BeginScan(std::nullopt, host::HostEnumSet{sheet_layer}, host::HostEnumSet{host::kTypePolyline});
  host::HostObject outline;
  while (scan.NextObject(outline)) {
    if (!outline.IsRing()) continue;
    ExportedSheet sheet;
    sheet.key = outline.GisKey();
    sheet.name = outline.Name();
    const auto pafta = map_sheets.find(sheet.key);
    if (pafta != map_sheets.end()) sheet.map_sheets = pafta->second;
    sheet.outline = outline.ComplexPolygon();
    data.sheets.push_back(std::move(sheet));
  }
}

void GatherPoints(app::Workspace& workspace, ExportData& data) {
  const host::HostEnumSet& point_layers = workspace.Roles().PointNoLayerSet;
  if (point_layers.Empty()) return;
  host::HostScan scan = workspace.Host().BeginScan(std::nullopt, point_layers, host::HostEnumSet{host::kTypePoint});
  host::HostObject point;
  while (scan.NextObject(point)) data.points.push_back({point.Name(), point.Point1()});
}

}  // namespace

ExportSummary ExportGeoPackage(app::Workspace& workspace, const std::string& path, int epsg) {
  workspace.ResolveRoles();
  ExportData data;
  GatherParcels(workspace, data);
  GatherSheets(workspace, data);
  GatherPoints(workspace, data);
  const GdalModule& gdal = LoadGdalModule();

  // Made in memory, then saved as every other file is: a full disk or the
  // file size limit reads as such, not as GDAL's "disk I/O error".
  std::string bytes;
  try {
    bytes = gdal.write_geopackage(data, epsg);
  } catch (const GisError& e) {
    throw GisError(path + ": " + e.what());
  }
  host::WriteFileAtomically(path, bytes);
  return {static_cast<int>(data.parcels.size()), static_cast<int>(data.sheets.size()),
          static_cast<int>(data.points.size())};
}

}  // namespace kroki::gis
