#include "db/recommended_profile.h"

#include <string>

#include "db/roles.h"
#include "host/numbers.h"

// The table alone, without database code: the GDAL module links it too.
namespace kroki::db {

namespace li = layerinfo;

const std::vector<RecommendedRole>& RecommendedRoles() {
  // Owners, land uses and old numbers reach the sketches as the labels
  // under each parcel number (Malik_Nitelik), written from ParselGeo; their
  // drawn texts would stand there a second time, so their layers are not
  // sketch layers. The heights are large enough to read on A3 and small
  // enough that land use and owner fit into the 2.5 mm steps under a parcel
  // number.
  static const std::vector<RecommendedRole> roles = {
      {"block", {"ADA", "ADALAR", "ADA_SINIR", "ADA_ALAN", "BLOCK", "BLOCKS"}, {li::kAdaAlan, li::kKrokiLayer}, 0.0},
      {"parcel",
       {"PARSEL", "PARSELLER", "PARSEL_SINIR", "PARSEL_ALAN", "PARCEL", "PARCELS"},
       {li::kParselAlan, li::kKrokiLayer},
       0.0},
      {"building_registered",
       {"YAPI", "BINA", "BINALAR", "YAPILAR", "YAPI_TESCILLI", "BUILDING", "BUILDINGS"},
       {li::kYapiTescilliAlan, li::kKrokiLayer},
       0.0},
      {"building_unregistered", {"YAPI_TESCILSIZ"}, {li::kYapiTescilsizAlan, li::kKrokiLayer}, 0.0},
      {"building_ruined", {"YAPI_YIKIK"}, {li::kYapiYikikAlan, li::kKrokiLayer}, 0.0},
      {"owner", {"MALIK", "MALIKLER", "OWNER", "PARSELMALIK"}, {li::kMalik}, 1.5},
      {"land_use", {"NITELIK", "CINS", "PARSELNITELIK"}, {li::kNitelik}, 1.5},
      {"block_no", {"ADANO", "ADA_NO"}, {li::kAdaNo, li::kKrokiLayer}, 3.0},
      {"parcel_no", {"PARSELNO", "PARSEL_NO", "PNO"}, {li::kParselNo, li::kKrokiLayer}, 2.5},
      {"old_parcel_no", {"ESKI_PARSELNO", "EPARSELNO", "ESKI_PARSEL"}, {li::kEParselNo}, 1.5},
      {"detail", {"DETAY", "DETAYLAR"}, {li::kDetayYazi, li::kKrokiLayer}, 1.0},
      {"point", {"NOKTA", "NOKTALAR", "SINIR_NOKTA", "POINTS"}, {li::kNoktaNo, li::kKrokiLayer}, 1.2},
      {"balustrade", {"KORKULUK", "BALASTRO"}, {li::kBalastro, li::kKrokiLayer}, 0.0},
      {"road", {"YOL", "YOLLAR"}, {li::kKomsuAlan, li::kDisLayer}, 0.0},
  };
  return roles;
}

const RecommendedRole* RecommendedRoleNamed(std::string_view role) {
  for (const RecommendedRole& entry : RecommendedRoles()) {
    if (entry.role == role) return &entry;
  }
  return nullptr;
}

const RecommendedRole* RecommendedRoleOfLayer(std::string_view layer_name) {
  const std::string upper = host::AsciiUpper(std::string(layer_name));
  for (const RecommendedRole& entry : RecommendedRoles()) {
    for (std::string_view name : entry.layer_names) {
      if (upper == name) return &entry;
    }
  }
  return nullptr;
}

const RecommendedRole* RecommendedRoleOfContents(int points, int texts, int areas, int lines) {
  if (points > 0 && texts == 0 && areas == 0 && lines == 0) return RecommendedRoleNamed("point");
  return nullptr;
}

}  // namespace kroki::db
