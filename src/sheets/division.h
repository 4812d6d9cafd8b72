// "Ada Böl": the automatic division of the ticked blocks into sheets.
#pragma once

#include <string>

#include "app/workspace.h"

namespace kroki::sheets {

// Divides every ticked block of the block list into sheets: parcels copied
// to "PARSELYDK", neighbours merged pair by pair (best ranked first, the
// smallest candidate first) while the sheet load stays below MaxObje, then
// the outlines drawn, listed and renumbered. Reads the drawing first when
// it has not been read in this session.
void btnAdabolClick(app::Workspace& workspace);

// The steps, for tests and for the manual tools.
void CopyParcelsToWorkLayer(app::Workspace& workspace, const std::string& block);
void BuildPairTable(app::Workspace& workspace, const std::string& block);

}  // namespace kroki::sheets
