// The free drawing area of a sketch, and keeping the sheet's objects in
// it: nothing the sheet puts on the sketch may run past the frame, over
// the title block, the legend, the coordinate table or the north arrow.
#pragma once

#include <optional>
#include <vector>

#include "app/workspace.h"
#include "host/host_app.h"
#include "host/polyline.h"
#include "host/world_type.h"

namespace kroki::sketch {

// The drawing index the next object added to the active drawing gets:
// one past the highest index in use.
int NextDrawingIndex(host::HostApp& host);

// The free drawing area of the active sketch, from the template's objects
// (those below first_content): the largest closed outline on
// "SABLON_CERCEVE" (the frame), less every other closed outline on that
// layer (the title block) and the extents of the objects on "KUZEY_OKU",
// "LEJANT" and "KOOR", each stretched to the nearest corner of the frame
// so that the area stays one outline. Nothing when the template has no
// frame.
struct FreeArea {
  host::HostPolyline outline;                 // the area, one closed outline
  host::HostWorldType inner;                  // the frame's box less the clearance
  std::vector<host::HostWorldType> kept_out;  // the boxes cut from it
  // True when box lies in the area: in inner and clear of every box kept
  // out (the quick test; the outline decides the rest).
  bool Holds(const host::HostWorldType& box) const;
};
std::optional<FreeArea> FreeDrawingArea(host::HostApp& host, int first_content);

// Keeps the objects from first_content on within area: lines and areas
// are cut to their parts inside; texts whose box does not lie wholly
// inside, and points, symbols and circles whose extent does not, are
// deleted, each text with a line in the log.
void KeepInFreeArea(app::Workspace& workspace, const FreeArea& area, int first_content);

}  // namespace kroki::sketch
