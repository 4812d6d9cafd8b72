// The legend of a sketch: a small map of the block's sheets in the
// template's legend frame (layer "LEJANT"), the current sheet hatched, and
// the north arrow (layer "KUZEY_OKU") turned with a turned sketch.
#pragma once

#include <string>

#include "app/workspace.h"
#include "sketch/rotation.h"
#include "sketch/sheet_overview.h"

namespace kroki::sketch {

// The share of the legend frame's diagonal that the small map fills.
inline constexpr double kLegendFill = 0.80;
// Without a legend frame, the frame's diagonal is this many times the
// parcel-number text height.
inline constexpr double kLegendFallbackFactor = 40.0;

// Fit mode. In the active drawing (the sketch just opened from its
// template):
//  - when the sketch is turned, the objects on "KUZEY_OKU" turn by its
//    angle about the centre of their common box;
//  - the legend frame is the last object on "LEJANT" whose box has a
//    diagonal of at least 1 (its outline's centroid is the frame's
//    centre); without one the diagonal is kLegendFallbackFactor × the
//    PARSELNO text height and the map sits at the centre of the template;
//  - when the overview holds more than one outline, every sheet is drawn
//    on "LEJANT" as an area named after its key ("105_3" gives "105/3"),
//    turned with the sketch about the overview's centre and moved so that
//    the overview's box fills kLegendFill of the frame's diagonal, with
//    its number (the key after the block and "_", at most 10 characters)
//    at its centroid, height 1.0; each name is logged;
//  - with LejantSol, the current sheet (giscode) is hatched
//    (HatchLegendSheet).
// Errors end the legend without a message; an error in one sheet of the
// overview leaves that sheet out. What was drawn stays.
void DrawSheetLegend(app::Workspace& workspace, const SheetOverview& overview, const Rotation& rotation,
                     const std::string& block, const std::string& giscode);

// Keep-coordinates mode: as DrawSheetLegend, with the overview's outlines
// drawn as polygons of width 1.0 that carry the sheet's key and, as tag,
// its name; labels 2.0 high. `scale` is the factor the template was moved
// onto the sheet with: the labels and the hatching grow with it.
void DrawSheetLegendAtSheet(app::Workspace& workspace, const SheetOverview& overview, const Rotation& rotation,
                            const std::string& block, const std::string& giscode, double scale = 1.0);

}  // namespace kroki::sketch
