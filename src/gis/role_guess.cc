/*
 * Guesses roles and source fields from well-known names by table lookup. GuessRoles copies a
 * recommended role into RoleSettings, and GuessField searches the names that KnownFields lists for
 * an attribute.
 */
#include "gis/role_guess.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "db/recommended_profile.h"
#include "host/numbers.h"

namespace kroki::gis {
namespace {

std::string Lower(const std::string& text) { return host::AsciiLower(text); }

// Well-known field names per attribute.
const std::map<std::string_view, std::vector<std::string_view>>& KnownFields() {
  // The names must be in lower case, since GuessField lowers only the source's field before it
  // compares. Their order is their rank.
  static const std::map<std::string_view, std::vector<std::string_view>> known = {
      {"block", {"ada", "ada_no", "adano", "block", "block_no"}},
      {"parcel", {"parsel", "parsel_no", "parselno", "parcel", "parcel_no"}},
      {"owner", {"malik", "malikler", "owner"}},
      {"land_use", {"nitelik", "cins", "land_use"}},
      {"old_parcel", {"eski_parsel", "eparselno", "eski_parselno", "old_parcel"}},
      {"point_name", {"ad", "nokta_adi", "noktano", "name"}},
  };
  return known;
}

}  // namespace

std::optional<RoleSettings> GuessRoles(const std::string& layer_name) {
  const db::RecommendedRole* role = db::RecommendedRoleOfLayer(layer_name);
  if (!role) return std::nullopt;
  RoleSettings settings;
  for (const char* flag : role->flags) settings.flags.emplace_back(flag);
  if (role->height > 0.0) settings.height = role->height;
  return settings;
}

std::string GuessField(std::string_view wanted, const std::vector<std::string>& fields) {
  const auto known = KnownFields().find(wanted);
  if (known == KnownFields().end()) return "";
  // The known names form the outer loop, so their rank wins over the order of the source: for
  // "parcel", the fields "parcel" and "PARSEL" give "PARSEL", in the source's own spelling.
  for (std::string_view candidate : known->second) {
    for (const std::string& field : fields) {
      if (Lower(field) == candidate) return field;
    }
  }
  return "";
}

}  // namespace kroki::gis
