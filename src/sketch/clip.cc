#include "sketch/clip.h"

#include <clipper.hpp>

#include <cmath>
#include <utility>

#include "app/toolkit.h"
#include "sketch/sketch_names.h"

namespace kroki::sketch {

using geometry::IntPath;
using geometry::PolygonToolkit;
using host::HostCoord;
using host::HostObject;
using host::HostPolyline;

namespace {

// Areas are made as closed areas (an odd kind code).
constexpr int kClipClosedArea = 1;

ClipperLib::Path ToClipper(const IntPath& path) {
  ClipperLib::Path out;
  out.reserve(path.size());
  for (const geometry::IntPoint& p : path) out.emplace_back(p.x, p.y);
  return out;
}

IntPath FromClipper(const ClipperLib::Path& path) {
  IntPath out;
  out.reserve(path.size());
  for (const ClipperLib::IntPoint& p : path) out.push_back({p.X, p.Y});
  return out;
}

// The bearing of p→q in whole grads (halves to even), as the direction
// test of the line clip compares it.
double RoundedBearingGrads(const HostCoord& p, const HostCoord& q) {
  return std::nearbyint(geometry::BearingGrads(q.X() - p.X(), q.Y() - p.Y()));
}

HostObject MakePiece(host::HostApp& app, const PolygonToolkit& toolkit, const HostObject& polygon,
                     const ClipperLib::Path& path) {
  return app.MakePolylineObject(polygon.Name(), kClipClosedArea, polygon.LayerIndex(), polygon.LineType(),
                                polygon.LineScale(), toolkit.FromPath(FromClipper(path)));
}

}  // namespace

std::optional<HostObject> ClipLineToArea(app::Workspace& workspace, const HostPolyline& area, const HostObject& line) {
  const PolygonToolkit toolkit = app::Toolkit(workspace);
  const HostPolyline segment({line.Point1(), line.Point2()}, false);
  ClipperLib::Clipper clipper;
  clipper.AddPath(ToClipper(toolkit.ToPathTruncated(segment, false)), ClipperLib::ptSubject, false);
  clipper.AddPath(ToClipper(toolkit.ToPathTruncated(area, false)), ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);

  const double direction = RoundedBearingGrads(line.Point1(), line.Point2());
  std::optional<HostObject> last;
  for (int i = 0; i < tree.ChildCount(); ++i) {
    const ClipperLib::PolyNode* node = tree.Childs[static_cast<std::size_t>(i)];
    if (node->Contour.size() != 2) continue;
    const HostPolyline piece = toolkit.FromPath(FromClipper(node->Contour));
    HostCoord from = piece.Vertex(0);
    HostCoord to = piece.Vertex(1);
    if (RoundedBearingGrads(from, to) != direction) std::swap(from, to);
    HostObject made = workspace.Host().MakeLineObject(from, to, line.LayerIndex(), line.LineType(), line.LineScale());
    made.SetTag(line.Tag());
    made.SetGisKey(line.GisKey());
    last = std::move(made);
  }
  return last;
}

std::optional<HostObject> ClipAreaToArea(app::Workspace& workspace, const HostPolyline& area,
                                         const HostObject& polygon) {
  const PolygonToolkit toolkit = app::Toolkit(workspace);
  ClipperLib::Clipper clipper;
  clipper.AddPath(ToClipper(toolkit.ToPathTruncated(polygon.Polyline(), false)), ClipperLib::ptSubject, true);
  clipper.AddPath(ToClipper(toolkit.ToPathTruncated(area, false)), ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  std::optional<HostObject> last;
  for (int i = 0; i < tree.ChildCount(); ++i) {
    const ClipperLib::PolyNode* node = tree.Childs[static_cast<std::size_t>(i)];
    if (node->Contour.size() < 3) continue;
    last = MakePiece(workspace.Host(), toolkit, polygon, node->Contour);
  }
  return last;
}

std::vector<ClipPiece> ClipAreaPieces(app::Workspace& workspace, const HostPolyline& area, const HostObject& polygon) {
  const PolygonToolkit toolkit = app::Toolkit(workspace);
  ClipperLib::Clipper clipper;
  clipper.AddPath(ToClipper(toolkit.ToPathTruncated(polygon.Polyline(), false)), ClipperLib::ptSubject, true);
  clipper.AddPath(ToClipper(toolkit.ToPathTruncated(area, false)), ClipperLib::ptClip, true);
  ClipperLib::Paths paths;
  clipper.Execute(ClipperLib::ctIntersection, paths, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  std::vector<ClipPiece> pieces;
  for (const ClipperLib::Path& path : paths) {
    if (path.size() < 3) continue;
    ClipPiece piece;
    piece.object = MakePiece(workspace.Host(), toolkit, polygon, path);
    piece.object.SetTag(tag::kClipPiece);
    piece.index = static_cast<int>(pieces.size());
    piece.outline = piece.object.Polyline();
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

}  // namespace kroki::sketch
