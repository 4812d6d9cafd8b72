/*
 * Decides which colour number an object is drawn with and turns that number into RGB. EffectiveAci
 * settles object against layer; AciToRgb then answers from fixed cases, from FromHsv for the
 * wheel, or from the grey table, and falls back to black.
 */
#include "cadhost/render/aci_colour.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace kroki::cadhost::render {

namespace {

constexpr RgbColour kBlack{0, 0, 0};

// Brightness of the five shades of each hue of the ACI wheel (10 to 249).
constexpr std::array<double, 5> kShadeValues = {255.0, 165.0, 127.0, 76.0, 38.0};

// The greys 250 to 255.
constexpr std::array<int, 6> kGreys = {51, 80, 105, 130, 190, 255};

// HSV to RGB with the channels truncated, which reproduces AutoCAD's table
// (e.g. 20 = 255,63,0 and 23 = 165,103,82).
RgbColour FromHsv(double hue_degrees, double saturation, double value) {
  double chroma = value * saturation;
  double sector = hue_degrees / 60.0;
  // The middle channel rises and falls within each 60 degree sector. At hue 15 and full 255,
  // sector is 0.25, so this is 255 * 0.25 = 63.75, truncated to 63.
  double second = chroma * (1.0 - std::fabs(std::fmod(sector, 2.0) - 1.0));
  double r = 0.0, g = 0.0, b = 0.0;
  switch (static_cast<int>(sector) % 6) {
    case 0:
      r = chroma, g = second;
      break;
    case 1:
      r = second, g = chroma;
      break;
    case 2:
      g = chroma, b = second;
      break;
    case 3:
      g = second, b = chroma;
      break;
    case 4:
      r = second, b = chroma;
      break;
    default:
      r = chroma, b = second;
      break;
  }
  double lowest = value - chroma;
  // The small addend stops a value that rounding left just under a whole number from dropping to
  // the one below.
  auto channel = [lowest](double c) { return static_cast<int>(std::floor(c + lowest + 1e-9)); };
  return {channel(r), channel(g), channel(b)};
}

}  // namespace

int EffectiveAci(int object_colour, int layer_colour) {
  int own = std::abs(object_colour);
  if (own != 0 && own != kAciByLayer) return own;
  return std::abs(layer_colour);
}

RgbColour AciToRgb(int aci) {
  switch (aci) {
    case 1:
      return {255, 0, 0};
    case 2:
      return {255, 255, 0};
    case 3:
      return {0, 255, 0};
    case 4:
      return {0, 255, 255};
    case 5:
      return {0, 0, 255};
    case 6:
      return {255, 0, 255};
    case 7:
      return kBlack;
    case 8:
      return {128, 128, 128};
    case 9:
      return {192, 192, 192};
    default:
      break;
  }
  if (aci >= 10 && aci <= 249) {
    // For 23, hue_step is 1 (15 degrees), shade is 1 (brightness 165) and the odd digit halves the
    // saturation, which gives 165, 103, 82.
    int hue_step = (aci - 10) / 10;
    int shade = (aci % 10) / 2;
    bool pale = aci % 2 == 1;
    return FromHsv(hue_step * 15.0, pale ? 0.5 : 1.0, kShadeValues[shade]);
  }
  if (aci >= 250 && aci <= 254) {
    int grey = kGreys[aci - 250];
    return {grey, grey, grey};
  }
  return kBlack;  // 255 (white on a white page) and numbers out of range
}

}  // namespace kroki::cadhost::render
