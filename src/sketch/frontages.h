// Frontage dimensions: the registered length of every boundary line of a
// sketch whose two ends are registered points of the sheet, written beside
// the middle of the line on "CEPHE".
#pragma once

#include "app/workspace.h"
#include "db/roles.h"
#include "host/coord.h"

#include <vector>

namespace kroki::sketch {

// The registered position (koor x, y) of the sheet point ("in", on a
// point-number layer of roles) lying at c; (0, 0) when there is none. The
// last matching point wins; a point without a koor row gives (0, 0).
host::HostCoord RegisteredPointCoord(app::Workspace& workspace, const db::RoleVariables& roles,
                                     const host::HostCoord& c);

// Writes the frontage dimensions of the active sketch: for every line on
// the frontage layers of roles (and "PARSELHAT" when Cephe is set) whose
// ends are both registered, the koor distance with two decimals, on the
// less crowded side of the line, turned to read along it, shrunk (not
// below MinCepheYboy) when longer than the line. A value already written
// near the middle of the line is not written again. roles must have been
// resolved against the sketch drawing.
// Returns where each was written, for SettleFrontages.
struct FrontagePlace {
  int index = 0;             // the text's drawing index
  host::HostCoord from, to;  // the line it measures
  double offset = 0.0;       // the distance of its middle from the line (MaxCepheYboy)
};
std::vector<FrontagePlace> WriteFrontages(app::Workspace& workspace, const db::RoleVariables& roles);

// Moves each frontage text of places whose box meets another text's box
// (the owner, land use and numbers written after it, point names, other
// frontages) to the first free place of: the other side of its line, then
// along the line at 0.3, 0.7, 0.15 and 0.85 of its length on either side,
// each also half as far again from the line, then all of those at smaller
// heights, down to MinCepheYboy. A free place
// is one whose box meets no other text and is crossed by no line; failing
// that, one that meets no text. A text that stays where it was is listed
// in the log. A text that meets no other text is not moved.
void SettleFrontages(app::Workspace& workspace, const std::vector<FrontagePlace>& places);

}  // namespace kroki::sketch
