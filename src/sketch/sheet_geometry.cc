/*
 * Grows a sheet's outline twice, the second time from the first result, and fills the record that
 * the selection and the overview work from.
 */
#include "sketch/sheet_geometry.h"

#include "app/toolkit.h"
#include "db/profile.h"

namespace kroki::sketch {

SheetGeometry MakeSheetGeometry(app::Workspace& workspace, const host::HostObject& outline, const std::string& block) {
  const geometry::PolygonToolkit toolkit = app::Toolkit(workspace);
  SheetGeometry sheet;
  sheet.outline = outline;
  host::HostPolyline ring = outline.Polyline();
  ring.SetClosed(true);
  sheet.sheet_polygon = toolkit.OffsetOutline(ring, geometry::kJoinRound, kSheetPolygonGrowth);
  sheet.sheet_polygon.SetClosed(true);
  // Grows from the sheet polygon, not the outline: a Tampon of 10 reaches about 10.05 beyond the
  // outline.
  sheet.neighbourhood =
      toolkit.OffsetOutline(sheet.sheet_polygon, geometry::kJoinRound, workspace.Profile().Double(db::firma::kTampon));
  sheet.neighbourhood.SetClosed(true);
  sheet.neighbourhood_extent = sheet.neighbourhood.Extent();
  sheet.giscode = outline.GisKey();
  sheet.block = block;
  return sheet;
}

}  // namespace kroki::sketch
