// Sketch editing: the last step of building the sketch of one sheet.
#pragma once

#include <string>

#include "app/workspace.h"
#include "sketch/sketch_labels.h"

namespace kroki::sketch {

// Edits the active drawing, the sketch of one sheet of `block`, turned by
// `rotation` radians (0 when the sketch is not turned), in this order:
// resolves the layer roles against the sketch; writes the frontage
// dimensions (with the setting Cephe or a layer of the role CepheYaz) and
// names the boundary points; deletes the stray lines; collects the sheet's
// parcels; writes the parcel labels; clears the neighbour parcels and
// blocks and numbers them; adds building and neighbour names; and puts the
// neighbours' report names in place of their names.
//
// Returns the sheet's parcels for the sketch notes (what was collected up
// to an error). An error that no pass handles itself ends the editing with
// the error box "Parsel Bilgilerini Alma esnasında hata oluştu.." + its
// message; what was written so far stays, and nothing propagates. The busy
// cursor is shown while it runs.
SheetParcelList EditSketch(app::Workspace& workspace, const std::string& block, double rotation);

}  // namespace kroki::sketch
