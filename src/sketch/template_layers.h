// Layers of the sketch template. The sketch builders look for the legend
// frame, the north arrow and the coordinate table by these names; the
// others only carry the template's own drawing.
#pragma once

namespace kroki::sketch::template_layer {

inline constexpr const char* kLegend = "LEJANT";
inline constexpr const char* kNorthArrow = "KUZEY_OKU";
inline constexpr const char* kCoordinateTable = "KOOR";
inline constexpr const char* kFrame = "SABLON_CERCEVE";
inline constexpr const char* kCaptions = "SABLON_YAZI";
inline constexpr const char* kFields = "SABLON_ALAN";

}  // namespace kroki::sketch::template_layer
