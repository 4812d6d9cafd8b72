#include "gis/exporter.h"

#include <filesystem>
#include <map>

#include "db/names.h"
#include "gis/gis_error.h"
#include "gis/ogr_support.h"
#include "host/atomic_file.h"
#include "host/host_app.h"
#include "sheets/sheet_layers.h"

namespace kroki::gis {
namespace {

struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(GDALDataset::ToHandle(dataset)); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

class GpkgWriter {
 public:
  GpkgWriter(const std::string& path, int epsg) : path_(path) {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    if (!driver) throw GisError("GDAL has no GeoPackage driver");
    dataset_.reset(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset_) throw GisError("cannot create the GeoPackage: " + ogr::LastError());
    if (srs_.importFromEPSG(epsg) != OGRERR_NONE) {
      throw GisError("the coordinate system EPSG:" + std::to_string(epsg) + " is not known to PROJ");
    }
    srs_.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  }

  OGRLayer& AddLayer(const char* name, OGRwkbGeometryType type,
                     const std::vector<std::pair<const char*, OGRFieldType>>& fields) {
    OGRLayer* layer = dataset_->CreateLayer(name, &srs_, type, nullptr);
    if (!layer) throw GisError(std::string("cannot create the layer ") + name + ": " + ogr::LastError());
    for (const auto& [field, kind] : fields) {
      OGRFieldDefn definition(field, kind);
      if (layer->CreateField(&definition) != OGRERR_NONE) {
        throw GisError(std::string("cannot create the field ") + field + ": " + ogr::LastError());
      }
    }
    return *layer;
  }

  void Begin() {
    if (dataset_->StartTransaction() != OGRERR_NONE) throw GisError("cannot write: " + ogr::LastError());
  }
  void Commit() {
    if (dataset_->CommitTransaction() != OGRERR_NONE) throw GisError("cannot write: " + ogr::LastError());
  }
  void Close() {
    GDALDataset* dataset = dataset_.release();
    CPLErrorReset();
    GDALClose(GDALDataset::ToHandle(dataset));
    if (CPLGetLastErrorType() >= CE_Failure) throw GisError("cannot write: " + ogr::LastError());
  }

  static void Add(OGRLayer& layer, OGRFeature& feature) {
    if (layer.CreateFeature(&feature) != OGRERR_NONE) throw GisError("cannot write a feature: " + ogr::LastError());
  }

