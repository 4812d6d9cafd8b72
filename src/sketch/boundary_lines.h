// Boundary lines: the outlines of blocks, buildings and parcels broken
// into single edge lines, which the sketch selection takes into a sketch.
#pragma once

#include <string>

#include "app/workspace.h"

namespace kroki::sketch {

// Kinds of BuildBoundaryLines.
inline constexpr const char* kBlockLines = "ADA";
inline constexpr const char* kBuildingLines = "BINA";
inline constexpr const char* kParcelLines = "PARSEL";

// Breaks every area of the kind's source layers in the active drawing into
// its edges, one two-point line per edge (line type 0, width 1.0), on the
// kind's layer (created when missing):
//   "ADA"    the block layer                               -> "HATLAR" (colour 6)
//   "BINA"   the registered, unregistered and ruin         -> "YAPIHATLAR" (colour 6)
//            building layers
//   "PARSEL" the parcel layer                              -> "PARSELHAT" (colour 0)
// Any other kind does nothing. A line's tag is the block part of its
// area's name (before the first "/"), its class (GisKey) the whole name.
// Only outer rings are used (holes are not); every edge of a ring is a
// line, the closing one included; an edge of no length gives none. An
// edge that is already a line of the layer, in either direction, is not
// drawn again, so two parcels sharing an edge give one line.
//
// For "BINA" and "PARSEL" the layer joins the session's sketch layer set
// (SketchLayerSet). No guard of its own: errors propagate.
void BuildBoundaryLines(app::Workspace& workspace, const std::string& kind);

}  // namespace kroki::sketch
