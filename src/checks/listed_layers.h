// Parcels touching objects of the listed layers ("Çakışan Objeler"):
// ParselCakisan.
#pragma once

#include "app/workspace.h"

namespace kroki::checks {

// Empties ParselCakisan and, for every object on a layer that a LAYERINFO
// row of any profile flags PARSELLISTE (layers missing from the drawing are
// left out), adds one row per parcel of the parcel-area layer that has
// anything in common with it (HostApp::IntersectObjects; a shared edge or
// corner counts): the object's layer name, the parcel's name and drawing
// position. Rows written before a failure are kept and the failure
// propagates. Returns the rows added.
int CheckListedLayers(app::Workspace& workspace);

}  // namespace kroki::checks
