#include "gis/role_guess.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "db/roles.h"
#include "host/numbers.h"

namespace kroki::gis {
namespace {

namespace li = db::layerinfo;

std::string Lower(const std::string& text) { return host::AsciiLower(text); }

// Well-known layer names and their roles, as a sample project sets them.
struct KnownLayer {
  std::vector<const char*> names;
  std::vector<const char*> flags;
  double height;
};

const std::vector<KnownLayer>& KnownLayers() {
  static const std::vector<KnownLayer> known = {
      {{"ADA", "ADALAR", "ADA_SINIR", "ADA_ALAN", "BLOCK", "BLOCKS"}, {li::kAdaAlan, li::kKrokiLayer}, 0.0},
      {{"PARSEL", "PARSELLER", "PARSEL_SINIR", "PARSEL_ALAN", "PARCEL", "PARCELS"},
       {li::kParselAlan, li::kKrokiLayer},
       0.0},
      {{"YAPI", "BINA", "BINALAR", "YAPILAR", "YAPI_TESCILLI", "BUILDING", "BUILDINGS"},
       {li::kYapiTescilliAlan, li::kKrokiLayer},
       0.0},
      {{"YAPI_TESCILSIZ"}, {li::kYapiTescilsizAlan, li::kKrokiLayer}, 0.0},
      {{"YAPI_YIKIK"}, {li::kYapiYikikAlan, li::kKrokiLayer}, 0.0},
      {{"ADANO", "ADA_NO"}, {li::kAdaNo, li::kKrokiLayer}, 3.0},
      {{"PARSELNO", "PARSEL_NO", "PNO"}, {li::kParselNo, li::kKrokiLayer}, 2.0},
      {{"ESKI_PARSELNO", "EPARSELNO", "ESKI_PARSEL"}, {li::kEParselNo, li::kKrokiLayer}, 1.5},
      {{"MALIK", "MALIKLER", "OWNER", "PARSELMALIK"}, {li::kMalik, li::kKrokiLayer}, 1.0},
      {{"NITELIK", "CINS", "PARSELNITELIK"}, {li::kNitelik, li::kKrokiLayer}, 1.0},
      {{"NOKTA", "NOKTALAR", "SINIR_NOKTA", "POINTS"}, {li::kNoktaNo, li::kKrokiLayer}, 0.0},
      {{"YOL", "YOLLAR"}, {li::kKomsuAlan, li::kDisLayer}, 0.0},
  };
  return known;
}

// Well-known field names per attribute.
const std::map<std::string_view, std::vector<std::string_view>>& KnownFields() {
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
  const std::string upper = host::AsciiUpper(layer_name);
  for (const KnownLayer& known : KnownLayers()) {
    for (const char* name : known.names) {
      if (upper != name) continue;
      RoleSettings settings;
      for (const char* flag : known.flags) settings.flags.emplace_back(flag);
      if (known.height > 0.0) settings.height = known.height;
      return settings;
    }
  }
  return std::nullopt;
}

std::string GuessField(std::string_view wanted, const std::vector<std::string>& fields) {
  const auto known = KnownFields().find(wanted);
  if (known == KnownFields().end()) return "";
  for (std::string_view candidate : known->second) {
    for (const std::string& field : fields) {
      if (Lower(field) == candidate) return field;
    }
  }
  return "";
}

}  // namespace kroki::gis
