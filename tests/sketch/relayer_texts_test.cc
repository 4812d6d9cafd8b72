/*
 * Checks which layer a text from the detail layer ends up on after RelayerSketchTexts. A table row
 * supplies the text's tag and class, the sketch mode and two switches; the test adds that one
 * text, opens the workspace, sets the switches, runs the call and reads the object back by its
 * index. One switch is a member of the workspace window and the other a profile value, so Open has
 * to come before them.
 */
#include "sketch/relayer_texts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "sketch/sketch_layers.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostObject;
using testing::At;

struct RelayerCase {
  const char* label;
  SketchMode mode;
  bool komsu_layer;     // cxKomsuLayer
  bool separate_names;  // NadiAyriTabaka
  const char* tag;
  const char* cls;
  const char* expected_layer;  // nullptr: stays on the detail layer
};

void PrintTo(const RelayerCase& c, std::ostream* out) { *out << c.label; }

class RelayerTest : public testing::SketchTest, public ::testing::WithParamInterface<RelayerCase> {};

TEST_P(RelayerTest, MovesMarkedTextsToTheirLayers) {
  const RelayerCase& c = GetParam();
  HostObject text = host_.MakeTextObject(At(0, 0), "Ahmet", 0, 1, 1.0, 0.0, "M", Layer(kDetailLayer));
  text.SetTag(c.tag);
  text.SetGisKey(c.cls);
  const int index = host_.AddObject(text);
  app::Workspace& ws = Open();
  ws.Window().cxKomsuLayer = c.komsu_layer;
  SetProfile("NadiAyriTabaka", std::int64_t{c.separate_names});
  RelayerSketchTexts(ws, c.mode);
  const HostObject after = host_.ReadObject(index);
  // A null expected_layer means "not moved". It is swapped for the detail layer's name here
  // because a std::string can't be built from a null pointer.
  const std::string expected = c.expected_layer ? c.expected_layer : kDetailLayer;
  EXPECT_EQ(host_.Layers().LayerAt(after.LayerIndex()).Name(), expected);
  // In fit mode with separate names the traverse layer has to exist even if the text goes
  // elsewhere: the point_name row moves "nadi" to the point name layer and still expects this one.
  EXPECT_EQ(host_.Layers().IndexOf(kTraverseTextLayer) >= 0, c.separate_names && c.mode == SketchMode::kFit);
}

constexpr SketchMode kFit = SketchMode::kFit;
constexpr SketchMode kKeep = SketchMode::kKeepCoordinates;

INSTANTIATE_TEST_SUITE_P(
    Texts, RelayerTest,
    ::testing::Values(RelayerCase{"neighbour_tag", kFit, true, false, "KOMSUADA", "", kNeighbourTextLayer},
                      // Neighbour labels carry their mark in the class.
                      RelayerCase{"neighbour_class_komsu", kFit, true, false, "", "komsu", kNeighbourTextLayer},
                      RelayerCase{"neighbour_class_komsuada", kKeep, true, false, "x", "KOMSUADA", kNeighbourTextLayer},
                      RelayerCase{"neighbour_switch_off", kFit, false, true, "komsu", "KOMSUADA", nullptr},
                      RelayerCase{"point_name", kFit, true, true, "nadi", "", kPointNameTextLayer},
                      RelayerCase{"traverse_fit", kFit, true, true, "poligon", "", kTraverseTextLayer},
                      RelayerCase{"traverse_keep", kKeep, true, true, "poligon", "", kPointNameTextLayer},
                      RelayerCase{"point_names_together_off", kFit, true, false, "nadi", "", nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kroki::sketch
