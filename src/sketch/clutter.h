// How crowded the place of a candidate text is: the measure the point-name
// labels and the frontage dimensions use to choose a free place.
#pragma once

#include "host/host_app.h"
#include "host/object.h"

namespace kroki::sketch {

// Scans the window of text (built, not yet added) over every layer: −1
// when a point-name label ("nadi") or an adjoining-block label
// ("BITISIKADA") overlaps it, otherwise the number of lines crossing the
// window plus the number of texts whose windows overlap it. 0: free.
int ClutterCount(host::HostApp& host, const host::HostObject& text);

}  // namespace kroki::sketch
