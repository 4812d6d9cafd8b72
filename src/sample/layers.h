// The layers of the synthetic project: names, ACI colours and the role
// word each one plays, kept in one place.
#pragma once

#include <array>
#include <string_view>

namespace kroki::sample {

// Layer names (Turkish, upper case, ASCII so that every CAD program and
// code page shows them alike).
inline constexpr std::string_view kLayerBlock = "ADA";
inline constexpr std::string_view kLayerParcel = "PARSEL";
inline constexpr std::string_view kLayerParcelNo = "PARSELNO";
inline constexpr std::string_view kLayerBlockNo = "ADANO";
inline constexpr std::string_view kLayerBuildingRegistered = "YAPI_TESCILLI";
inline constexpr std::string_view kLayerBuildingUnregistered = "YAPI_TESCILSIZ";
inline constexpr std::string_view kLayerBuildingRuined = "YAPI_YIKIK";
inline constexpr std::string_view kLayerPoint = "NOKTA";
inline constexpr std::string_view kLayerOwner = "MALIK";
inline constexpr std::string_view kLayerLandUse = "NITELIK";
inline constexpr std::string_view kLayerOldParcelNo = "ESKI_PARSELNO";
inline constexpr std::string_view kLayerRoad = "YOL";
inline constexpr std::string_view kLayerBalustrade = "KORKULUK";
inline constexpr std::string_view kLayerDetail = "DETAY";
inline constexpr std::string_view kLayerMapIndex = "PINDEX_1000";

// A layer the generator draws on: the role word reported in
// SampleReport::roles, the layer name and its ACI colour.
struct LayerDefinition {
  std::string_view role;
  std::string_view name;
  int colour;
};

// Every layer of the project, in the order they are created. Colours are
// distinct so that each role can be told apart on screen.
inline constexpr std::array<LayerDefinition, 15> kLayerDefinitions = {{
    {"block", kLayerBlock, 1},
    {"parcel", kLayerParcel, 3},
    {"parcel_no", kLayerParcelNo, 2},
    {"block_no", kLayerBlockNo, 6},
    {"building_registered", kLayerBuildingRegistered, 5},
    {"building_unregistered", kLayerBuildingUnregistered, 4},
    {"building_ruined", kLayerBuildingRuined, 8},
    {"point", kLayerPoint, 30},
    {"owner", kLayerOwner, 140},
    {"land_use", kLayerLandUse, 40},
    {"old_parcel_no", kLayerOldParcelNo, 9},
    {"road", kLayerRoad, 250},
    {"balustrade", kLayerBalustrade, 200},
    {"detail", kLayerDetail, 60},
    {"map_index", kLayerMapIndex, 170},
}};

}  // namespace kroki::sample