 private:
  std::string path_;
  DatasetPtr dataset_;
  OGRSpatialReference srs_;
};

void SetGeometry(OGRFeature& feature, const host::HostComplexPoly& area) {
  ogr::GeometryPtr geometry = ogr::ToOgr(area);
  if (wkbFlatten(geometry->getGeometryType()) == wkbPolygon) {
    auto* multi = new OGRMultiPolygon();
    multi->addGeometry(geometry.get());
    feature.SetGeometryDirectly(multi);
  } else {
    feature.SetGeometryDirectly(geometry.release());
  }
}

void WriteParcels(app::Workspace& workspace, GpkgWriter& writer, ExportSummary& summary) {
  namespace g = gpkg;
  OGRLayer& layer = writer.AddLayer(g::kParcelLayer, wkbMultiPolygon,
                                    {{g::kName, OFTString},
                                     {g::kBlock, OFTString},
                                     {g::kParcel, OFTString},
                                     {g::kSheetKey, OFTString},
                                     {g::kArea, OFTReal},
                                     {g::kOwner, OFTString},
                                     {g::kLandUse, OFTString}});
  // A parcel's sheet is named after its head (krkno; a head has none).
  db::Statement rows = workspace.Database().Prepare(
      std::string("SELECT p.ADI, p.ADA, p.PARSEL, p.ALAN, p.MALIK, p.NITELIK, p.OBJPOS, k.giscode FROM ") +
      db::table::kParselGeo + " p LEFT JOIN " + db::table::kParselKume +
      " k ON k.adi = COALESCE(NULLIF(p.krkno, ''), p.ADI) ORDER BY p.Kimlik");
  host::HostApp& host = workspace.Host();
  while (rows.Step()) {
    OGRFeature feature(layer.GetLayerDefn());
    feature.SetField(g::kName, rows.Text(0).c_str());
    feature.SetField(g::kBlock, rows.Text(1).c_str());
    feature.SetField(g::kParcel, rows.Text(2).c_str());
    if (!rows.IsNull(7)) feature.SetField(g::kSheetKey, rows.Text(7).c_str());
    feature.SetField(g::kArea, rows.Double(3));
    if (!rows.IsNull(4)) feature.SetField(g::kOwner, rows.Text(4).c_str());
    if (!rows.IsNull(5)) feature.SetField(g::kLandUse, rows.Text(5).c_str());
    const host::HostObject parcel = host.ReadObject(static_cast<int>(rows.Int(6)));
    SetGeometry(feature, parcel.ComplexPolygon());
    GpkgWriter::Add(layer, feature);
    ++summary.parcels;
  }
  if (summary.parcels == 0) {
    throw GisError("the project database holds no parcels: read the drawing first (kroki read)");
  }
}

void WriteSheets(app::Workspace& workspace, GpkgWriter& writer, ExportSummary& summary) {
  namespace g = gpkg;
  OGRLayer& layer = writer.AddLayer(g::kSheetLayer, wkbMultiPolygon,
                                    {{g::kKey, OFTString}, {g::kName, OFTString}, {g::kMapSheets, OFTString}});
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
    OGRFeature feature(layer.GetLayerDefn());
    feature.SetField(g::kKey, outline.GisKey().c_str());
    feature.SetField(g::kName, outline.Name().c_str());
    const auto pafta = map_sheets.find(outline.GisKey());
    if (pafta != map_sheets.end()) feature.SetField(g::kMapSheets, pafta->second.c_str());
    SetGeometry(feature, outline.ComplexPolygon());
    GpkgWriter::Add(layer, feature);
    ++summary.sheets;
  }
}

void WritePoints(app::Workspace& workspace, GpkgWriter& writer, ExportSummary& summary) {
  namespace g = gpkg;
  OGRLayer& layer = writer.AddLayer(g::kPointLayer, wkbPoint, {{g::kName, OFTString}});
  const host::HostEnumSet& point_layers = workspace.Roles().PointNoLayerSet;
  if (point_layers.Empty()) return;
  host::HostScan scan = workspace.Host().BeginScan(std::nullopt, point_layers, host::HostEnumSet{host::kTypePoint});
  host::HostObject point;
  while (scan.NextObject(point)) {
    OGRFeature feature(layer.GetLayerDefn());
    feature.SetField(g::kName, point.Name().c_str());
    feature.SetGeometryDirectly(new OGRPoint(point.Point1().Y(), point.Point1().X()));
    GpkgWriter::Add(layer, feature);
    ++summary.points;
  }
}

}  // namespace

ExportSummary ExportGeoPackage(app::Workspace& workspace, const std::string& path, int epsg) {
  ogr::EnsureGdal();
  workspace.ResolveRoles();
  host::AtomicFile file(path);
  // GDAL writes the file itself, under the temporary's name.
  std::error_code ignored;
  std::filesystem::remove(file.TempPath(), ignored);
  ExportSummary summary;
  try {
    GpkgWriter writer(file.TempPath(), epsg);
    writer.Begin();
    WriteParcels(workspace, writer, summary);
    WriteSheets(workspace, writer, summary);
    WritePoints(workspace, writer, summary);
    writer.Commit();
    writer.Close();
  } catch (const GisError& e) {
    throw GisError(path + ": " + file.NamingTarget(e.what()));
  }
  file.Commit();
  return summary;
}

}  // namespace kroki::gis
