/*
 * Draws the hatch ticks on the walls of one building polygon. Hatch chooses the target layer from
 * the building's own layer, then walks the ring wall by wall and adds the ticks as lines. The
 * drawing itself is the memory between calls: TickAt looks there for ticks already standing on a
 * wall, so a building hatched later lines up with an earlier one. HatchBuilding is the entry point
 * and turns a standard exception into an error box.
 */
#include "sketch/hatching.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "geometry/polygon_toolkit.h"
#include "host/host_app.h"
#include "host/numbers.h"
#include "sketch/sketch_layers.h"
#include "sketch/sketch_names.h"

namespace kroki::sketch {

using host::HostApp;
using host::HostCoord;
using host::HostEnumSet;
using host::HostObject;

namespace {

constexpr const char* kHatchErrorBox = "Tarama esnasında hata oluştu..";
// How a wall's ticks lean off the wall, grads: from its start, and from its
// far end when the neighbour's ticks start there.
constexpr double kLean = 50.0;
// For a neighbour that runs the shared wall the other way, the two leans mirror each other: with
// this wall at bearing 0, the neighbour's ticks point to 200 + 50 = 250 grads and these to 150.
constexpr double kLeanFromEnd = 150.0;

// True when a tick on the hatch layers has an end exactly at p.
bool TickAt(HostApp& app, const HostEnumSet& hatch_layers, const HostCoord& p) {
  // The scan only narrows the search to lines near p; the tag and end point test below decides.
  host::HostScan scan =
      app.BeginScan(app.ObjectExtent(app.MakePointObject(p, "", "", 0)), hatch_layers, HostEnumSet{host::kTypeLine});
  while (scan.Next()) {
    const HostObject& line = scan.Current();
    if (line.Tag() == tag::kHatchTick && (line.Point1().SameAs(p) || line.Point2().SameAs(p))) return true;
  }
  return false;
}

void Hatch(app::Workspace& workspace, const HostObject& building) {
  HostApp& app = workspace.Host();
  host::HostLayers& layers = app.Layers();
  const int registered = layers.AddLayer(kRegisteredHatchLayer, kHatchColour);
  const int unregistered = layers.AddLayer(kUnregisteredHatchLayer, kHatchColour);
  const db::RoleVariables& roles = workspace.Roles();
  const int layer = building.LayerIndex();
  int target = -1;
  if (layer == layers.IndexOf(roles.RoleRegBuildingLayer)) {
    target = registered;
  } else if (layer == layers.IndexOf(roles.RoleUnregBuildingLayer)) {
    target = unregistered;
  }
  // Both hatch layers have been added by now, even for a building that gets no ticks.
  if (target < 0) return;

  const double spacing = workspace.Profile().Double(setting::kTaraAra);
  const double tick_length = workspace.Profile().Double(setting::kTaraBoy);
  // Written as a negation so that NaN is refused as well; the tick count below divides by spacing.
  if (!(spacing > 0.0)) {
    throw std::runtime_error("Tarama Aralığı (TaraAra) must be above 0; the profile holds " + host::FormatShortest(spacing));
  }
  const HostEnumSet hatch_layers{registered, unregistered};
  const host::HostMath& math = app.Math();
  host::HostPolyline wall_ring = building.Polyline();
  wall_ring.SetClosed(true);
  const int count = wall_ring.VertexCount();
  for (int k = 0; k < count; ++k) {
    const HostCoord p1 = wall_ring.Vertex(k);
    const HostCoord p2 = wall_ring.Vertex((k + 1) % count);
    const double bearing = geometry::QuadrantBearing(p2.X() - p1.X(), p2.Y() - p1.Y());
    double direction = bearing + kLean;
    bool aligned = false;
    bool from_end = false;
    if (TickAt(app, hatch_layers, math.PointAlong(p1, p2, spacing, 0.0))) {
      aligned = true;
      from_end = false;
      direction = bearing + kLean;
    }
    // Probes where the first tick counted from p2 would stand. This test comes second, so it wins
    // when both probes find a tick.
    if (TickAt(app, hatch_layers, math.PointAlong(p2, p1, spacing, 0.0))) {
      aligned = true;
      from_end = true;
      direction = bearing + kLeanFromEnd;
    }
    const double length = math.Distance(p1, p2);
    // With spacing 2, a wall of 7 gives 3.5, rounded to 4, so 3 ticks at 2, 4 and 6; a wall of 5
    // gives 2.5, rounded to 2, so one tick. A wall shorter than 1.5 spacings gets none.
    const long long ticks = static_cast<long long>(std::nearbyint(length / spacing)) - 1;
    for (long long j = 1; j <= ticks; ++j) {
      const double along = static_cast<double>(j) * spacing;
      const HostCoord foot =
          aligned && from_end ? math.PointAlong(p2, p1, along, 0.0) : math.PointAlong(p1, p2, along, 0.0);
      HostObject tick = app.MakeLineObject(foot, geometry::PolarPoint(foot, direction, tick_length), target, 0, 0.0);
      // TickAt recognises ticks by this tag; without it a neighbour hatched later would not line
      // up.
      tick.SetTag(tag::kHatchTick);
      app.AddObject(tick);
    }
  }
}

}  // namespace

void HatchBuilding(app::Workspace& workspace, const HostObject& building) {
  try {
    Hatch(workspace, building);
  } catch (const std::exception& e) {
    workspace.Ui().Error(std::string(kHatchErrorBox) + e.what());
  }
}

}  // namespace kroki::sketch
