/*
 * Checks how a drawing colour is found: EffectiveAci picks a number from object and layer,
 * AciToRgb turns a number into channels, and a failing case does not stop the rest of its table.
 */
#include "cadhost/render/aci_colour.h"

#include <gtest/gtest.h>

namespace kroki::cadhost::render {
namespace {

struct AciCase {
  int aci;
  RgbColour rgb;
};

TEST(AciToRgb, GivesTheColoursOfTheAciTable) {
  // 7, 255, 0 and the out-of-range 300 and -1 all expect black. In pairs such as 12 and 13, the
  // odd number lifts the zero channels to half the strongest, rounded down: 165 gives 82.
  const AciCase cases[] = {
      {1, {255, 0, 0}},      {2, {255, 255, 0}},   {3, {0, 255, 0}},       {4, {0, 255, 255}},   {5, {0, 0, 255}},
      {6, {255, 0, 255}},    {7, {0, 0, 0}},       {8, {128, 128, 128}},   {9, {192, 192, 192}}, {10, {255, 0, 0}},
      {11, {255, 127, 127}}, {12, {165, 0, 0}},    {13, {165, 82, 82}},    {19, {38, 19, 19}},   {20, {255, 63, 0}},
      {21, {255, 159, 127}}, {23, {165, 103, 82}}, {30, {255, 127, 0}},    {90, {0, 255, 0}},    {150, {0, 127, 255}},
      {240, {255, 0, 63}},   {250, {51, 51, 51}},  {254, {190, 190, 190}}, {255, {0, 0, 0}},     {0, {0, 0, 0}},
      {300, {0, 0, 0}},      {-1, {0, 0, 0}},
  };
  for (const AciCase& c : cases) {
    RgbColour rgb = AciToRgb(c.aci);
    EXPECT_EQ(rgb, c.rgb) << "ACI " << c.aci << " gave " << rgb.red << "," << rgb.green << "," << rgb.blue;
  }
}

TEST(EffectiveAci, TakesTheObjectColourElseTheLayerColour) {
  struct Case {
    int object_colour;
    int layer_colour;
    int expected;
  };
  // 0 and kAciByLayer defer to the layer; a negative number counts by its magnitude, so object 0
  // on layer -3 gives 3.
  const Case cases[] = {
      {0, 5, 5}, {kAciByLayer, 5, 5}, {1, 5, 1}, {0, -3, 3}, {-2, 5, 2}, {7, 1, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EffectiveAci(c.object_colour, c.layer_colour), c.expected)
        << "object " << c.object_colour << ", layer " << c.layer_colour;
  }
}

}  // namespace
}  // namespace kroki::cadhost::render
