// The sheet's block number, moved off the texts it would cover.
#pragma once

#include "app/workspace.h"
#include "host/host_app.h"
#include "host/object.h"
#include "host/polyline.h"

namespace kroki::sketch {

// The block number of the sheet (tag "Adano", not a neighbouring block's)
// stands at the sheet's centroid, which on a sheet of one parcel is where
// that parcel's number stands. When it covers another text, it moves to
// the nearest place, in rings around where it stood, that covers no text
// and is crossed by no line, within the parcel that holds it (within the
// sketch when none does). Where no such place is found it stays and the
// log says so.
void FreeBlockNumber(app::Workspace& workspace);

// text (not yet in the drawing) as it is when it covers no other text, or
// moved as the block number is to the nearest free place whose window lies
// inside `within`; as it is when no such place is found.
host::HostObject OffOtherTexts(host::HostApp& host, const host::HostObject& text, const host::HostPolyline& within);

}  // namespace kroki::sketch
