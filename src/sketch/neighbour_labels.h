// The labels of the neighbouring sheets in a finished sketch.
#pragma once

#include <string>

#include "app/workspace.h"
#include "host/object.h"

namespace kroki::sketch {

// On the sketch (the active drawing): every sheet outline on "PARSELKUME"
// other than the sketch's own (named like `outline`) gets the label
// "KROKİ " + its sheet number (the part of its key after the block and
// "_", at most 10 characters) at its centroid: middle-centred, at the
// block-number height, turned by label_angle (the sketch's angle when it
// is turned, else 0), on "PARSELKUME", colour 0, tag "KROKI", with the
// outline's key. Every sheet outline is then deleted. Any error shows the
// error box "Komşu Kroki  Bilgisinde Hata oluştu.." + its message; nothing
// propagates.
void LabelNeighbourSheets(app::Workspace& workspace, const host::HostObject& outline, const std::string& block,
                          double label_angle, double block_number_height);

}  // namespace kroki::sketch
