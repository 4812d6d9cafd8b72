// Frontage dimensions: the registered length of every boundary line of a
// sketch whose two ends are registered points of the sheet, written beside
// the middle of the line on "CEPHE".
#pragma once

#include "app/workspace.h"
#include "db/roles.h"
#include "host/coord.h"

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
void WriteFrontages(app::Workspace& workspace, const db::RoleVariables& roles);

}  // namespace kroki::sketch
