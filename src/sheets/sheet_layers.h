// Layer names of the sheet division, in one place.
#pragma once

namespace kroki::sheets {

// The sheet outlines, one closed outline per sheet.
inline constexpr const char* kSheetLayer = "PARSELKUME";
// The working layer of the automatic division.
inline constexpr const char* kWorkLayer = "PARSELYDK";
// A layer of an older tool that the division removes.
inline constexpr const char* kBBoxLayer = "BBOX";
// Map-index layers: their objects are the map sheets named in parselkume.pafta.
inline constexpr const char* kMapIndexLayers[] = {"PINDEX", "PINDEX_500", "PINDEX_1000", "PINDEX_2000", "PINDEX_5000"};

}  // namespace kroki::sheets
