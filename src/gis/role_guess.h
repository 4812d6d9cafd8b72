// Roles and fields guessed from well-known names, for sources that come
// without a mapping.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gis/mapping.h"

namespace kroki::gis {

// The roles of well-known layer names ("ADA", "PARSEL", "PARSELNO", "BINA",
// "MALIK", ...), compared without regard to case, with the recommended
// flags and text heights (db/recommended_profile.h); nothing for other
// names.
std::optional<RoleSettings> GuessRoles(const std::string& layer_name);

// The source field that holds what `wanted` names ("block", "parcel",
// "owner", "land_use", "old_parcel", "point_name") when the mapping does not say: a
// well-known field name among fields, compared without regard to case;
// empty when none fits.
std::string GuessField(std::string_view wanted, const std::vector<std::string>& fields);

}  // namespace kroki::gis
