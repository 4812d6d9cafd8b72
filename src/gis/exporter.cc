#include "gis/exporter.h"

#include <map>
#include <string>
#include <vector>

#include "db/names.h"
#include "gis/gdal_module.h"
#include "gis/gis_error.h"
#include "host/atomic_file.h"
#include "host/host_app.h"
#include "sheets/outlines.h"

namespace kroki::gis {
namespace {

// The sheets come from the outlines in the drawing, as the sketch run
// takes them: the sheet table may have been emptied since the division
// (a re-read of the drawing by "Kontrol" does), and an export only reads.
std::vector<sheets::OutlineSheet> ProjectSheets(app::Workspace& workspace) {
  std::vector<sheets::OutlineSheet> found = sheets::SheetsOfOutlines(workspace.Host());
  std::erase_if(found, [](const sheets::OutlineSheet& sheet) { return !sheet.outline.IsRing(); });
  return found;
}

// A point inside the area: its centroid when that lies inside, else the
// middle of the first diagonal from its first vertex that does (a concave
// parcel's centroid may lie outside it).
host::HostCoord InsidePoint(const host::HostObject& area) {
  const host::HostPolyline ring = area.Polyline();
  const host::HostCoord centroid = ring.Centroid();
  if (area.ContainsPoint(centroid) && !ring.TouchesPoint(centroid)) return centroid;
  const int n = ring.VertexCount();
  for (int k = 2; k < n; ++k) {
    const host::HostCoord& a = ring.Vertex(0);
    const host::HostCoord& b = ring.Vertex(k);
    const host::HostCoord middle((a.X() + b.X()) / 2.0, (a.Y() + b.Y()) / 2.0, a.Z());
    if (area.ContainsPoint(middle) && !ring.TouchesPoint(middle)) return middle;
  }
  return centroid;
}

// A parcel's sheet is the one whose outline holds it: the outline is the
// union of its parcels. Found by geometry, as the sketch run finds a
// sheet's parcels, so it holds after a re-read of the drawing too.
std::string SheetKeyOf(const host::HostObject& parcel, const std::vector<sheets::OutlineSheet>& project_sheets) {
  const host::HostCoord inside = InsidePoint(parcel);
  for (const sheets::OutlineSheet& sheet : project_sheets) {
    if (sheet.outline.Extent().ContainsPoint(inside) && sheet.outline.ContainsPoint(inside)) {
      return sheet.outline.GisKey();
    }
  }
  return "";
}

void GatherParcels(app::Workspace& workspace, const std::vector<sheets::OutlineSheet>& project_sheets,
                   ExportData& data) {
  db::Statement rows = workspace.Database().Prepare(std::string("SELECT ADI, ADA, PARSEL, ALAN, MALIK, NITELIK, OBJPOS FROM ") +
                                                    db::table::kParselGeo + " ORDER BY Kimlik");
  host::HostApp& host = workspace.Host();
  while (rows.Step()) {
    ExportedParcel parcel;
    parcel.name = rows.Text(0);
    parcel.block = rows.Text(1);
    parcel.parcel = rows.Text(2);
    parcel.area = rows.Double(3);
    if (!rows.IsNull(4)) parcel.owner = rows.Text(4);
    if (!rows.IsNull(5)) parcel.land_use = rows.Text(5);
    const host::HostObject outline = host.ReadObject(static_cast<int>(rows.Int(6)));
    parcel.sheet_key = SheetKeyOf(outline, project_sheets);
    parcel.outline = outline.ComplexPolygon();
    data.parcels.push_back(std::move(parcel));
  }
  if (data.parcels.empty()) {
    throw GisError("the project database holds no parcels: read the drawing first (kroki read)");
  }
}

void GatherSheets(const std::vector<sheets::OutlineSheet>& project_sheets, ExportData& data) {
  for (const sheets::OutlineSheet& found : project_sheets) {
    ExportedSheet sheet;
    sheet.key = found.outline.GisKey();
    sheet.name = found.outline.Name();
    sheet.map_sheets = found.pafta;
    sheet.outline = found.outline.ComplexPolygon();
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
  const std::vector<sheets::OutlineSheet> project_sheets = ProjectSheets(workspace);
  GatherParcels(workspace, project_sheets, data);
  GatherSheets(project_sheets, data);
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
