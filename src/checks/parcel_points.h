// The points check ("Nokta Kontrolleri"): boundary points at the corners
// of parcels, blocks and easements, and the other points of each block.
#pragma once

#include "app/workspace.h"

namespace kroki::checks {

// Empties PARSEL_NOKTA and TblIrt, resolves the layer roles, draws the
// layer NOKTA_HATA anew and reads the drawing into the database again;
// then, when a layer carries the NOKTANO role (else it says "Nokta
// Tabakaları işaretlenmemiş. Lütfen işaretleyiniz.!!!" and stops):
//  - every vertex of every parcel and block outline (first outer ring) is
//    a corner that must carry a point of the point-number layers (within
//    0.01 m, see OnCorner); a last vertex that repeats the first to close
//    the ring is that first corner again and is left out. Each point
//    found gives a PARSEL_NOKTA row (tip 1, the corner's coordinates, the
//    length of the side that starts there, 0 at the last vertex of a ring
//    closed by its flag) and is tagged "PARSELNOKTA" with the block as its
//    GisKey. A corner without one gets a circle on NOKTA_HATA, an
//    NKontrolList row "Parsel Köşesinde Nokta Yok" and a log line; a
//    vertex repeating the one before it gives "Parsel Köşesinde çift
//    kırık var." with its own index;
//  - points within 35 m of a block whose names belong to it (BlockPrefix)
//    and that no corner took give PARSEL_NOKTA rows with parcel "-1" and
//    tip 2 and are tagged "OSNOKTA" (names with "OS") or "DETAYNOKTA";
//  - with easement layers (IrtLyr), the corners of their areas go to
//    TblIrt, or as "İrtifak Köşesinde Nokta Yok" to NKontrolList.
// NKontrolList rows are added to what the table holds (RunChecks empties
// it). A failing vertex shows an error box and the next vertex follows;
// any other failure shows "Nokta kontrol hata oluştu.. " with the area and
// point last read and ends the check.
void CheckParcelPoints(app::Workspace& workspace);

}  // namespace kroki::checks
