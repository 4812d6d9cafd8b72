/*
 * Finds the sheets of the current sheet's block and records each in entries and outlines at the
 * same index, which DrawKeep relies on to pair them.
 */
#include "sketch/sheet_overview.h"

#include <optional>

#include "host/host_app.h"
#include "sheets/sheet_layers.h"
#include "sheets/sheet_names.h"
#include "sketch/sketch_names.h"

namespace kroki::sketch {

SheetOverview CollectSheetOverview(app::Workspace& workspace, const SheetGeometry& sheet, SketchMode mode) {
  host::HostApp& app = workspace.Host();
  const bool whole_drawing = mode == SketchMode::kFit && workspace.Profile().Flag(setting::kLejantTum);
  std::optional<host::HostWorldType> window;
  if (!whole_drawing) window = sheet.neighbourhood_extent;
  SheetOverview overview;
  // The extent covers the neighbourhood's box even when no sheet matches; PrepareLegend scales the
  // map by it.
  overview.extent = sheet.neighbourhood_extent;
  const int layer = app.Layers().IndexOf(sheets::kSheetLayer);
  host::HostScan scan = app.BeginScan(window, host::HostEnumSet{layer}, host::HostEnumSet{host::kTypePolyline});
  host::HostObject outline;
  while (scan.NextObject(outline)) {
    // A sheet whose name and key give different blocks can be kept in one mode and skipped in the
    // other.
    const std::string owner =
        mode == SketchMode::kFit ? sheets::BlockOfName(outline.Name()) : sheets::BlockOfKey(outline.GisKey());
    if (owner != sheet.block) continue;
    OverviewEntry entry;
    // Counts kept sheets from 1; skipped outlines use no number.
    entry.position = static_cast<int>(overview.entries.size()) + 1;
    entry.name = outline.Name();
    entry.key = outline.GisKey();
    entry.tag = outline.Tag();
    entry.layer_name = app.Layers().LayerAt(outline.LayerIndex()).Name();
    entry.outline = outline.ComplexPolygon();
    overview.entries.push_back(std::move(entry));
    overview.outlines.push_back(outline.Polyline());
    overview.extent.Include(outline.Extent());
  }
  return overview;
}

}  // namespace kroki::sketch
