// The overview of a block's sheets that the legend of a sketch draws.
#pragma once

#include <string>
#include <vector>

#include "app/workspace.h"
#include "host/polyline.h"
#include "host/world_type.h"
#include "sketch/sheet_geometry.h"
#include "sketch/sketch_mode.h"

namespace kroki::sketch {

// One sheet outline of the overview.
struct OverviewEntry {
  int position = 0;  // 1-based, in scan order
  std::string name;
  std::string key;
  std::string tag;
  std::string layer_name;
  host::HostComplexPoly outline;
};

struct SheetOverview {
  std::vector<OverviewEntry> entries;
  std::vector<host::HostPolyline> outlines;  // each entry's polyline, same order
  // The neighbourhood's extent grown to hold every listed outline.
  host::HostWorldType extent;
};

// The block's sheet outlines (type 7 on "PARSELKUME") for the legend, on
// the project drawing. Fit mode: every outline of the drawing when
// LEJANTTUM is set, else those touching the neighbourhood's extent; an
// outline belongs when its name up to the first "/" is the block.
// Keep-coordinates mode: those touching the neighbourhood's extent whose
// key up to the first "_" is the block. Errors propagate.
SheetOverview CollectSheetOverview(app::Workspace& workspace, const SheetGeometry& sheet, SketchMode mode);

}  // namespace kroki::sketch
