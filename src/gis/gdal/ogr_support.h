// What the GIS units share of GDAL/OGR: start-up, error capture and the
// conversion between OGR geometries and host values. Internal to
// src/gis: no public header of the library includes it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gdal_priv.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include "host/coord.h"
#include "host/polyline.h"

namespace kroki::gis::ogr {

// Registers the drivers once and routes GDAL's messages away from
// standard error; LastError() gives the latest one.
void EnsureGdal();
// GDAL's latest error message, or "" when none.
std::string LastError();

// A GDAL configuration option set for the calling thread while the object
// lives; the thread's former value (or none) is put back after.
class ScopedThreadConfigOption {
 public:
  ScopedThreadConfigOption(std::string key, const std::string& value);
  ~ScopedThreadConfigOption();
  ScopedThreadConfigOption(const ScopedThreadConfigOption&) = delete;
  ScopedThreadConfigOption& operator=(const ScopedThreadConfigOption&) = delete;

 private:
  std::string key_;
  std::optional<std::string> previous_;
};

struct GeometryDeleter {
  void operator()(OGRGeometry* geometry) const { OGRGeometryFactory::destroyGeometry(geometry); }
};
using GeometryPtr = std::unique_ptr<OGRGeometry, GeometryDeleter>;

// The host's X is the northing, OGR's (traditional GIS order) x the
// easting.
inline host::HostCoord ToHost(double x, double y) { return host::HostCoord(y, x); }

// An area of the host as an OGR (multi)polygon: each outer ring with the
// holes that lie in it.
GeometryPtr ToOgr(const host::HostComplexPoly& area);
// A polygon or multipolygon as a host area (rings without their closing
// vertex); empty for other geometry types.
host::HostComplexPoly ToHostArea(const OGRGeometry& geometry);

// A point inside the area: the centroid of its first outer ring when that
// lies strictly inside (most parcels), else GEOS' point on surface of
// polygon, the same area as an OGR geometry.
host::HostCoord InsidePoint(const OGRGeometry& polygon, const host::HostComplexPoly& area);

// The union of parts (polygons). Parcels of a block usually form a
// coverage (no overlaps, shared edges with the same vertices), which GEOS
// unites far faster than a general union; its result is taken when it is
// one valid geometry of the parts' total area, else the general union is
// computed. Null when GEOS fails.
GeometryPtr Dissolve(const OGRGeometry& parts);

}  // namespace kroki::gis::ogr
