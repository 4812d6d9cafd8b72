// Reading the features of GIS files and other programs' drawings through
// GDAL/OGR, in the national grid.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gis/mapping.h"
#include "host/coord.h"
#include "host/polyline.h"

namespace kroki::gis::gdal {

enum class FeatureKind { kArea, kLine, kPoint, kText };

// One feature of a source, its coordinates in the national grid (X
// northing, Y easting).
struct SourceFeature {
  // "parcels.geojson:parcels#3": the file, the source layer and the
  // feature id, so that the user finds it again.
  std::string id;
  // The layer it goes to: the DXF layer, the value of the layer field, or
  // the source layer's name.
  std::string layer;
  FeatureKind kind = FeatureKind::kPoint;
  host::HostComplexPoly area;  // kArea
  host::HostPolyline line;     // kLine (open or closed)
  // kPoint and kText: the position (a text's anchor); kArea: a point
  // inside the area.
  host::HostCoord point;
  std::string text;  // kText
  double text_height = 0.0;
  double text_angle = 0.0;  // radians counter-clockwise from east
  std::string justification = "L";
  // Values of the attributes "block", "parcel", "owner", "land_use",
  // "old_parcel" and "point_name" the feature has (empty values left out).
  std::map<std::string, std::string> attributes;
  bool repaired = false;  // made valid with GEOS' make-valid
};

struct SourceSkip {
  std::string id;
  std::string reason;
};

// What a read found besides the features.
struct SourceData {
  int epsg = 0;  // the zone of the national grid the features are in (0: none was needed)
  std::vector<SourceSkip> skipped;
  // Lines for the report: how each source layer was taken.
  std::vector<std::string> notes;
};

struct ReadOptions {
  std::vector<std::string> sources;
  std::optional<int> epsg;     // the zone; by the data's longitude when not given
  std::string layer_field;     // a field whose values name the layers
  AttributeFields attributes;  // fields not given are guessed per layer
};

// Receives each feature as it is read.
using FeatureSink = std::function<void(SourceFeature&& feature)>;

// Opens every source first (GisError naming the file when one is missing,
// is not a vector format GDAL reads, or is a GeoPackage or SQLite file
// with a recursive view, see RefuseRecursiveViews), then reads their features,
// transformed to the zone, into sink, one at a time. Features that cannot be taken (no geometry, a
// type without meaning here, invalid polygons that make-valid does not turn
// into one area, coordinates outside the zone) are listed in skipped.
// Sources without a coordinate system are taken as they are.
SourceData ReadSources(const ReadOptions& options, const FeatureSink& sink);

}  // namespace kroki::gis::gdal
