// The mapping file of an import: which role each source layer plays and
// which source fields hold the names of the areas.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kroki::gis {

// Role settings of one layer, as `kroki roles set` takes them: flag names
// of LAYERINFO in the schema's spelling (each set to yes) and the text
// height.
struct RoleSettings {
  std::vector<std::string> flags;
  std::optional<double> height;  // YaziBoyu, metres

  bool Has(std::string_view flag) const {
    for (const std::string& f : flags) {
      if (f == flag) return true;
    }
    return false;
  }
  friend bool operator==(const RoleSettings&, const RoleSettings&) = default;
};

// Parses settings such as {"PARSELNO", "KROKI_LAYER=1", "YaziBoyu=2"};
// "FLAG=0" leaves the flag out. Throws GisError naming context and the
// setting for an unknown flag or a height that is not a finite number
// above 0.
RoleSettings ParseRoleSettings(const std::vector<std::string>& settings, const std::string& context);

// Source fields holding the names of areas and the texts of parcels;
// empty when not mapped.
struct AttributeFields {
  std::string block;       // block number ("ada")
  std::string parcel;      // parcel number ("parsel")
  std::string owner;       // owner text ("malik")
  std::string land_use;    // land use text ("nitelik")
  std::string old_parcel;  // old parcel number ("eski_parsel")
  std::string point_name;  // a point's name ("ad")
};

// Where a drawing keeps the names of its points when they are not
// attributes: number texts beside the points.
struct PointTexts {
  // A layer of point-number texts besides the points' own layers; empty
  // when the texts stand on the points' layers only.
  std::string layer;
  double distance = 1.0;  // metres from the point to the text's anchor
};

// A parsed mapping file:
//
//   layer_field = "katman"        # optional: a field whose values name layers
//   [layers]
//   PARSEL_SINIR = ["PARSEL_ALAN"]
//   PNO = ["PARSELNO", "YaziBoyu=2"]
//   [attributes]
//   block = "ada"
//   parcel = "parsel"
//   owner = "malik"
//   land_use = "nitelik"
//   old_parcel = "eski_parsel"
//   point_name = "ad"
//   [points]
//   text_layer = "NOKTA_NO"     # optional: point-number texts on a layer of their own
//   text_distance = 1.0         # metres; default 1
struct ImportMapping {
  std::map<std::string, RoleSettings> layers;  // by source layer (or layer_field value)
  std::string layer_field;
  AttributeFields attributes;
  PointTexts point_texts;
};

// Parses the text of a mapping file; origin names it in messages. Throws
// GisError for TOML errors (with the line), unknown keys, and values of
// the wrong kind (a layer's bad role or YaziBoyu with the layer's line, a
// text distance that is not a number above 0).
ImportMapping ParseMapping(const std::string& text, const std::string& origin);
// Reads and parses a mapping file; throws GisError when it cannot be read.
ImportMapping LoadMapping(const std::string& path);

}  // namespace kroki::gis
