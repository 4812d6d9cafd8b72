// `kroki import`: makes a project drawing of GIS files and other programs'
// drawings, with the layers, names and texts that "Grafik oku", "Ada Böl"
// and "Kroki Oluştur" expect.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gis/mapping.h"
#include "host/host_app.h"

namespace kroki::gis {

struct ImportOptions {
  std::vector<std::string> sources;
  std::optional<int> epsg;  // the zone of the national grid; by the data's longitude when not given
  std::optional<ImportMapping> mapping;
  // Roles the project database knows already, by layer name; used for
  // layers the mapping does not name.
  std::map<std::string, RoleSettings> known_roles;
};

// An area (or source object) left out or left without a name, with why.
struct ListedFeature {
  std::string id;  // the source feature ("parcels.geojson:parcels#3")
  std::string reason;
};

struct ImportReport {
  int epsg = 0;  // the zone the drawing is in (0: sources taken as they were)
  int objects = 0;
  // Areas drawn per role word ("block", "parcel", "building") and texts per
  // text role ("block_no", "parcel_no", "owner", "land_use", "old_parcel_no").
  std::map<std::string, int> per_role;
  int named_from_attributes = 0;
  // Named from the number texts inside them (points: beside them), or (a
  // parcel's block, a building's parcel) from the named area that holds
  // them (most of them).
  int named_from_texts = 0;
  std::vector<ListedFeature> not_named;
  std::vector<std::string> repaired;  // source features made valid
  std::vector<ListedFeature> skipped;
  int blocks_dissolved = 0;  // block outlines made from their parcels
  // The roles of the drawing's layers, to be written to the project
  // database; and which of them were guessed from the layer's name.
  std::map<std::string, RoleSettings> layer_roles;
  std::vector<std::string> guessed_layers;
  std::vector<std::string> notes;

  // The report as lines for people.
  std::string Describe() const;
};

// Reads the sources (ReadSources), draws their features into the active
// drawing of app (which should be empty) on layers named as in the
// sources, names the areas from their attributes or from the texts inside
// them and the points without a name from the one number text beside them
// (ImportMapping::point_texts), adds owner, land-use and old-number texts inside the parcels,
// dissolves block outlines from the parcels when the sources have none
// and draws the 1/1000 map sheets over the parcels. Throws GisError for
// sources that cannot be opened, before anything is drawn.
ImportReport ImportSources(host::HostApp& app, const ImportOptions& options);

}  // namespace kroki::gis
