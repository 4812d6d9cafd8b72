// The two ways of building a sketch.
#pragma once

namespace kroki::sketch {

// kFit: the sheet is moved and scaled onto the template's centre (and may
// be turned); kKeepCoordinates (the setting KoorOlcekKoru): the template
// is moved onto the sheet and every object keeps its own coordinates.
enum class SketchMode { kFit, kKeepCoordinates };

}  // namespace kroki::sketch
