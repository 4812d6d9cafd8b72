/*
 * Goes once through the sheet outlines of the active drawing, puts a text in place of every
 * outline not named like the sketch's own, and removes each outline it passes. Whatever goes wrong
 * ends the walk at that point and is turned into an error box, so outlines not yet reached stay in
 * the drawing.
 */
#include "sketch/neighbour_labels.h"

#include <exception>

#include "host/host_app.h"
#include "sheets/sheet_layers.h"
#include "sheets/sheet_names.h"
#include "sketch/block_number.h"
#include "sketch/sketch_names.h"

namespace kroki::sketch {

using host::HostApp;
using host::HostObject;

namespace {

constexpr const char* kNeighbourErrorBox = "Komşu Kroki  Bilgisinde Hata oluştu..";
constexpr const char* kLabelPrefix = "KROKİ ";
constexpr std::size_t kNumberCharacters = 10;
constexpr int kLabelColour = 0;

// The part of a sheet key after the block and its "_".
std::string SheetNumberOfKey(const std::string& key, const std::string& block) {
  // Only the block's length counts here: with block "105" the start is 4, so key "105_12" gives
  // "12". A key of 4 characters or fewer gives an empty number, which also keeps substr from
  // throwing.
  const std::size_t start = block.size() + 1;
  return start >= key.size() ? std::string() : sheets::FirstCharacters(key.substr(start), kNumberCharacters);
}

void Label(app::Workspace& workspace, const HostObject& own, const std::string& block, double angle, double height) {
  HostApp& app = workspace.Host();
  const int layer = app.Layers().IndexOf(sheets::kSheetLayer);
  // The index goes into the scan filter and the new texts, so a negative one must not get past
  // here.
  if (layer < 0) return;
  HostObject outline;
  // The labels go onto this same layer, but as texts; the polyline filter keeps them out of the
  // walk.
  host::HostScan scan = app.BeginScan(std::nullopt, host::HostEnumSet{layer}, host::HostEnumSet{host::kTypePolyline});
  while (scan.NextObject(outline)) {
    const int p = scan.CurrentIndex();
    // The own outline is recognised by name alone; it gets no label but is still deleted below.
    if (outline.Name() != own.Name()) {
      HostObject label =
          app.MakeTextObject(outline.Polyline().Centroid(), kLabelPrefix + SheetNumberOfKey(outline.GisKey(), block), 0,
                             1, height, angle, "M", layer);
      label.SetGisKey(outline.GisKey());
      label.SetTag(tag::kNeighbourSheet);
      label.SetColour(kLabelColour);
      // On a neighbouring sheet of one parcel the centroid is where that
      // parcel's number stands.
      app.AddObject(OffOtherTexts(app, label, outline.Polyline()));
    }
    app.DeleteObject(p);
  }
}

}  // namespace

void LabelNeighbourSheets(app::Workspace& workspace, const HostObject& outline, const std::string& block,
                          double label_angle, double block_number_height) {
  try {
    Label(workspace, outline, block, label_angle, block_number_height);
  } catch (const std::exception& e) {
    workspace.Ui().Error(std::string(kNeighbourErrorBox) + e.what());
  }
}

}  // namespace kroki::sketch
