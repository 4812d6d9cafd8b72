// Where a block's sheets can lie.
#pragma once

#include <optional>
#include <string>

#include "app/workspace.h"
#include "host/world_type.h"

namespace kroki::sheets {

// The box of the block's parcels as the last drawing read listed them
// (ParselGeo rows of the block, found again by their drawing index), grown
// by a metre. Sheet outlines and working outlines are made of these
// parcels, so a windowed scan of this box finds every one of them while
// costing the block, not the drawing. Nothing when the block has no listed
// parcel in the drawing: the caller then scans the whole layer.
std::optional<host::HostWorldType> BlockArea(app::Workspace& workspace, const std::string& block);

}  // namespace kroki::sheets
