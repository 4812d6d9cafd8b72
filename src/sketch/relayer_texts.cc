/*
 * Makes the target layers first, then walks all texts of the active drawing once and sends those
 * carrying a neighbour, point-name or polygon-point mark to them.
 */
#include "sketch/relayer_texts.h"

#include <string>

#include "host/host_app.h"
#include "sketch/sketch_layers.h"
#include "sketch/sketch_names.h"

namespace kroki::sketch {

namespace {

// Neighbour texts carry their mark in the tag or, as the clean-up writes
// them, in their class.
bool IsNeighbourMark(const std::string& value) { return value == cls::kNeighbourBlock || value == cls::kNeighbour; }

}  // namespace

void RelayerSketchTexts(app::Workspace& workspace, SketchMode mode) {
  host::HostApp& app = workspace.Host();
  host::HostLayers& layers = app.Layers();
  const bool neighbours = workspace.Window().cxKomsuLayer;
  const bool point_names = workspace.Profile().Flag(setting::kNadiAyriTabaka);
  const bool fit = mode == SketchMode::kFit;
  int neighbour_layer = -1;
  int point_name_layer = -1;
  int traverse_layer = -1;
  if (neighbours) neighbour_layer = layers.AddLayer(kNeighbourTextLayer, kTextPassColour);
  if (point_names) {
    point_name_layer = layers.AddLayer(kPointNameTextLayer, kTextPassColour);
    traverse_layer = fit ? layers.AddLayer(kTraverseTextLayer, kTextPassColour) : point_name_layer;
  }

  host::HostObject text;
  // The empty layer set and missing window leave the scan open to the whole drawing; the type set
  // alone narrows it.
  host::HostScan scan = app.BeginScan(std::nullopt, host::HostEnumSet{}, host::HostEnumSet{host::kTypeText});
  while (scan.NextObject(text)) {
    const int p = scan.CurrentIndex();
    bool moved = false;
    if (neighbours && (IsNeighbourMark(text.Tag()) || IsNeighbourMark(text.GisKey()))) {
      text.SetLayer(neighbour_layer);
      moved = true;
    }
    // This test is independent of the neighbour test above and runs after it, so with both
    // switches on, a text of class "komsu" tagged "nadi" ends on the point-name layer.
    if (point_names) {
      if (text.Tag() == tag::kPointName) {
        text.SetLayer(point_name_layer);
        moved = true;
      } else if (text.Tag() == tag::kTraversePoint) {
        text.SetLayer(traverse_layer);
        moved = true;
      }
    }
    // SetLayer changes just the copy in text. The fit mode writes every text back, moved or not.
    if (fit || moved) app.ReplaceObject(p, text);
  }
}

}  // namespace kroki::sketch
