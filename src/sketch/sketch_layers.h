// Layer names that the sketch operations write or look for, in one place.
// The sheet outlines ("PARSELKUME") and the parcel backup ("PARSELYDK")
// share their names with the division: see sheets/sheet_layers.h.
#pragma once

namespace kroki::sketch {

// Boundary lines: every edge of the block, building and parcel outlines as
// a single line (BuildBoundaryLines).
inline constexpr const char* kBlockLinesLayer = "HATLAR";
inline constexpr const char* kBuildingLinesLayer = "YAPIHATLAR";
// The name the keep-coordinates mode looks for before building the
// building lines (which still go to kBuildingLinesLayer).
inline constexpr const char* kBuildingLinesCheckLayer = "BINAHATLAR";
inline constexpr const char* kParcelLinesLayer = "PARSELHAT";

// Hatching ticks of registered and unregistered buildings.
inline constexpr const char* kRegisteredHatchLayer = "YAPI_TESCIL_TRM";
inline constexpr const char* kUnregisteredHatchLayer = "YAPI_TESCILSIZ_TRM";

// Layers of the last text pass over a finished sketch.
inline constexpr const char* kNeighbourTextLayer = "VLMKOMSU_YAZI";
inline constexpr const char* kPointNameTextLayer = "VLMNADI_YAZI";
inline constexpr const char* kTraverseTextLayer = "VLMPOL_YAZI";

// Layers of the sketch editing: the frontage dimensions, the names of
// registered and unregistered buildings and the neighbour names.
inline constexpr const char* kFrontageLayer = "CEPHE";
inline constexpr const char* kRegisteredNameLayer = "YTESCILLI_AD";
inline constexpr const char* kUnregisteredNameLayer = "YTESCILSIZ_AD";
inline constexpr const char* kNeighbourNameLayer = "VLMKOMSUYOL";
// Layers of a template's own sketch drawing that the clean-up of the
// neighbour areas never deletes from.
inline constexpr const char* kTemplateSketchOLayer = "KROKI_O";
inline constexpr const char* kTemplateSketchSLayer = "KROKI_S";

// Old texts of the template's drawings; their height rule is fixed.
inline constexpr const char* kOldTextLayer = "ESKI_YAZI";

// Colours given to these layers when they are created.
inline constexpr int kBoundaryLinesColour = 6;  // HATLAR, YAPIHATLAR
inline constexpr int kParcelLinesColour = 0;    // PARSELHAT
inline constexpr int kHatchColour = 1;
inline constexpr int kBackupColour = 3;  // PARSELYDK
inline constexpr int kTextPassColour = 0;
inline constexpr int kEditLayerColour = 10;  // CEPHE, YTESCILLI_AD, YTESCILSIZ_AD, VLMKOMSUYOL

}  // namespace kroki::sketch
