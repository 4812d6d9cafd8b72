// The last text pass over a finished sketch: neighbour texts and point
// names to layers of their own.
#pragma once

#include "app/workspace.h"
#include "sketch/sketch_mode.h"

namespace kroki::sketch {

// On the sketch (the active drawing). With the window's switch
// cxKomsuLayer, "VLMKOMSU_YAZI" is created and every text whose tag or
// class (GisKey) is "KOMSUADA" or "komsu" moves there. With the setting
// NadiAyriTabaka, "VLMNADI_YAZI" is created and texts tagged "nadi" move
// there; texts tagged "poligon" move to "VLMPOL_YAZI" (created too) in the
// fit mode and to "VLMNADI_YAZI" in the keep-coordinates mode. Layers are
// created with colour 0. No guard of its own: errors propagate.
void RelayerSketchTexts(app::Workspace& workspace, SketchMode mode);

}  // namespace kroki::sketch
