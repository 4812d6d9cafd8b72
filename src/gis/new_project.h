// A new project for a surveyor's own drawing: the roles of its layers
// guessed from their names and contents (or given by a mapping file), and
// the project database, the sketch template and the sketch folder made
// beside it. The command line's "kroki init" and the desktop window's new
// project share it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gis/mapping.h"

namespace kroki::host {
class HostApp;
}

namespace kroki::gis {

// What one layer of the drawing holds, and the role it gets.
struct LayerRoleGuess {
  std::string layer;
  int points = 0, texts = 0, areas = 0, lines = 0;
  std::string role;    // the role word, or "(map)"; empty: none
  std::string source;  // "name", "contents", "map", or empty
  RoleSettings settings;
};

// The layers of the host's active drawing with their contents and roles:
// the mapping's where it names the layer, else the recommended role of a
// well-known name, else of what the layer holds.
std::vector<LayerRoleGuess> GuessLayerRoles(host::HostApp& host, const std::optional<ImportMapping>& mapping);

// "12 areas, 3 texts", or "empty".
std::string ContentsText(const LayerRoleGuess& layer);
// The flags and height of a role, as "kroki roles set" takes them.
std::string RoleFlagsText(const RoleSettings& settings);

// Makes the project database at database (which must not exist) with the
// recommended profile, the guessed roles and the zone; the default sketch
// template where the profile names it (drawn into a new drawing of host,
// saved and closed) and the sketch folder. The database is written under
// another name and renamed into place last: a failure leaves neither it
// nor a folder this made. Returns a line for each file or folder made.
std::vector<std::string> CreateProject(host::HostApp& host, const std::string& database, const std::string& password,
                                       const std::vector<LayerRoleGuess>& layers, std::optional<int> zone);

}  // namespace kroki::gis
