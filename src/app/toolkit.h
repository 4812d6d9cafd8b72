// The polygon toolkit of a session: its scale is the current profile's
// Koor_digit, read at every conversion.
#pragma once

#include "app/workspace.h"
#include "geometry/polygon_toolkit.h"

namespace kroki::app {

inline geometry::PolygonToolkit Toolkit(Workspace& workspace) {
  return geometry::PolygonToolkit(workspace.Host(),
                                  [&workspace] { return std::int64_t{workspace.Profile().KoorDigit()}; });
}

}  // namespace kroki::app
