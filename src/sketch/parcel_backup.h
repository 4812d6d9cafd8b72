// The backup copy of the parcels around a sheet on "PARSELYDK".
#pragma once

#include "app/workspace.h"
#include "host/object.h"

namespace kroki::sketch {

// Fit mode, on the project drawing: rebuilds "PARSELYDK" (deleted with its
// objects, created again with colour 3, made the current layer) with the
// parcels around the sheet outline `outline`, each cut to the outline's
// first ring grown by Tampon metres (holes kept) and named like its
// parcel. A parcel with nothing inside gets no copy. Any error shows the
// error box "Parsel Yedek işleminde Hata oluştu.." + its message; nothing
// propagates.
void BackupSheetParcels(app::Workspace& workspace, const host::HostObject& outline);

}  // namespace kroki::sketch
