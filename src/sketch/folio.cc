#include "sketch/folio.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/profile.h"
#include "host/host_app.h"
#include "sketch/clip.h"
#include "sketch/hatching.h"
#include "sketch/point_names.h"
#include "sketch/sketch_error.h"
#include "sketch/sketch_labels.h"
#include "sketch/sketch_layers.h"
#include "sketch/sketch_names.h"

namespace kroki::sketch {
namespace {

using host::HostApp;
using host::HostCoord;
using host::HostObject;
using host::HostPolyline;

// The label: 2.0 high, unturned, "M", one metre beyond the circle.
constexpr double kLabelHeight = 2.0;
constexpr double kLabelGap = 1.0;
// The circle as an area for the clips: a polygon of this many sides,
// whose sides lie within r (1 - cos(pi / n)) of the circle (0.05 mm for a
// radius of 10 m).
constexpr int kCircleSides = 720;
// The folio's copy of an object of kind 3 (a circle) is named so.
constexpr const char* kCopiedCircleName = "Folyo";
// A point-number text whose layer height rounds to nothing.
constexpr double kLeastNumberHeight = 1.5;

int FolioLayer(HostApp& app) {
  const int index = app.Layers().IndexOf(kFolioLayer);
  return index >= 0 ? index : app.Layers().AddLayer(kFolioLayer, 0);
}

HostPolyline CircleOutline(const HostCoord& centre, double radius) {
  HostPolyline ring;
  for (int i = 0; i < kCircleSides; ++i) {
    const double a = 2.0 * std::numbers::pi * i / kCircleSides;
    ring.AddVertex(HostCoord(centre.X() + radius * std::cos(a), centre.Y() + radius * std::sin(a)));
  }
  ring.SetClosed(true);
  return ring;
}

// Draws the circle and the label; returns the circle.
HostObject DrawFrame(app::Workspace& workspace, const HostCoord& centre, double radius, const std::string& number) {
  HostApp& app = workspace.Host();
  const int layer = FolioLayer(app);
  HostObject circle = app.MakeCircleObject(centre, radius, layer, 0, 0.0);
  app.AddObject(circle);
  app.AddObject(app.MakeTextObject(HostCoord(centre.X() + radius + kLabelGap, centre.Y()),
                                   folio_text::kLabelPrefix + number, 0, 1, kLabelHeight, 0.0, "M", layer));
  return circle;
}

// A kept object and what it is.
struct Kept {
  enum class Kind { kLine, kPiece, kWhole } kind = Kind::kWhole;
  HostObject object;
  HostObject source;  // the area a piece was cut from
};

void CheckRatio(int ratio) {
  if (ratio < 1) throw SketchError("Büyültme Oranı en az 1 olmalı (" + std::to_string(ratio) + ")");
}

FolioResult DrawContent(app::Workspace& workspace, const FolioPlan& plan, const HostObject& circle) {
  const int folio_layer = circle.LayerIndex();
  HostApp& app = workspace.Host();
  workspace.ResolveRoles();
  const db::RoleVariables& roles = workspace.Roles();
  app.SetTransform(plan.centre, plan.place, plan.ratio * 1000.0);
  const HostPolyline area = CircleOutline(plan.centre, plan.radius);
  const int point_name_layer = app.Layers().IndexOf(kPointNameTextLayer);
  const int registered = app.Layers().IndexOf(roles.RoleRegBuildingLayer);
  const int unregistered = app.Layers().IndexOf(roles.RoleUnregBuildingLayer);

  // What the circle's box holds, read before anything is added or deleted.
  std::vector<std::pair<int, HostObject>> found;
  {
    host::HostScan scan =
        app.BeginScan(host::HostWorldType(HostCoord(plan.centre.X() - plan.radius, plan.centre.Y() - plan.radius),
                                          HostCoord(plan.centre.X() + plan.radius, plan.centre.Y() + plan.radius)),
                      {}, {});
    HostObject object;
    while (scan.NextObject(object)) {
      if (object.LayerIndex() == folio_layer) continue;  // the folios' frames and labels
      found.emplace_back(scan.CurrentIndex(), object);
    }
  }
  // The circle, enlarged, frames the copy.
  std::vector<Kept> kept{{Kept::Kind::kWhole, circle, {}}};
  std::vector<int> removed;
  for (const auto& [index, object] : found) {
    const int type = object.TypeCode();
    if (point_name_layer >= 0 && object.LayerIndex() == point_name_layer) {
      removed.push_back(index);
    } else if (type == host::kTypeLine && object.Tag() == tag::kHatchTick) {
      removed.push_back(index);
    } else if (type == host::kTypeText && object.Tag() == tag::kPointName) {
      // A point name of the sketch on its point's layer: the folio names
      // its points itself.
      continue;
    } else if (type == host::kTypeLine) {
      if (std::optional<HostObject> piece = ClipLineToArea(workspace, area, object)) {
        kept.push_back({Kept::Kind::kLine, std::move(*piece), {}});
      }
    } else if (type == host::kTypePolyline) {
      for (ClipPiece& piece : ClipAreaPieces(workspace, area, object)) {
        kept.push_back({Kept::Kind::kPiece, std::move(piece.object), object});
      }
    } else {
      // Whole, when it lies in the circle: the box's corners are outside.
      const HostCoord at = type == host::kTypeText ? app.TextAnchor(object) : object.Point1();
      if (std::hypot(at.X() - plan.centre.X(), at.Y() - plan.centre.Y()) <= plan.radius) {
        kept.push_back({Kept::Kind::kWhole, object, {}});
      }
    }
  }
  // Removed from the last, so that the indices stay those of the scan.
  std::sort(removed.rbegin(), removed.rend());
  for (int index : removed) app.DeleteObject(index);

  FolioResult result;
  const bool hatch = workspace.Profile().Flag(setting::kBinaTara);
  for (Kept& item : kept) {
    HostObject copy = item.object;
    switch (item.kind) {
      case Kept::Kind::kLine:
        app.TransformObject(plan.place, copy);
        break;
      case Kept::Kind::kPiece: {
        copy = app.MakePolylineObject(item.source.Name(), 1, item.source.LayerIndex(), item.source.LineType(),
                                      item.source.LineScale(), item.object.Polyline());
        copy.SetColour(item.source.Colour());
        copy.SetTag(item.source.Tag());
        copy.SetGisKey(item.source.GisKey());
        app.TransformObject(plan.place, copy);
        break;
      }
      case Kept::Kind::kWhole:
        if (copy.TypeCode() == host::kTypeCircle) copy.SetName(kCopiedCircleName);
        if (copy.TypeCode() == host::kTypeText && roles.PointNoLayerSet.Contains(copy.LayerIndex())) {
          // At its layer's height rounded, not enlarged: a number stays
          // readable beside its enlarged point.
          double height = std::nearbyint(LabelHeightOfLayer(workspace, app.Layers().LayerAt(copy.LayerIndex()).Name()));
          if (height == 0.0) height = kLeastNumberHeight;
          HostObject moved = copy;
          app.TransformObject(plan.place, moved);
          copy.SetPoint1(moved.Point1());
          copy.SetPoint2(moved.Point2());
          copy.SetTextHeight(height);
        } else {
          app.TransformObject(plan.place, copy);
        }
        break;
    }
    app.AddObject(copy);
    ++result.copied;
    if (item.kind == Kept::Kind::kPiece && hatch &&
        (item.source.LayerIndex() == registered || item.source.LayerIndex() == unregistered)) {
      HatchBuilding(workspace, copy);
    }
  }

  PointNaming naming;
  naming.within = PointNaming::Circle{plan.place, plan.radius * plan.ratio};
  naming.label_layer = folio_layer;
  naming.adjoining_labels = false;
  try {
    result.named = static_cast<int>(NameBoundaryPoints(workspace, roles, plan.block, 0.0, naming).size());
  } catch (const std::exception& e) {
    workspace.Ui().Error(std::string(folio_text::kNamingFailed) + e.what());
  }
  return result;
}

}  // namespace

FolioResult DrawFolio(app::Workspace& workspace, const FolioPlan& plan) {
  CheckRatio(plan.ratio);
  if (!(plan.radius > 0.0)) throw SketchError("Folyo dairesinin yarıçapı sıfırdan büyük olmalı");
  const HostObject circle = DrawFrame(workspace, plan.centre, plan.radius, plan.number);
  return DrawContent(workspace, plan, circle);
}

bool FolyoAc(app::Workspace& workspace) {
  HostApp& app = workspace.Host();
  const app::WindowState& window = workspace.Window();
  FolioPlan plan;
  plan.ratio = window.FolyoOlcek;
  plan.number = std::to_string(window.FolyoNo);
  plan.block = window.FolyoAdano;
  CheckRatio(plan.ratio);
  FolioLayer(app);
  const std::optional<HostCoord> centre = app.PickPoint(folio_text::kCentrePrompt);
  if (!centre) return false;
  const std::optional<HostCoord> rim = app.PickSecondPoint(folio_text::kRadiusPrompt, *centre);
  if (!rim) return false;
  plan.centre = *centre;
  plan.radius = std::hypot(rim->X() - centre->X(), rim->Y() - centre->Y());
  if (!(plan.radius > 0.0)) return false;
  const HostObject circle = DrawFrame(workspace, plan.centre, plan.radius, plan.number);
  // The enlarged circle follows the cursor while the place is picked.
  HostObject preview = circle;
  preview.SetRadius(plan.radius * plan.ratio);
  const std::optional<HostCoord> place = app.PickPlace(folio_text::kPlacePrompt, preview);
  if (!place) return true;  // the circle and label stay
  plan.place = *place;
  DrawContent(workspace, plan, circle);
  return true;
}

}  // namespace kroki::sketch
