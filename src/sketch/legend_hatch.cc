#include "sketch/legend_hatch.h"

#include <clipper.hpp>

#include <cmath>
#include <numbers>
#include <string>

#include "app/toolkit.h"
#include "host/host_app.h"
#include "sketch/sketch_names.h"

namespace kroki::sketch {

using host::HostApp;
using host::HostCoord;
using host::HostObject;
using host::HostPolyline;

namespace {

// The key every hatch line of a legend sheet carries, before the sheet's
// name.
constexpr const char* kHatchKeyPrefix = "@TAR";

ClipperLib::Path ToClipperPath(const geometry::IntPath& path) {
  ClipperLib::Path out;
  out.reserve(path.size());
  for (const geometry::IntPoint& p : path) out.emplace_back(p.x, p.y);
  return out;
}

// A ring as a clip path: positive orientation, no repeated closing vertex.
ClipperLib::Path RingPath(const geometry::PolygonToolkit& toolkit, HostPolyline ring) {
  std::vector<HostCoord>& vertices = ring.MutableVertices();
  while (vertices.size() > 1 && vertices.front().SameAs(vertices.back())) vertices.pop_back();
  if (ring.SignedArea() < 0) ring.Reverse();
  return ToClipperPath(toolkit.ToPathTruncated(ring, false));
}

}  // namespace

void HatchLegendSheet(app::Workspace& workspace, const HostObject& area, double scale) {
  HostApp& app = workspace.Host();
  std::int64_t spacing_setting = workspace.Profile().Int(setting::kTaramaLt);
  if (spacing_setting <= 0) spacing_setting = kDefaultLegendHatchSpacing;
  const double spacing = static_cast<double>(spacing_setting) * scale;

  const host::HostWorldType extent = area.Extent();
  std::optional<HostObject> label;
  {
    host::HostScan scan =
        app.BeginScan(extent, host::HostEnumSet{area.LayerIndex()}, host::HostEnumSet{host::kTypeText});
    HostObject text;
    while (scan.NextObject(text)) {
      if (area.ContainsPoint(app.TextAnchor(text))) {
        label = text;
        break;
      }
    }
  }

  // Lines across the area's box, spacing apart, turned by 45 degrees about
  // its centre; two more than the box needs, so that the turned set still
  // covers every corner.
  const HostCoord centre = extent.Centre();
  const double diagonal = extent.Diagonal();
  const long long count = static_cast<long long>(std::floor(std::nearbyint(diagonal) / spacing));
  const double half = static_cast<double>(count + 1) * spacing / 2.0;
  const host::HostMath& math = app.Math();
  std::vector<HostObject> lines;
  for (long long i = 0; i <= count + 2; ++i) {
    const double x = centre.X() - half + static_cast<double>(i) * spacing;
    const HostCoord from = math.RotatePoint(centre, HostCoord(x, centre.Y() - half), std::numbers::pi / 4.0);
    const HostCoord to = math.RotatePoint(centre, HostCoord(x, centre.Y() + half), std::numbers::pi / 4.0);
    lines.push_back(app.MakeLineObject(from, to, area.LayerIndex(), 0, 0.0));
  }
  ClipHatchLines(workspace, lines, area, label, kLabelWindowMargin * scale);
}

void ClipHatchLines(app::Workspace& workspace, const std::vector<HostObject>& lines, const HostObject& area,
                    const std::optional<HostObject>& label, double window_margin) {
  HostApp& app = workspace.Host();
  const geometry::PolygonToolkit toolkit = app::Toolkit(workspace);

  ClipperLib::Paths rings;
  for (const HostPolyline& ring : area.ComplexPolygon().OuterRings()) rings.push_back(RingPath(toolkit, ring));
  for (const HostPolyline& ring : area.ComplexPolygon().Holes()) rings.push_back(RingPath(toolkit, ring));

  // The area less the label's window. Taking the window away (rather than
  // adding it as one more even-odd path) keeps the hatching inside the area
  // also where the window reaches beyond the area's outline or into a hole.
  ClipperLib::Paths clip = rings;
  if (label) {
    host::HostWorldType window = label->Extent();
    window.Grow(window_margin, window_margin);
    ClipperLib::Clipper difference;
    difference.AddPaths(rings, ClipperLib::ptSubject, true);
    difference.AddPath(RingPath(toolkit, window.AsPolyline()), ClipperLib::ptClip, true);
    clip.clear();
    difference.Execute(ClipperLib::ctDifference, clip, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  }

  ClipperLib::Clipper clipper;
  for (const HostObject& line : lines) {
    const HostPolyline segment({line.Point1(), line.Point2()}, false);
    clipper.AddPath(ToClipperPath(toolkit.ToPathTruncated(segment, false)), ClipperLib::ptSubject, false);
  }
  clipper.AddPaths(clip, ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  ClipperLib::Paths pieces;
  ClipperLib::OpenPathsFromPolyTree(tree, pieces);

  const std::string key = kHatchKeyPrefix + area.Name();
  for (const ClipperLib::Path& piece : pieces) {
    if (piece.size() < 2) continue;
    geometry::IntPath ends{{piece.front().X, piece.front().Y}, {piece.back().X, piece.back().Y}};
    const HostPolyline segment = toolkit.FromPath(ends);
    HostObject hatch = app.MakeLineObject(segment.Vertex(0), segment.Vertex(1), area.LayerIndex(), 0, 0.0);
    hatch.SetGisKey(key);
    app.AddObject(hatch);
  }
}

}  // namespace kroki::sketch
