// The working geometry of one sheet of the sketch run.
#pragma once

#include <string>

#include "app/workspace.h"
#include "host/object.h"
#include "host/polyline.h"
#include "host/world_type.h"

namespace kroki::sketch {

// The sheet outline grows by this much into the sheet polygon, metres.
inline constexpr double kSheetPolygonGrowth = 0.05;

struct SheetGeometry {
  host::HostObject outline;          // S: the sheet's outline on "PARSELKUME"
  host::HostPolyline sheet_polygon;  // S grown by 0.05
  host::HostPolyline neighbourhood;  // the sheet polygon grown by Tampon
  host::HostWorldType neighbourhood_extent;
  std::string giscode;  // S's key, e.g. 105_3
  std::string block;    // e.g. 105
};

// The sheet polygon and the neighbourhood of the outline (round joins,
// the truncating integer form at Koor_digit; Tampon read from the profile
// as a decimal number). Throws ToolkitError for a scale below 1.
SheetGeometry MakeSheetGeometry(app::Workspace& workspace, const host::HostObject& outline, const std::string& block);

}  // namespace kroki::sketch
