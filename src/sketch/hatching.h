// Hatching of building walls in a sketch.
#pragma once

#include "app/workspace.h"
#include "host/object.h"

namespace kroki::sketch {

// Draws short ticks along every wall of the building polygon `building`
// (an area of the active drawing, drawn or about to be drawn) on
// "YAPI_TESCIL_TRM" for buildings on the registered-building layer and on
// "YAPI_TESCILSIZ_TRM" for those on the unregistered one (both created
// with colour 1 when missing); a building on neither layer gets none.
//
// Ticks stand every TaraAra metres along each wall, round(length ÷
// TaraAra) − 1 of them (halves to even), each a line TaraBoy long leaning
// 50 grads off the wall, tagged "trm". Where a neighbouring building has
// already ticked the shared wall, the ticks start where its ticks stand:
// from the wall's far end, leaning 150 grads off the wall.
//
// Any error shows the error box "Tarama esnasında hata oluştu.." + its
// message; the ticks made so far stay and nothing propagates.
void HatchBuilding(app::Workspace& workspace, const host::HostObject& building);

}  // namespace kroki::sketch
