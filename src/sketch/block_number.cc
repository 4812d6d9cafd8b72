#include "sketch/block_number.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "host/host_app.h"
#include "host/object.h"
#include "host/polyline.h"
#include "sketch/sketch_names.h"

namespace kroki::sketch {
namespace {

using host::HostCoord;
using host::HostObject;

constexpr int kRings = 12;          // rings of candidate places
constexpr int kDirections = 16;     // places per ring
constexpr double kRingStep = 0.75;  // ring distance step, in text heights

// Whether an edge of the outline (the closing one too) runs through the
// window.
bool Crosses(const host::HostPolyline& outline, const host::HostWorldType& window) {
  const int n = outline.VertexCount();
  const int edges = outline.IsClosed() && n > 2 ? n : n - 1;
  for (int i = 0; i < edges; ++i) {
    HostCoord a = outline.Vertex(i);
    HostCoord b = outline.Vertex((i + 1) % n);
    if (window.ClipSegment(a, b)) return true;
  }
  return false;
}

// The texts other than the one at `self` whose windows overlap the window
// of text, and the lines and edges of areas crossing it.
int Covered(host::HostApp& host, const HostObject& text, int self) {
  const host::HostWorldType window = text.Extent();
  int count = 0;
  host::HostScan scan = host.BeginScan(window, {}, {});
  while (scan.Next()) {
    if (scan.CurrentIndex() == self) continue;
    const HostObject& object = scan.Current();
    if (object.TypeCode() == host::kTypeText) {
      if (object.Extent().Intersects(window)) ++count;
    } else if (object.TypeCode() == host::kTypeLine) {
      HostCoord a = object.Point1();
      HostCoord b = object.Point2();
      if (window.ClipSegment(a, b)) ++count;
    } else if (object.TypeCode() == host::kTypePolyline && Crosses(object.Polyline(), window)) {
      ++count;  // a building's or a parcel's edge
    }
  }
  return count;
}

// Texts only: what the block number must not cover where it stands.
bool CoversAText(host::HostApp& host, const HostObject& text, int self) {
  const host::HostWorldType window = text.Extent();
  host::HostScan scan = host.BeginScan(window, {}, host::HostEnumSet{host::kTypeText});
  while (scan.Next()) {
    if (scan.CurrentIndex() != self && scan.Current().Extent().Intersects(window)) return true;
  }
  return false;
}

// The outline of the parcel that holds p, if one does.
std::optional<host::HostPolyline> ParcelAt(host::HostApp& host, int parcel_layer, const HostCoord& p) {
  if (parcel_layer < 0) return std::nullopt;
  const host::HostWorldType window(HostCoord(p.X() - 1e-6, p.Y() - 1e-6), HostCoord(p.X() + 1e-6, p.Y() + 1e-6));
  host::HostScan scan = host.BeginScan(window, host::HostEnumSet{parcel_layer}, host::HostEnumSet{host::kTypePolyline});
  while (scan.Next()) {
    const HostObject& area = scan.Current();
    if (!area.IsClosed()) continue;
    host::HostPolyline outline = area.Polyline();
    if (outline.ContainsPoint(p)) return outline;
  }
  return std::nullopt;
}

bool Inside(const host::HostPolyline& outline, const host::HostWorldType& window) {
  const HostCoord lo = window.LowerCorner();
  const HostCoord hi = window.UpperCorner();
  for (const HostCoord& corner : {lo, hi, HostCoord(lo.X(), hi.Y()), HostCoord(hi.X(), lo.Y())}) {
    if (!outline.ContainsPoint(corner)) return false;
  }
  return true;
}

HostObject MovedTo(host::HostApp& host, const HostObject& text, const HostCoord& at) {
  HostObject moved = host.MakeTextObject(at, text.TextValue(), text.TextAttribute(), text.TextFlag(), text.TextHeight(),
                                         text.TextAngle(), text.Justification(), text.LayerIndex());
  moved.SetColour(text.Colour());
  moved.SetTag(text.Tag());
  moved.SetGisKey(text.GisKey());
  moved.SetName(text.Name());
  return moved;
}

// The nearest place, in rings around where text stands, whose window lies
// inside `within` (when given) and covers no text and is crossed by no
// line; the text at `self` (or none, -1) does not count.
std::optional<HostObject> FreePlace(host::HostApp& host, const HostObject& text, int self,
                                    const std::optional<host::HostPolyline>& within) {
  const HostCoord origin = text.Point1();
  const double height = text.TextHeight() > 0.0 ? text.TextHeight() : 1.0;
  for (int ring = 1; ring <= kRings; ++ring) {
    const double distance = ring * kRingStep * height;
    for (int k = 0; k < kDirections; ++k) {
      const double angle = 2.0 * std::numbers::pi * k / kDirections;
      const HostCoord at(origin.X() + std::cos(angle) * distance, origin.Y() + std::sin(angle) * distance);
      HostObject candidate = MovedTo(host, text, at);
      if (within && !Inside(*within, candidate.Extent())) continue;
      if (Covered(host, candidate, self) != 0) continue;
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace

HostObject OffOtherTexts(host::HostApp& host, const HostObject& text, const host::HostPolyline& within) {
  if (!CoversAText(host, text, -1)) return text;
  std::optional<HostObject> moved = FreePlace(host, text, -1, within);
  return moved ? *moved : text;
}

void FreeBlockNumber(app::Workspace& workspace) {
  host::HostApp& host = workspace.Host();
  const std::string& parcel_layer_name = workspace.Roles().RoleParcelLayer;
  const int parcel_layer = parcel_layer_name.empty() ? -1 : host.Layers().IndexOf(parcel_layer_name);
  std::optional<int> index;
  HostObject number;
  {
    host::HostScan scan = host.BeginScan(std::nullopt, {}, host::HostEnumSet{host::kTypeText});
    while (scan.Next()) {
      const HostObject& text = scan.Current();
      if (text.Tag() == tag::kBlockNumber && text.GisKey() != cls::kNeighbourBlock) {
        index = scan.CurrentIndex();
        number = text;
        break;
      }
    }
  }
  if (!index || !CoversAText(host, number, *index)) return;
  const std::optional<host::HostPolyline> parcel = ParcelAt(host, parcel_layer, number.Point1());
  if (std::optional<HostObject> moved = FreePlace(host, number, *index, parcel)) {
    host.ReplaceObject(*index, *moved);
    return;
  }
  workspace.Ui().Log("block number " + number.TextValue() + " covers another text: no free place near it");
}

}  // namespace kroki::sketch
