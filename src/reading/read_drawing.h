// "Grafik oku": reading the active drawing's blocks, parcels and buildings
// into the project database.
#pragma once

#include "app/workspace.h"

namespace kroki::reading {

// What one read did.
struct ReadSummary {
  int blocks = 0;
  int parcels = 0;
  int buildings = 0;
  int overlaps = 0;         // binatecavuz rows
  int neighbour_names = 0;  // names new to tblListeKomsuAd
  int failed_objects = 0;   // objects logged as faulty and skipped
  // Lines inside parcels whose tag and class were cleared: the drawing
  // changed and may be saved.
  int lines_cleared = 0;
  bool DrawingChanged() const { return lines_cleared > 0; }
};

// Empties the drawing tables and refills them from the role layers of the
// active drawing, adds new neighbour-area names, refills the block list and
// sets the drawing-read flag. Faulty objects are logged and skipped, among
// them outlines with a coordinate beyond ±1e8 m (no drawing in any grid
// reaches that far) and parcels whose name lacks the block or the parcel
// part, whose log lines end with the layer, the drawing index and a vertex
// of the object. All writes run in one transaction, so a failure outside
// the per-object guards (it propagates) leaves the previous rows in place.
// The one change to the drawing: lines lying wholly inside a parcel lose
// their tag and class.
ReadSummary ReadDrawing(app::Workspace& workspace);

}  // namespace kroki::reading
