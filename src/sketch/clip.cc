#include "sketch/clip.h"

#include <clipper.hpp>

#include <algorithm>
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

// Wide enough for the product of two coordinate differences.
__extension__ using Wide = __int128;

// The sign of the turn p→q→r: positive to the left, 0 on one line.
int Turn(const geometry::IntPoint& p, const geometry::IntPoint& q, const geometry::IntPoint& r) {
  const Wide cross = static_cast<Wide>(q.x - p.x) * (r.y - p.y) - static_cast<Wide>(q.y - p.y) * (r.x - p.x);
  return (cross > 0) - (cross < 0);
}

// Whether r, on the line through p and q, lies on the segment p-q.
bool Within(const geometry::IntPoint& p, const geometry::IntPoint& q, const geometry::IntPoint& r) {
  return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
         r.y <= std::max(p.y, q.y);
}

// Whether the segments a-b and p-q cross or touch, ends included.
bool Meet(const geometry::IntPoint& a, const geometry::IntPoint& b, const geometry::IntPoint& p,
          const geometry::IntPoint& q) {
  if (std::max(a.x, b.x) < std::min(p.x, q.x) || std::max(p.x, q.x) < std::min(a.x, b.x) ||
      std::max(a.y, b.y) < std::min(p.y, q.y) || std::max(p.y, q.y) < std::min(a.y, b.y)) {
    return false;
  }
  const int d1 = Turn(p, q, a);
  const int d2 = Turn(p, q, b);
  const int d3 = Turn(a, b, p);
  const int d4 = Turn(a, b, q);
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  return (d1 == 0 && Within(p, q, a)) || (d2 == 0 && Within(p, q, b)) || (d3 == 0 && Within(a, b, p)) ||
         (d4 == 0 && Within(a, b, q));
}

// Whether r lies farther than margin from the segment p-q.
bool FarFrom(const geometry::IntPoint& r, const geometry::IntPoint& p, const geometry::IntPoint& q,
             std::int64_t margin) {
  const long double dx = static_cast<long double>(q.x - p.x);
  const long double dy = static_cast<long double>(q.y - p.y);
  const long double rx = static_cast<long double>(r.x - p.x);
  const long double ry = static_cast<long double>(r.y - p.y);
  const long double length = dx * dx + dy * dy;
  long double t = length > 0 ? (rx * dx + ry * dy) / length : 0;
  t = std::clamp<long double>(t, 0, 1);
  const long double ex = rx - t * dx;
  const long double ey = ry - t * dy;
  return ex * ex + ey * ey > static_cast<long double>(margin) * margin;
}

// Whether the segment a-b (two distinct points) lies wholly inside the
// closed ring under the non-zero rule, farther than a few units from it:
// clipping then gives it back as it stands, and Clipper need not be asked.
// (Clipper rounds where edges meet a scan line, so a line that only comes
// near the outline is left to it.)
bool WhollyInside(const IntPath& ring, const geometry::IntPoint& a, const geometry::IntPoint& b) {
  constexpr std::int64_t kMargin = 4;
  if (ring.size() < 3 || a == b) return false;
  // The segment's box grown by the margin: an edge whose box lies beyond
  // it is farther than the margin.
  const std::int64_t low_x = std::min(a.x, b.x) - kMargin;
  const std::int64_t high_x = std::max(a.x, b.x) + kMargin;
  const std::int64_t low_y = std::min(a.y, b.y) - kMargin;
  const std::int64_t high_y = std::max(a.y, b.y) + kMargin;
  int winding = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const geometry::IntPoint& p = ring[i];
    const geometry::IntPoint& q = ring[(i + 1) % ring.size()];
    const bool near = std::max(p.x, q.x) >= low_x && std::min(p.x, q.x) <= high_x && std::max(p.y, q.y) >= low_y &&
                      std::min(p.y, q.y) <= high_y;
    // Apart unless they meet; then the nearest two are an end of one and
    // the other.
    if (near && (Meet(a, b, p, q) || !FarFrom(a, p, q, kMargin) || !FarFrom(b, p, q, kMargin) ||
                 !FarFrom(p, a, b, kMargin) || !FarFrom(q, a, b, kMargin))) {
      return false;
    }
    // a lies on none of the edges: the edges crossing its parallel count.
    if (p.y <= a.y) {
      if (q.y > a.y && Turn(p, q, a) > 0) ++winding;
    } else if (q.y <= a.y && Turn(p, q, a) < 0) {
      --winding;
    }
  }
  return winding != 0;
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
  const IntPath subject = toolkit.ToPathTruncated(segment, false);
  const IntPath clip = toolkit.ToPathTruncated(area, false);
  const double direction = RoundedBearingGrads(line.Point1(), line.Point2());
  const auto make = [&](const HostCoord& from, const HostCoord& to) {
    HostObject made = workspace.Host().MakeLineObject(from, to, line.LayerIndex(), line.LineType(), line.LineScale());
    made.SetTag(line.Tag());
    made.SetGisKey(line.GisKey());
    return made;
  };
  // Most lines lie well inside: the piece is the segment itself, in the
  // order Clipper's would be turned to (when its rounded bearing is the
  // line's; otherwise the order Clipper gives decides, so it is asked).
  if (subject.size() == 2 && WhollyInside(clip, subject[0], subject[1])) {
    const HostPolyline piece = toolkit.FromPath(subject);
    if (RoundedBearingGrads(piece.Vertex(0), piece.Vertex(1)) == direction) {
      return make(piece.Vertex(0), piece.Vertex(1));
    }
  }
  ClipperLib::Clipper clipper;
  clipper.AddPath(ToClipper(subject), ClipperLib::ptSubject, false);
  clipper.AddPath(ToClipper(clip), ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);

  std::optional<HostObject> last;
  for (int i = 0; i < tree.ChildCount(); ++i) {
    const ClipperLib::PolyNode* node = tree.Childs[static_cast<std::size_t>(i)];
    if (node->Contour.size() != 2) continue;
    const HostPolyline piece = toolkit.FromPath(FromClipper(node->Contour));
    HostCoord from = piece.Vertex(0);
    HostCoord to = piece.Vertex(1);
    if (RoundedBearingGrads(from, to) != direction) std::swap(from, to);
    last = make(from, to);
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
