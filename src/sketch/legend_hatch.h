// Hatching of the current sheet in the small map of a sketch's legend.
#pragma once

#include <optional>
#include <vector>

#include "app/workspace.h"
#include "host/object.h"

namespace kroki::sketch {

// The hatch spacing when Tarama_Lt is 0, empty or below 0.
inline constexpr int kDefaultLegendHatchSpacing = 2;
// How far the free window around the label reaches beyond the label's box.
inline constexpr double kLabelWindowMargin = 1.0;

// Hatches the area `area` (drawn on the legend) with lines at 45 degrees,
// Tarama_Lt apart (× scale), on the area's layer, each tagged with the key
// "@TAR" + the area's name. The label of the area (the first text on its
// layer within its box whose anchor lies in the area) keeps a free window:
// its box grown by kLabelWindowMargin (× scale). Errors propagate.
void HatchLegendSheet(app::Workspace& workspace, const host::HostObject& area, double scale = 1.0);

// Draws the parts of the line objects `lines` that lie inside `area` (its
// outer rings less its holes) and outside the label's box grown by
// window_margin, as line objects on the area's layer keyed "@TAR" + the
// area's name. Coordinates are cut to 1 ÷ Koor_digit on the way.
void ClipHatchLines(app::Workspace& workspace, const std::vector<host::HostObject>& lines, const host::HostObject& area,
                    const std::optional<host::HostObject>& label, double window_margin = kLabelWindowMargin);

}  // namespace kroki::sketch
