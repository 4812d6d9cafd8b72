// Text measurement with the font the renderer draws with (DejaVu Sans).
#pragma once

#include <string_view>

#include "host/coord.h"
#include "host/polyline.h"

namespace kroki::host {

class HostObject;

// Font facts in em units, read from the font file once per process.
struct FontFacts {
  double cap_height = 0.729;  // height of capital letters
  double ascent = 0.928;
  double descent = 0.236;  // positive, below the baseline
};

// The drawing height of a text is the height of its capital letters, as in
// CAD drawings; the font's em size is height / cap_height. Widths are the
// sum of the glyph advances (no kerning; the renderer draws without it), in
// drawing units.
const FontFacts& DefaultFontFacts();
// Width of a UTF-8 text drawn at the given height. Invalid UTF-8 bytes are
// measured as U+FFFD.
double TextWidth(std::string_view utf8, double height);
// Path of the font file used for measuring and drawing.
const char* DefaultFontPath();

// The text's drawn box as a closed ring of four vertices (baseline start,
// baseline end, top end, top start) in drawing coordinates: width
// TextWidth, from the baseline up to the cap height, placed by the
// justification code and turned by the text angle about the anchor.
// "L", "R", "BL", "BC", "BR" and "M"/"MC"'s vertical centre are taken
// on the cap height box.
HostPolyline TextOutline(const HostObject& text);

}  // namespace kroki::host
