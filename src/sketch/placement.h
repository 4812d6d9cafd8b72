// Putting the collected objects of a sheet into its sketch: layers, the
// move onto the sketch centre, rotation, text heights and hatching.
#pragma once

#include <string>

#include "app/workspace.h"
#include "host/coord.h"
#include "sketch/layer_list.h"
#include "sketch/rotation.h"
#include "sketch/sheet_collection.h"
#include "sketch/sheet_geometry.h"
#include "sketch/sketch_mode.h"

namespace kroki::sketch {

// Where and how a sheet is placed in the sketch.
struct Placement {
  host::HostCoord centre{1000.0, 1000.0};  // w: the sketch centre, template coordinates
  double scale = 1000.0;                   // per mille, as HostApp::SetTransform takes it
  Rotation rotation;                       // about the centre, after the move
};

// The fit mode's placement: the centre from MERKEZ_X and MERKEZ_Y, the
// scale FitScale(Kosegen, the neighbourhood's extent), and the rotation
// given. Throws SketchError when the neighbourhood has no extent.
Placement FitPlacement(const db::Profile& profile, const SheetGeometry& sheet, const Rotation& rotation);

// Recreates every collected object in the active drawing (the sketch),
// which the run has just opened from the template.
//
// The layers of the list (those with a name) are created in the sketch
// and their sketch indices recorded in block. Each entry goes to the
// sketch layer of its layer-list entry. In the fit mode everything moves
// from the neighbourhood's centroid onto placement.centre, scaled by
// placement.scale ÷ 1000, and is then turned about the centre when
// rotated; in the keep-coordinates mode objects keep their coordinates.
// Texts take the height of their layer's role (old parcel numbers with
// the flag 0); areas on the building layers are hatched when BinaTara is
// set. An entry that fails is logged ("Objeleri alma işleminde Hata
// oluştu.." + name + "__Tipi:" + type + "__TABAKA:" + layer + "HATA:" +
// message) and skipped; in the fit mode a text that cannot be made is
// logged as "Kroki: " + layer + " Tabakasındaki " + text + " yazılı obje
// hatalı..." and "Objeler Alındı" ends the placement.
void PlaceSheetObjects(app::Workspace& workspace, const SheetCollection& collection, BlockLayers& block,
                       const SheetGeometry& sheet, const Placement& placement, SketchMode mode);

// The name a point is tested by: the name itself, or, when it begins with
// "0", its whole-number value in decimal (0105003 → 105003). Throws
// SketchError when such a name is not a whole number.
std::string PointTestName(const std::string& name);

}  // namespace kroki::sketch
