/*
 * Rebuilds the work layer with the parts of the parcels that fall inside a widened sheet outline.
 * The outline's first ring is grown into a clip area, the layer is replaced, and the parcels found
 * near the clip are then intersected with it one by one. An error stops the work where it stands,
 * so the layer may then hold only some of the copies.
 */
#include "sketch/parcel_backup.h"

#include <exception>
#include <string>

#include "app/toolkit.h"
#include "db/profile.h"
#include "host/host_app.h"
#include "sheets/sheet_layers.h"
#include "sketch/sketch_layers.h"

namespace kroki::sketch {

using host::HostApp;
using host::HostObject;

namespace {

constexpr const char* kBackupErrorBox = "Parsel Yedek işleminde Hata oluştu..";

void Backup(app::Workspace& workspace, const HostObject& outline) {
  HostApp& app = workspace.Host();
  const geometry::PolygonToolkit toolkit = app::Toolkit(workspace);
  // The emptiness test comes first because front() on an empty list is undefined; an outline
  // without an area goes on with an empty ring.
  host::HostPolyline ring =
      outline.ComplexPolygon().Empty() ? host::HostPolyline() : outline.ComplexPolygon().OuterRings().front();
  ring.SetClosed(true);
  const host::HostPolyline grown =
      toolkit.OffsetOutline(ring, geometry::kJoinRound, workspace.Profile().Double(db::firma::kTampon));
  const HostObject clip = app.MakePolylineObject(outline.Name(), 1, 0, 0, 0.0, grown);

  host::HostLayers& layers = app.Layers();
  const int old_layer = layers.IndexOf(sheets::kWorkLayer);
  if (old_layer > 0) layers.DeleteLayer(old_layer, true);
  const int layer = layers.AddLayer(sheets::kWorkLayer, kBackupColour);
  app.SetCurrentLayer(layer);

  const std::string& parcel_layer = workspace.Roles().RoleParcelLayer;
  // Looked up only after the work layer has been replaced, so the index belongs to the layer table
  // as it now stands.
  const int parcels = parcel_layer.empty() ? -1 : layers.IndexOf(parcel_layer);
  HostObject parcel;
  // The extent is only a coarse choice by bounding box; the exact cut is made in the loop, where
  // parcels that merely come near drop out.
  host::HostScan scan =
      app.BeginScan(grown.Extent(), host::HostEnumSet{parcels}, host::HostEnumSet{host::kTypePolyline});
  while (scan.NextObject(parcel)) {
    const host::HostComplexPoly common = toolkit.IntersectAreas(parcel, clip);
    if (common.Empty()) continue;
    // The polyline has no points of its own: it supplies the name and layer, while the shape,
    // holes included, comes from the intersection.
    app.MakeComplexObject(app.MakePolylineObject(parcel.Name(), 1, layer, 0, 0.0, host::HostPolyline()), common);
  }
}

}  // namespace

void BackupSheetParcels(app::Workspace& workspace, const HostObject& outline) {
  try {
    Backup(workspace, outline);
  } catch (const std::exception& e) {
    workspace.Ui().Error(std::string(kBackupErrorBox) + e.what());
  }
}

}  // namespace kroki::sketch
