// Overlapping parcels ("Çakışan Parseller"): AKontrolList.
#pragma once

#include <string>

#include "app/workspace.h"

namespace kroki::checks {

// Lists every pair of parcels of the parcel-area layer whose areas
// overlap, once per pair (the second at the higher drawing index), one
// AKontrolList row per piece of their common part with an area above 0:
// "Parseller Çakışıyor", both names and drawing positions, the piece's
// area in m² (holes of the piece cut) to three decimals; a common part
// that lies within a micrometre of the boundary of one of them is rounding
// of shared sides, not an overlap (PreparedArea::Overlap). A parcel is its
// whole area: all its outer rings, less its holes (HostComplexPoly), so a
// parcel lying in another's hole overlaps nothing. Parcels that only share
// edges or corners give no row. A pair that fails is logged as "P___Q" and
// the scan goes on. The rows are added to what the table holds (RunChecks empties
// it). last_parcel, when given, follows the name of the parcel being
// examined, for the caller's error line. Returns the rows added.
int CheckOverlaps(app::Workspace& workspace, std::string* last_parcel = nullptr);

}  // namespace kroki::checks
