// AutoCAD Colour Index (ACI) numbers as the renderer paints them.
#pragma once

namespace kroki::cadhost::render {

// A colour as 8-bit red, green and blue.
struct RgbColour {
  int red = 0;
  int green = 0;
  int blue = 0;

  friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

// "By layer" as an object colour (0 is by layer too).
inline constexpr int kAciByLayer = 256;

// The colour an object is drawn in: its own ACI number when it has one
// (not 0 and not kAciByLayer), else its layer's. Negative numbers (a layer
// switched off in DXF's convention) count by their absolute value.
int EffectiveAci(int object_colour, int layer_colour);

// The RGB colour of an ACI number as it shows on a white page: 1 red,
// 2 yellow, 3 green, 4 cyan, 5 blue, 6 magenta, 7 (white on black, black
// on white) black, 8 grey, 9 light grey, 10 to 249 the 24 hues of the ACI
// wheel in five shades, each full and pale, 250 to 255 greys. 255 (white)
// is drawn black as well, since white cannot be seen on the page. Numbers
// outside 1 to 255 give black.
RgbColour AciToRgb(int aci);

}  // namespace kroki::cadhost::render
