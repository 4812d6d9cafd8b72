// The recommended project set-up: the roles of well-known layer names with
// the flags and text heights that give complete sketches, and the profile
// switches that put boundary lines, frontages, the legend map, the
// encroachment notes and the coordinate table on them. The sample project,
// `kroki init` and the import's guess of roles all use this one table.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "db/database.h"

namespace kroki::db {

struct RecommendedRole {
  std::string_view role;                      // "block", "parcel", "owner", ...
  std::vector<std::string_view> layer_names;  // well-known layer names, upper case
  std::vector<const char*> flags;             // LAYERINFO role flags
  double height = 0.0;                        // YaziBoyu (mm on the sketch); 0: none
};

// Every recommended role, in table order.
const std::vector<RecommendedRole>& RecommendedRoles();
// The role of that word ("parcel_no"); null when there is none.
const RecommendedRole* RecommendedRoleNamed(std::string_view role);
// The role of a well-known layer name, compared without regard to ASCII
// case ("parsel", "PNO"); null for other names.
const RecommendedRole* RecommendedRoleOfLayer(std::string_view layer_name);
// The role of a layer that has no well-known name, from what it holds:
// a layer of nothing but points holds the boundary points. Null when its
// contents say nothing.
const RecommendedRole* RecommendedRoleOfContents(int points, int texts, int areas, int lines);

// The largest sheet load (MaxObje) that groups a few parcels per sheet.
inline constexpr int kRecommendedMaxObje = 60;
// Sets the recommended switches in the profile: MaxObje, ParselHat,
// LejantSol, TECAVUZAYRI and KoordinatListe.
void ApplyRecommendedSettings(Database& database, std::int64_t profile);
// Writes the role row of a layer with the role's flags and text height.
void ApplyRecommendedRole(Database& database, std::int64_t profile, const std::string& layer,
                          const RecommendedRole& role);

}  // namespace kroki::db
