/*
 * Turns the areas of chosen source layers into single line objects on one target layer.
 * BuildBoundaryLines picks the layers and colour by kind, gets the target layer, then scans the
 * source areas; OuterRings supplies the rings of an area, and LineExists looks in the drawing for
 * an edge before it is added. The drawing itself is the record of what is done, so lines left by
 * an earlier run are found and not doubled.
 */
#include "sketch/boundary_lines.h"

#include <vector>

#include "host/host_app.h"
#include "sheets/sheet_names.h"
#include "sketch/sketch_layers.h"

namespace kroki::sketch {

using host::HostApp;
using host::HostCoord;
using host::HostEnumSet;
using host::HostObject;
using host::HostPolyline;

namespace {

constexpr int kContinuousLine = 0;
constexpr double kLineWidth = 1.0;

// True when the layer holds a line with the ends a and b, in either order.
bool LineExists(HostApp& app, int layer, const HostObject& line) {
  // The window only narrows the scan; the end points decide, so a longer line over the same
  // stretch is no match.
  host::HostScan scan = app.BeginScan(line.Extent(), HostEnumSet{layer}, HostEnumSet{host::kTypeLine});
  const HostCoord& a = line.Point1();
  const HostCoord& b = line.Point2();
  while (scan.Next()) {
    const HostObject& other = scan.Current();
    if ((other.Point1().SameAs(a) && other.Point2().SameAs(b)) ||
        (other.Point1().SameAs(b) && other.Point2().SameAs(a))) {
      return true;
    }
  }
  return false;
}

// The rings an area is broken into: its outer rings (a simple polygon has
// exactly one).
std::vector<HostPolyline> OuterRings(const HostObject& area) {
  std::vector<HostPolyline> rings = area.ComplexPolygon().OuterRings();
  for (HostPolyline& ring : rings) ring.SetClosed(true);
  return rings;
}

}  // namespace

void BuildBoundaryLines(app::Workspace& workspace, const std::string& kind) {
  HostApp& app = workspace.Host();
  host::HostLayers& layers = app.Layers();
  db::RoleVariables& roles = workspace.Roles();
  std::vector<std::string> sources;
  const char* target_name = nullptr;
  int colour = 0;
  bool sketch_layer = false;
  if (kind == kBlockLines) {
    sources = {roles.RoleBlockLayer};
    target_name = kBlockLinesLayer;
    colour = kBoundaryLinesColour;
  } else if (kind == kBuildingLines) {
    sources = {roles.RoleRegBuildingLayer, roles.RoleUnregBuildingLayer, roles.RoleRuinBuildingLayer};
    target_name = kBuildingLinesLayer;
    colour = kBoundaryLinesColour;
    sketch_layer = true;
  } else if (kind == kParcelLines) {
    sources = {roles.RoleParcelLayer};
    target_name = kParcelLinesLayer;
    colour = kParcelLinesColour;
    sketch_layer = true;
  } else {
    return;
  }
  const int target = layers.AddLayer(target_name, colour);
  if (sketch_layer) roles.SketchLayerSet.Add(target);

  HostEnumSet source_layers;
  for (const std::string& name : sources) source_layers.Add(layers.IndexOf(name));
  HostObject area;
  // This scan stays open while lines are added below; it asks for polylines only, so the new line
  // objects fall outside its type filter.
  host::HostScan scan = app.BeginScan(std::nullopt, source_layers, HostEnumSet{host::kTypePolyline});
  while (scan.NextObject(area)) {
    const std::string block = sheets::BlockOfName(area.Name());
    for (const HostPolyline& ring : OuterRings(area)) {
      const int count = ring.VertexCount();
      if (count < 2) continue;
      for (int i = 0; i < count; ++i) {
        // With four vertices, i = 3 joins vertex 3 to vertex 0, the closing edge. With two, the
        // edges are 0-1 and 1-0, and LineExists finds the second already drawn.
        const HostCoord& from = ring.Vertex(i);
        const HostCoord& to = ring.Vertex((i + 1) % count);
        if (from.SameAs(to)) continue;
        HostObject line = app.MakeLineObject(from, to, target, kContinuousLine, kLineWidth);
        line.SetTag(block);
        line.SetGisKey(area.Name());
        // The line already there keeps its own tag and class, so an edge shared by two areas
        // carries the names of the one scanned first.
        if (!LineExists(app, target, line)) app.AddObject(line);
      }
    }
  }
}

}  // namespace kroki::sketch
