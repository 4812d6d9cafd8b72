#include "sketch/free_area.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "host/text_metrics.h"
#include "sketch/clip.h"
#include "sketch/template_layers.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostObject;
using host::HostPolyline;
using host::HostWorldType;

// The clearance kept from the frame and what the free area leaves out,
// as a share of the frame's larger side (about 0.8 mm on A3).
constexpr double kClearanceShare = 0.002;
constexpr const char* kTextOutsideFrame = "Çizim alanına sığmayan yazı çıkarıldı: ";

// The box stretched past the nearest corner of frame: an obstacle inside
// the frame becomes a notch of the free area instead of a hole in it.
HostWorldType ToNearestCorner(const HostWorldType& box, const HostWorldType& frame) {
  const HostCoord& f0 = frame.LowerCorner();
  const HostCoord& f1 = frame.UpperCorner();
  const HostCoord c = box.Centre();
  const double margin = 1.0 + 0.01 * std::max(f1.X() - f0.X(), f1.Y() - f0.Y());
  double x0 = box.LowerCorner().X(), y0 = box.LowerCorner().Y();
  double x1 = box.UpperCorner().X(), y1 = box.UpperCorner().Y();
  if (c.X() - f0.X() < f1.X() - c.X()) {
    x0 = f0.X() - margin;
  } else {
    x1 = f1.X() + margin;
  }
  if (c.Y() - f0.Y() < f1.Y() - c.Y()) {
    y0 = f0.Y() - margin;
  } else {
    y1 = f1.Y() + margin;
  }
  return HostWorldType(HostCoord(x0, y0), HostCoord(x1, y1));
}

// The area less the box; the largest piece left.
void Cut(HostPolyline& area, const HostPolyline& box) {
  host::HostPolyList pieces;
  if (area.BooleanOp(box, host::BoolOp::kDifference, pieces) == 0) return;
  const HostPolyline* largest = &pieces.Item(0);
  for (const HostPolyline& piece : pieces.Items()) {
    if (std::fabs(piece.SignedArea()) > std::fabs(largest->SignedArea())) largest = &piece;
  }
  area = *largest;
}

bool Inside(const HostPolyline& area, const std::vector<HostCoord>& corners) {
  for (const HostCoord& c : corners) {
    if (!area.ContainsPoint(c)) return false;
  }
  return !corners.empty();
}

}  // namespace

int NextDrawingIndex(host::HostApp& host) {
  int last = 0;
  host::HostScan scan = host.BeginScan(std::nullopt, {}, {});
  while (scan.Next()) last = std::max(last, scan.CurrentIndex());
  return last + 1;
}

bool FreeArea::Holds(const HostWorldType& box) const {
  if (box.IsNull() || !inner.ContainsPoint(box.LowerCorner()) || !inner.ContainsPoint(box.UpperCorner())) {
    return false;
  }
  for (const HostWorldType& out : kept_out) {
    if (out.Intersects(box)) return false;
  }
  return true;
}

std::optional<FreeArea> FreeDrawingArea(host::HostApp& host, int first_content) {
  host::HostLayers& layers = host.Layers();
  const int frame_layer = layers.IndexOf(template_layer::kFrame);
  if (frame_layer < 0) return std::nullopt;
  std::vector<HostPolyline> outlines;
  {
    host::HostScan scan = host.BeginScan(std::nullopt, host::HostEnumSet{frame_layer}, {host::kTypePolyline});
    while (scan.Next()) {
      if (scan.CurrentIndex() >= first_content) continue;
      HostPolyline ring = scan.Current().Polyline();
      if (!ring.IsRing() || !(std::fabs(ring.SignedArea()) > 0.0)) continue;
      ring.SetClosed(true);
      outlines.push_back(std::move(ring));
    }
  }
  if (outlines.empty()) return std::nullopt;
  std::size_t frame_at = 0;
  for (std::size_t i = 1; i < outlines.size(); ++i) {
    if (std::fabs(outlines[i].SignedArea()) > std::fabs(outlines[frame_at].SignedArea())) frame_at = i;
  }
  FreeArea free;
  HostPolyline& area = free.outline;
  area = outlines[frame_at];
  const HostWorldType frame = area.Extent();
  // A clearance from the frame's lines and the boxes: the cuts are made in
  // the polygon toolkit's whole units (a hundredth of a millimetre on the
  // sketch), which may round a vertex onto the far side of an edge.
  const double clearance = kClearanceShare * std::max(frame.UpperCorner().X() - frame.LowerCorner().X(),
                                                      frame.UpperCorner().Y() - frame.LowerCorner().Y());
  {
    free.inner = frame;
    free.inner.Grow(-clearance, -clearance);
    host::HostPolyList pieces;
    if (area.BooleanOp(free.inner.AsPolyline(), host::BoolOp::kIntersection, pieces) > 0) area = pieces.Item(0);
  }
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    if (i == frame_at) continue;
    HostWorldType grown = outlines[i].Extent();
    grown.Grow(clearance, clearance);
    // A closed outline within the frame is the title block or another
    // panel: its box with the clearance is left out.
    Cut(area, grown.AsPolyline());
    free.kept_out.push_back(grown);
  }
  for (const char* name : {template_layer::kNorthArrow, template_layer::kLegend, template_layer::kCoordinateTable}) {
    const int layer = layers.IndexOf(name);
    if (layer < 0) continue;
    HostWorldType used;
    host::HostScan scan = host.BeginScan(std::nullopt, host::HostEnumSet{layer}, {});
    while (scan.Next()) {
      if (scan.CurrentIndex() < first_content) used.Include(scan.Current().Extent());
    }
    if (used.IsNull()) continue;
    used.Grow(clearance, clearance);
    const HostWorldType notch = ToNearestCorner(used, frame);
    Cut(area, notch.AsPolyline());
    free.kept_out.push_back(notch);
  }
  return free;
}

