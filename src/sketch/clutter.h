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

// The gap kept around a text moved off others, in its heights: texts
// that touch read as one.
inline constexpr double kTextClearance = 0.2;

// How many texts (other than the one at drawing index skip, and other than
// empty ones) have a drawn box that meets text's drawn box grown by gap ×
// its height on every side. Boxes are the texts' turned boxes, not their
// extents.
int TextsMeeting(host::HostApp& host, const host::HostObject& text, int skip, double gap);

// How many lines cross text's drawn box.
int LinesCrossing(host::HostApp& host, const host::HostObject& text);

}  // namespace kroki::sketch
