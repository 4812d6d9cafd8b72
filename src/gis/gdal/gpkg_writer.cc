/*
 * Builds a GeoPackage in GDAL's memory file system and returns its content as a string.
 * WriteGeoPackage names the memory file, Write fills it through GpkgWriter with parcels, sheets
 * and points, and the bytes are read once the dataset is closed, because closing is what flushes
 * it. The three layers share one transaction and one spatial reference. A failed step leaves as a
 * GisError, in which the memory file's path is swapped for plain words before the caller sees it.
 */
#include "gis/gdal/gpkg_writer.h"

#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <cpl_vsi.h>

#include "gis/gdal/ogr_support.h"
#include "gis/gis_error.h"

namespace kroki::gis::gdal {
namespace {

// Closes the dataset when an exception cuts the writing short. After a successful run
// GpkgWriter::Close has already released the pointer, so nothing is closed twice.
struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(GDALDataset::ToHandle(dataset)); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

// The calls must come in order: Begin, AddLayer and Add, Commit, then Close. Close leaves dataset_
// null, so no other method that uses the dataset may follow it.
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
    // Without this GDAL 3 follows the axis order of the EPSG definition, which may put northing
    // first, while the geometries written here carry easting first.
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
  // Releasing first keeps the destructor from closing again if this throws. The error state is
  // reset so that an older error is not mistaken for a failed close, and is then read back to
  // learn whether the final flush worked.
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

// The layers are declared as multipolygons, so a single polygon is wrapped in one. addGeometry
// copies, so geometry still frees its own polygon; SetGeometryDirectly takes ownership, hence the
// bare new and the release.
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

// A file of GDAL's memory file system, and the files SQLite makes beside
// it, removed on every path.
class MemoryFile {
 public:
  // /vsimem is shared by the whole process, so the counter keeps two exports apart: in process
  // 4711 the first two names end in 4711-0.gpkg and 4711-1.gpkg.
  MemoryFile() {
    static std::atomic<unsigned> counter{0};
    path_ = "/vsimem/kroki-export-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".gpkg";
  }
  ~MemoryFile() {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) VSIUnlink((path_ + suffix).c_str());
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  const std::string& Path() const { return path_; }
  // FALSE leaves the buffer with the memory file, which frees it on unlink, so the bytes are
  // copied out. Call this after the dataset is closed.
  std::string Bytes() const {
    vsi_l_offset length = 0;
    const GByte* bytes = VSIGetMemFileBuffer(path_.c_str(), &length, FALSE);
    if (!bytes) throw GisError("the GeoPackage made in memory is missing");
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  }
  // message with the memory file's name replaced by words for the user.
  std::string Naming(std::string message) const {
    for (std::size_t at = message.find(path_); at != std::string::npos; at = message.find(path_, at)) {
      message.replace(at, path_.size(), "the GeoPackage");
    }
    return message;
  }

 private:
  std::string path_;
};

void Write(const ExportData& data, const std::string& path, int epsg) {
  namespace g = gpkg;
  GpkgWriter writer(path, epsg);
  writer.Begin();
  OGRLayer& parcels = writer.AddLayer(g::kParcelLayer, wkbMultiPolygon,
                                      {{g::kName, OFTString},
                                       {g::kBlock, OFTString},
                                       {g::kParcel, OFTString},
                                       {g::kSheetKey, OFTString},
                                       {g::kArea, OFTReal},
                                       {g::kOwner, OFTString},
                                       {g::kLandUse, OFTString}});
  for (const ExportedParcel& parcel : data.parcels) {
    OGRFeature feature(parcels.GetLayerDefn());
    feature.SetField(g::kName, parcel.name.c_str());
    feature.SetField(g::kBlock, parcel.block.c_str());
    feature.SetField(g::kParcel, parcel.parcel.c_str());
    // An empty sheet key, owner or land use leaves the field unset, so it reads as NULL rather
    // than as an empty text.
    if (!parcel.sheet_key.empty()) feature.SetField(g::kSheetKey, parcel.sheet_key.c_str());
    feature.SetField(g::kArea, parcel.area);
    if (!parcel.owner.empty()) feature.SetField(g::kOwner, parcel.owner.c_str());
    if (!parcel.land_use.empty()) feature.SetField(g::kLandUse, parcel.land_use.c_str());
    SetGeometry(feature, parcel.outline);
    GpkgWriter::Add(parcels, feature);
  }
  OGRLayer& sheets = writer.AddLayer(g::kSheetLayer, wkbMultiPolygon,
                                     {{g::kKey, OFTString}, {g::kName, OFTString}, {g::kMapSheets, OFTString}});
  for (const ExportedSheet& sheet : data.sheets) {
    OGRFeature feature(sheets.GetLayerDefn());
    feature.SetField(g::kKey, sheet.key.c_str());
    feature.SetField(g::kName, sheet.name.c_str());
    feature.SetField(g::kMapSheets, sheet.map_sheets.c_str());
    SetGeometry(feature, sheet.outline);
    GpkgWriter::Add(sheets, feature);
  }
  OGRLayer& points = writer.AddLayer(g::kPointLayer, wkbPoint, {{g::kName, OFTString}});
  for (const ExportedPoint& point : data.points) {
    OGRFeature feature(points.GetLayerDefn());
    feature.SetField(g::kName, point.name.c_str());
    // Host X is north and Y is east, while OGR wants east first: host (4400000, 500000) becomes
    // OGRPoint(500000, 4400000). The height is not written.
    feature.SetGeometryDirectly(new OGRPoint(point.position.Y(), point.position.X()));
    GpkgWriter::Add(points, feature);
  }
  writer.Commit();
  writer.Close();
}

}  // namespace

std::string WriteGeoPackage(const ExportData& data, int epsg) {
  ogr::EnsureGdal();
  const MemoryFile file;
  try {
    Write(data, file.Path(), epsg);
  } catch (const GisError& e) {
    throw GisError(file.Naming(e.what()));
  }
  // The returned string is complete before file's destructor unlinks the memory file.
  return file.Bytes();
}

}  // namespace kroki::gis::gdal