void KeepInFreeArea(app::Workspace& workspace, const FreeArea& free, int first_content) {
  host::HostApp& host = workspace.Host();
  const HostPolyline& area = free.outline;
  std::vector<std::pair<int, HostObject>> objects;
  {
    host::HostScan scan = host.BeginScan(std::nullopt, {}, {});
    while (scan.Next()) {
      if (scan.CurrentIndex() >= first_content) objects.emplace_back(scan.CurrentIndex(), scan.Current());
    }
  }
  for (auto& [index, object] : objects) {
    // Most objects stand well inside: their extent tells.
    if (object.TypeCode() != host::kTypeText && free.Holds(object.Extent())) continue;
    try {
      switch (object.TypeCode()) {
        case host::kTypeLine: {
          if (area.Contains(HostPolyline({object.Point1(), object.Point2()}))) break;
          std::optional<HostObject> inside = ClipLineToArea(workspace, area, object);
          if (!inside) {
            host.DeleteObject(index);
            break;
          }
          inside->SetLineType(object.LineType());
          inside->SetLineWidth(object.LineWidth());
          inside->SetColour(object.Colour());
          inside->SetTag(object.Tag());
          inside->SetGisKey(object.GisKey());
          inside->SetName(object.Name());
          host.ReplaceObject(index, *inside);
          break;
        }
        case host::kTypePolyline: {
          bool inside = true;
          for (const HostPolyline& ring : object.ComplexPolygon().OuterRings()) inside = inside && area.Contains(ring);
          if (inside) break;
          if (!object.IsRing()) {
            host.DeleteObject(index);  // an open polyline past the frame: none are drawn today
            break;
          }
          std::vector<ClipPiece> pieces = ClipAreaPieces(workspace, area, object);
          host.DeleteObject(index);
          for (ClipPiece& piece : pieces) {
            piece.object.SetTag(object.Tag());
            piece.object.SetGisKey(object.GisKey());
            piece.object.SetColour(object.Colour());
            piece.object.SetLineType(object.LineType());
            piece.object.SetLineWidth(object.LineWidth());
            host.AddObject(piece.object);
          }
          break;
        }
        case host::kTypeText: {
          if (object.TextValue().empty()) break;
          const HostPolyline box = host::TextOutline(object);
          if (free.Holds(box.Extent()) || Inside(area, box.Vertices())) break;
          host.DeleteObject(index);
          workspace.Ui().Log(kTextOutsideFrame + object.TextValue());
          break;
        }
        default: {
          const HostWorldType extent = object.Extent();
          if (extent.IsNull() || Inside(area, extent.AsPolyline().Vertices())) break;
          // A point just at the edge stays when its own position is inside.
          if (object.TypeCode() == host::kTypePoint && area.ContainsPoint(object.Point1())) break;
          host.DeleteObject(index);
          break;
        }
      }
    } catch (const std::exception& e) {
      workspace.Ui().Log(std::string("Çizim alanına kesilemeyen obje: ") + object.Name() + "__" + e.what());
    }
  }
}

}  // namespace kroki::sketch
