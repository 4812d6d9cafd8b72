// What an export writes: the project's parcels, sheets and points as plain
// values, gathered from the database and the drawing.
#pragma once

#include <string>
#include <vector>

#include "host/coord.h"
#include "host/polyline.h"

namespace kroki::gis {

// Layer and field names of the GeoPackage, in one place.
namespace gpkg {
inline constexpr const char* kParcelLayer = "parsel";
inline constexpr const char* kSheetLayer = "kroki";
inline constexpr const char* kPointLayer = "nokta";
inline constexpr const char* kName = "ad";         // "141/7", a sheet's head parcel, a point's name
inline constexpr const char* kBlock = "ada";       // block number
inline constexpr const char* kParcel = "parsel";   // parcel number
inline constexpr const char* kSheetKey = "kroki";  // the parcel's sheet key ("141_2")
inline constexpr const char* kArea = "alan";       // m²
inline constexpr const char* kOwner = "malik";
inline constexpr const char* kLandUse = "nitelik";
inline constexpr const char* kKey = "anahtar";      // a sheet's key
inline constexpr const char* kMapSheets = "pafta";  // the map sheets a sheet lies on
}  // namespace gpkg

struct ExportedParcel {
  std::string name;  // "141/7"
  std::string block;
  std::string parcel;
  std::string sheet_key;  // "141_2", empty when the block is not divided
  double area = 0.0;      // m², as "Grafik oku" measured it
  std::string owner;
  std::string land_use;
  host::HostComplexPoly outline;
};

struct ExportedSheet {
  std::string key;         // "141_2"
  std::string name;        // its head parcel
  std::string map_sheets;  // pafta
  host::HostComplexPoly outline;
};

struct ExportedPoint {
  std::string name;
  host::HostCoord position;
};

struct ExportData {
  std::vector<ExportedParcel> parcels;
  std::vector<ExportedSheet> sheets;
  std::vector<ExportedPoint> points;
};

}  // namespace kroki::gis
