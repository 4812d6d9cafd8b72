/*
 * Turns the TOML text of a mapping file into an ImportMapping. LoadMapping reads the file whole
 * and hands it to ParseMapping, which branches on each top-level key and sends the list of each
 * layer through ParseRoleSettings. Errors in the text leave as GisError with the file or layer in
 * front of the message, and the first one ends the parse, so a caller gets a complete mapping or
 * none. Keys that are absent leave the defaults of the structs in place.
 */
#include "gis/mapping.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

#include <toml++/toml.h>

#include "db/database.h"
#include "db/roles.h"
#include "gis/gis_error.h"

namespace kroki::gis {
namespace {

namespace li = db::layerinfo;

// The value comes back empty for a node that is not a TOML string, so a number or a list ends here
// with the line it stands on.
std::string StringValue(const toml::node& node, const std::string& where) {
  const std::optional<std::string> value = node.value<std::string>();
  if (!value) {
    throw GisError(where + " (line " + std::to_string(node.source().begin.line) + "): expected a text in quotes");
  }
  return *value;
}

}  // namespace

RoleSettings ParseRoleSettings(const std::vector<std::string>& settings, const std::string& context) {
  RoleSettings result;
  for (const std::string& setting : settings) {
    const std::size_t equals = setting.find('=');
    const std::string name = setting.substr(0, equals);
    // The value is empty both for "PARSELNO" and for "PARSELNO=". The check of equals further down
    // tells them apart: the first sets the flag, the second is refused.
    const std::string value = equals == std::string::npos ? "" : setting.substr(equals + 1);
    // The height takes a number, so it has to leave the loop before the 0 or 1 check for flags.
    // Given twice, the later height stays.
    if (db::AsciiLower(name) == db::AsciiLower(li::kYaziBoyu)) {
      try {
        result.height = db::ParseYaziBoyu(value);
      } catch (const db::DbError& e) {
        throw GisError(context + ": " + e.what());
      }
      continue;
    }
    const std::optional<std::string> flag = db::FindRoleFlag(name);
    if (!flag) {
      std::string known;
      for (const char* f : li::kRoleFlags) known += std::string(known.empty() ? "" : ", ") + f;
      throw GisError(context + ": \"" + name + "\" is not a layer role flag (one of " + known + ", or YaziBoyu=H)");
    }
    if (equals != std::string::npos && value != "0" && value != "1") {
      throw GisError(context + ": " + *flag + " takes 0 or 1, not \"" + value + "\"");
    }
    // The name FindRoleFlag returned is stored, not the one typed, so Has compares like with like
    // and a flag given twice is listed once.
    if (value != "0" && !result.Has(*flag)) result.flags.push_back(*flag);
  }
  return result;
}

ImportMapping ParseMapping(const std::string& text, const std::string& origin) {
  toml::table table;
  try {
    table = toml::parse(text, origin);
  } catch (const toml::parse_error& e) {
    throw GisError(origin + " (line " + std::to_string(e.source().begin.line) + "): " + std::string(e.description()));
  }
  ImportMapping mapping;
  // The table is walked in key order, not in file order, so of several bad keys the alphabetically
  // first is the one reported.
  for (const auto& [key, node] : table) {
    const std::string name(key.str());
    const std::string where = origin + ": " + name;
    if (name == "layer_field") {
      mapping.layer_field = StringValue(node, where);
    } else if (name == "layers") {
      const toml::table* layers = node.as_table();
      if (!layers) throw GisError(where + ": expected a table [layers]");
      for (const auto& [layer, roles] : *layers) {
        const std::string layer_where = origin + ": layers." + std::string(layer.str()) + " (line " +
                                        std::to_string(roles.source().begin.line) + ")";
        const toml::array* list = roles.as_array();
        if (!list) throw GisError(layer_where + ": expected a list of role flags such as [\"PARSEL_ALAN\"]");
        std::vector<std::string> settings;
        for (const toml::node& item : *list) settings.push_back(StringValue(item, layer_where));
        // An empty list still makes an entry, with no flags and no height. GuessLayerRoles looks
        // for the entry itself, so such a layer counts as mapped and gets no guessed role.
        mapping.layers[std::string(layer.str())] = ParseRoleSettings(settings, layer_where);
      }
    } else if (name == "attributes") {
      const toml::table* attributes = node.as_table();
      if (!attributes) throw GisError(where + ": expected a table [attributes]");
      for (const auto& [field_key, field] : *attributes) {
        const std::string attribute(field_key.str());
        const std::string field_where = origin + ": attributes." + attribute;
        // Points at the text to fill, so that one check and one assignment serve all the names; a
        // name outside the list gives null.
        std::string* slot = attribute == "block"        ? &mapping.attributes.block
                            : attribute == "parcel"     ? &mapping.attributes.parcel
                            : attribute == "owner"      ? &mapping.attributes.owner
                            : attribute == "land_use"   ? &mapping.attributes.land_use
                            : attribute == "old_parcel" ? &mapping.attributes.old_parcel
                            : attribute == "point_name" ? &mapping.attributes.point_name
                                                        : nullptr;
        if (!slot) {
          throw GisError(field_where +
                         ": unknown attribute (block, parcel, owner, land_use, old_parcel or point_name)");
        }
        *slot = StringValue(field, field_where);
      }
    } else if (name == "points") {
      const toml::table* points = node.as_table();
      if (!points) throw GisError(where + ": expected a table [points]");
      for (const auto& [point_key, value] : *points) {
        const std::string setting(point_key.str());
        const std::string setting_where =
            origin + ": points." + setting + " (line " + std::to_string(value.source().begin.line) + ")";
        if (setting == "text_layer") {
          mapping.point_texts.layer = StringValue(value, setting_where);
        } else if (setting == "text_distance") {
          const std::optional<double> distance = value.value<double>();
          // TOML also has inf and nan as numbers, and nan <= 0.0 is false, so without isfinite a
          // nan would pass as a distance. A whole number such as 2 is accepted and read as 2.0.
          if (!distance || !std::isfinite(*distance) || *distance <= 0.0) {
            throw GisError(setting_where + ": expected a distance in metres above 0");
          }
          mapping.point_texts.distance = *distance;
        } else {
          throw GisError(setting_where + ": unknown setting (text_layer or text_distance)");
        }
      }
    } else {
      throw GisError(where + ": unknown key (layer_field, [layers], [attributes] or [points])");
    }
  }
  return mapping;
}

ImportMapping LoadMapping(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw GisError("cannot read the mapping file " + path);
  std::ostringstream text;
  // An empty file sets the fail bit of text, but str() still gives an empty string, which is valid
  // TOML and yields a mapping of defaults.
  text << file.rdbuf();
  return ParseMapping(text.str(), path);
}

}  // namespace kroki::gis
