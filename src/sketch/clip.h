// Cutting lines and areas to an area (the sheet's neighbourhood, or a
// folio's circle) on Clipper, in the integer form of the polygon toolkit:
// a coordinate becomes c × Koor_digit cut toward zero, and back c ÷
// Koor_digit (the current profile's). The results are made with the
// workspace's host and are not drawn.
#pragma once

#include <optional>
#include <vector>

#include "app/workspace.h"
#include "host/object.h"
#include "host/polyline.h"

namespace kroki::sketch {

// The part of the line object `line` inside `area` (a closed outline), as a
// line object on the line's layer with its line type, its line scale as
// width, its tag and class. Each piece keeps the line's direction (a piece
// whose rounded bearing differs from the line's is turned round). When the
// line leaves and re-enters the area the last piece is returned; nothing
// when no piece lies inside. Throws ToolkitError for a scale below 1.
std::optional<host::HostObject> ClipLineToArea(app::Workspace& workspace, const host::HostPolyline& area,
                                               const host::HostObject& line);

// One part of the area object `polygon` (its first outer ring) inside
// `area`, non-zero fill: the last outer polygon of the result, as an area
// with the polygon's name, layer, line type and its line scale as width.
// Tag and class are left to the caller. Nothing when nothing lies inside.
std::optional<host::HostObject> ClipAreaToArea(app::Workspace& workspace, const host::HostPolyline& area,
                                               const host::HostObject& polygon);

// One piece of ClipAreaPieces: the area object, its index (from 0) and its
// own outline.
struct ClipPiece {
  host::HostObject object;
  int index = 0;
  host::HostPolyline outline;
};

// Every part of the polygon inside `area`, even-odd fill, as a flat list
// of paths (a hole of the result is a piece of its own); each piece is an
// area made as by ClipAreaToArea and tagged "xxx". Empty when nothing lies
// inside.
std::vector<ClipPiece> ClipAreaPieces(app::Workspace& workspace, const host::HostPolyline& area,
                                      const host::HostObject& polygon);

}  // namespace kroki::sketch
