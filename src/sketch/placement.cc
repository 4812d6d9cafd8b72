/*
 * Redraws the objects collected for one sheet on the layers of its sketch. PlaceSheetObjects
 * builds a Placer for a single run, which makes the layers, notes their indexes, and then sends
 * each object through its layer entry to the routine for its type. In fit mode an object is first
 * moved by the host's transform and then, if the sketch is turned, rotated about the placement
 * centre; in the other mode it keeps its coordinates. FitPlacement supplies the centre, scale and
 * rotation for this.
 */
#include "sketch/placement.h"

#include <exception>
#include <optional>
#include <string>

#include "db/profile.h"
#include "host/host_app.h"
#include "sheets/sheet_layers.h"
#include "sheets/sheet_names.h"
#include "sketch/hatching.h"
#include "sketch/sketch_error.h"
#include "sketch/sketch_layers.h"
#include "sketch/sketch_names.h"

namespace kroki::sketch {

using host::HostApp;
using host::HostCoord;
using host::HostObject;
using host::HostPolyline;

namespace {

constexpr const char* kEntryErrorLog = "Objeleri alma işleminde Hata oluştu..";
constexpr const char* kTextErrorLogStart = "Kroki: ";
constexpr const char* kTextErrorLogMiddle = " Tabakasındaki ";
constexpr const char* kTextErrorLogEnd = " yazılı obje hatalı...";
constexpr const char* kPlacedLog = "Objeler Alındı";
constexpr int kPlacedClosedArea = 1;
constexpr double kAreaWidth = 1.0;
// Height of a text on "ESKI_YAZI" whose layer gives none.
constexpr double kOldTextHeight = 1.5;
// Size of a symbol in a turned sketch whose layer gives none.
constexpr double kSymbolSize = 1.0;

// One sheet's placement.
class Placer {
 public:
  // Everything but the mode is kept by reference, so the arguments must outlive the Placer.
  Placer(app::Workspace& workspace, BlockLayers& block, const SheetGeometry& sheet, const Placement& placement,
         SketchMode mode)
      : workspace_(workspace),
        app_(workspace.Host()),
        profile_(workspace.Profile()),
        roles_(workspace.Roles()),
        block_(block),
        sheet_(sheet),
        placement_(placement),
        mode_(mode) {}

  void Run(const SheetCollection& collection) {
    host::HostLayers& layers = app_.Layers();
    // Must come before any placing: the sketch_index written here is what the Place routines use
    // as the target layer. Entries without a name get no layer.
    for (LayerEntry& entry : block_.entries) {
      if (entry.name.empty()) continue;
      layers.AddLayer(entry.name, entry.colour);
      entry.sketch_index = layers.IndexOf(entry.name);
    }
    // Set once for the whole run; the TransformObject calls in Move and PlaceArea rely on it.
    if (Fit()) app_.SetTransform(sheet_.neighbourhood.Centroid(), placement_.centre, placement_.scale);
    // An unset role gives -1 instead of a lookup by empty name. The lookups follow the loop above
    // so that layers it has just made are found too.
    const auto index_of = [&](const std::string& name) { return name.empty() ? -1 : layers.IndexOf(name); };
    old_number_layer_ = index_of(roles_.RoleOldParcelNoLayer);
    number_layer_ = index_of(roles_.RoleParcelNoLayer);
    block_number_layer_ = index_of(roles_.RoleBlockNoLayer);
    detail_layer_ = index_of(roles_.RoleDetailTextLayer);
    old_text_layer_ = layers.IndexOf(kOldTextLayer);
    backup_layer_ = layers.IndexOf(sheets::kWorkLayer);
    block_lines_layer_ = layers.IndexOf(kBlockLinesLayer);
    hatch_ = profile_.Flag(setting::kBinaTara);

    for (const CollectedObject& entry : collection.entries) {
      // Stays -1 until an entry is found, so that the log line below shows an empty layer name
      // when the missing entry is itself the error.
      int layer = -1;
      // The try sits inside the loop so that an object that fails is logged and the ones after it
      // are still placed.
      try {
        const LayerEntry* found = block_.EntryFor(entry.object.LayerIndex());
        if (found == nullptr) {
          throw SketchError("no sketch layer for the drawing's layer " + std::to_string(entry.object.LayerIndex()));
        }
        layer = found->sketch_index;
        Place(entry, *found);
      } catch (const std::exception& e) {
        workspace_.Ui().Log(kEntryErrorLog + entry.object.Name() + "__Tipi:" + std::to_string(entry.object.TypeCode()) +
                            "__TABAKA:" + LayerName(layer) + "HATA:" + e.what());
      }
    }
    if (Fit()) workspace_.Ui().Log(kPlacedLog);
  }

 private:
  bool Fit() const { return mode_ == SketchMode::kFit; }
  bool Rotated() const { return Fit() && placement_.rotation.rotated; }
  // Expects a point that has already been moved, because the pivot is the centre in the sketch,
  // not in the project drawing. Outside a turned fit sketch it returns the point unchanged.
  HostCoord Turn(const HostCoord& p) const {
    return Rotated() ? app_.Math().RotatePoint(placement_.centre, p, placement_.rotation.angle) : p;
  }
  std::string LayerName(int layer) const {
    return layer >= 0 && app_.Layers().Exists(layer) ? app_.Layers().LayerAt(layer).Name() : std::string();
  }
  void Move(HostObject& object) const {
    if (Fit()) app_.TransformObject(placement_.centre, object);
  }

  void Place(const CollectedObject& entry, const LayerEntry& layer) {
    // A copy, because several of the routines move the object in place while the collection must
    // stay as it is.
    HostObject d = entry.object;
    switch (d.TypeCode()) {
      case host::kTypePolyline:
        PlaceArea(d, entry.geometry, layer);
        break;
      case host::kTypeText:
        PlaceText(d, layer);
        break;
      case host::kTypeLine:
        PlaceLine(d, entry.geometry, layer);
        break;
      case host::kTypePoint:
        PlacePoint(d, layer);
        break;
      case host::kTypeSymbol:
        PlaceSymbol(d, layer);
        break;
      case host::kTypeCircle:
        PlaceCircle(d, layer);
        break;
      // Objects of other types are left out without a log line.
      default:
        break;
    }
  }

  // The throw is caught in Run, so an area or line collected without geometry costs only that
  // object.
  static const HostPolyline& GeometryOf(const std::optional<HostPolyline>& geometry) {
    if (!geometry) throw SketchError("the collected object has no geometry");
    return *geometry;
  }

  void PlaceArea(const HostObject& d, const std::optional<HostPolyline>& geometry, const LayerEntry& layer) {
    const int b = layer.sketch_index;
    HostObject e;
    if (Fit()) {
      e = app_.MakePolylineObject(d.Name(), kPlacedClosedArea, b, d.LineType(), kAreaWidth, GeometryOf(geometry));
      app_.TransformObject(placement_.centre, e);
      if (Rotated()) {
        const HostPolyline moved = e.Polyline();
        HostPolyline turned;
        // The turn is made vertex by vertex and the object is built anew from the result, which is
        // why the key is set only after both branches.
        for (const HostCoord& v : moved.Vertices()) turned.AddVertex(Turn(v));
        e = app_.MakePolylineObject(d.Name(), kPlacedClosedArea, b, d.LineType(), d.LineWidth(), turned);
      }
    } else {
      // The hatching's line type (Tarama_Lt) counts as 0 once buildings
      // are hatched.
      const int line_type =
          b == backup_layer_ ? d.LineType() : (hatch_ ? 0 : static_cast<int>(profile_.Int(setting::kTaramaLt)));
      e = app_.MakePolylineObject(d.Name(), kPlacedClosedArea, b, line_type, kAreaWidth, GeometryOf(geometry));
    }
    e.SetGisKey(d.GisKey());
    // Comes after the move and the turn, so the hatching is given the building's final shape.
    if (hatch_ && (layer.name == roles_.RoleRegBuildingLayer || layer.name == roles_.RoleUnregBuildingLayer)) {
      HatchBuilding(workspace_, e);
    }
    app_.AddObject(e);
  }

  // The height and flag of a text on sketch layer b, and whether it turns
  // with the sketch.
  struct TextStyle {
    double height = 0.0;
    int flag = 1;
    bool turns = false;
  };
  // The first matching role wins: if the old and the new parcel numbers share a layer, its texts
  // get the old number's height and flag 0. The profile's flag decides about turning except for
  // detail and old texts, which turn with the sketch in any case.
  TextStyle StyleOf(int b, const LayerEntry& layer) const {
    TextStyle style{0.0, 1, profile_.Flag(setting::kYaziDondur)};
    const double own = layer.text_height;
    if (b == old_number_layer_) {
      style.height = roles_.RoleOldParcelNoHeight;
      style.flag = 0;
    } else if (b == number_layer_) {
      style.height = roles_.RoleParcelNoHeight;
    } else if (b == block_number_layer_) {
      // A positive height set for this block goes before the general one of the role.
      style.height = block_.block_number_height > 0.0 ? block_.block_number_height : roles_.RoleBlockNoHeight;
    } else if (b == detail_layer_) {
      style.height = roles_.RoleDetailTextHeight;
      style.turns = true;
    } else if (b == old_text_layer_) {
      style.height = own > 0.0 ? own : kOldTextHeight;
      style.turns = true;
    } else {
      style.height = own > 0.0 ? own : roles_.RoleDetailTextHeight;
    }
    // Catches roles and layers that give no height: with 0 for the layer and 0 for the detail
    // role, the text is made at 1.0.
    if (style.height == 0.0) style.height = 1.0;
    return style;
  }

  void PlaceText(HostObject& d, const LayerEntry& layer) {
    const int b = layer.sketch_index;
    const TextStyle style = StyleOf(b, layer);
    const auto make = [&] {
      Move(d);
      // Read after the move, so that Turn gets a position in the sketch.
      const HostCoord anchor = app_.TextAnchor(d);
      // The anchor turns with the sketch for every text; only the angle depends on the style. With
      // a text angle of 10 and a rotation of 30, a turning text gets 40 and any other keeps 10, at
      // the same turned place.
      const double angle = Rotated() && style.turns ? d.TextAngle() + placement_.rotation.angle : d.TextAngle();
      HostObject e = app_.MakeTextObject(Turn(anchor), d.TextValue(), d.VertexCount(), style.flag, style.height, angle,
                                         d.Justification(), b);
      e.SetTag(d.Tag());
      e.SetGisKey(d.GisKey());
      app_.AddObject(e);
    };
    // Here an error goes on to Run, which logs it with type and layer. In fit mode it is caught
    // below instead and logged with the text's wording, so Run does not see it.
    if (!Fit()) {
      make();
      return;
    }
    try {
      make();
    } catch (const std::exception&) {
      workspace_.Ui().Log(kTextErrorLogStart + LayerName(b) + kTextErrorLogMiddle + d.TextValue() + kTextErrorLogEnd);
    }
  }

  void PlaceLine(const HostObject& d, const std::optional<HostPolyline>& geometry, const LayerEntry& layer) {
    const int b = layer.sketch_index;
    // A polyline that only carries the end points: one Move takes both along, and the line itself
    // is then made from its first two vertices.
    HostObject e0 =
        app_.MakePolylineObject(d.Name(), kPlacedClosedArea, b, d.LineType(), d.LineWidth(), GeometryOf(geometry));
    Move(e0);
    const HostPolyline ring = e0.Polyline();
    // Guards the access to vertex 1 below; points after the second are ignored.
    if (ring.VertexCount() < 2) throw SketchError("the collected line has fewer than two points");
    HostObject e = app_.MakeLineObject(Turn(ring.Vertex(0)), Turn(ring.Vertex(1)), b, d.LineType(), d.LineWidth());
    e.SetTag(d.Tag());
    e.SetGisKey(d.GisKey());
    const bool own_block = d.Tag() == sheet_.block;
    // Lines tagged with the sheet's own block are dropped altogether outside fit mode, but in fit
    // mode only on the block lines layer. Lines with another tag are added in both modes.
    if (own_block && (!Fit() || b == block_lines_layer_)) return;
    app_.AddObject(e);
  }

  void PlacePoint(HostObject& d, const LayerEntry& layer) {
    const std::string& name = d.Name();
    const std::string tested = PointTestName(name);
    // A prefix test on the name without its leading zeros: for block "105", the point "0105012" is
    // tested as "105012" and counts as own.
    const bool own = tested.compare(0, sheet_.block.size(), sheet_.block) == 0;
    const bool named = name.compare(0, 2, "P.") == 0;
    std::string tag = d.Tag();
    if (Fit()) {
      // Points starting with "P.", containing "OS" or belonging to the block are kept wherever
      // they lie, with their own tag. Others are kept only inside or on the edge of the sheet, and
      // are retagged. Outside fit mode "OS" does not count and there is no test by position.
      if (!(named || name.find("OS") != std::string::npos || own)) {
        const HostCoord& p = d.Point1();
        // Must run before Move, while the point is still in the coordinates of the sheet polygon.
        if (!(sheet_.sheet_polygon.ContainsPoint(p) || sheet_.sheet_polygon.TouchesPoint(p))) return;
        tag = tag::kAdjoiningBlockPoint;
      }
    } else if (!(named || own)) {
      return;
    }
    Move(d);
    // The point keeps its name as written, leading zeros included; the shortened form serves only
    // the test above.
    HostObject e = app_.MakePointObject(Turn(d.Point1()), name, "", layer.sketch_index);
    e.SetTag(tag);
    e.SetGisKey(d.GisKey());
    app_.AddObject(e);
  }

  void PlaceSymbol(HostObject& d, const LayerEntry& layer) {
    const int b = layer.sketch_index;
    Move(d);
    HostObject e;
    // A turned sketch takes the size from the layer, or 1.0 if that gives none, and adds the
    // rotation to the symbol's angle. Otherwise the size and angle are those the symbol has after
    // Move.
    if (Rotated()) {
      const double size = layer.text_height > 0.0 ? layer.text_height : kSymbolSize;
      e = app_.MakeSymbolObject(Turn(d.Point1()), d.SymbolNo(), d.SymbolFlag(), size,
                                d.SymbolAngle() + placement_.rotation.angle, b);
    } else {
      e = app_.MakeSymbolObject(d.Point1(), d.SymbolNo(), d.SymbolFlag(), d.SymbolSize(), d.SymbolAngle(), b);
    }
    e.SetTag(d.Tag());
    e.SetGisKey(d.GisKey());
    app_.AddObject(e);
  }

  void PlaceCircle(HostObject& d, const LayerEntry& layer) {
    Move(d);
    // Turning the centre is enough, since a circle looks the same at every angle. The radius is
    // read after Move, as the transform leaves it.
    HostObject e = app_.MakeCircleObject(Turn(d.Point1()), d.Radius(), layer.sketch_index, d.LineType(), d.LineWidth());
    e.SetTag(d.Tag());
    e.SetGisKey(d.GisKey());
    app_.AddObject(e);
  }

  app::Workspace& workspace_;
  HostApp& app_;
  const db::Profile& profile_;
  const db::RoleVariables& roles_;
  BlockLayers& block_;
  const SheetGeometry& sheet_;
  const Placement& placement_;
  SketchMode mode_;
  // The indexes stay -1 until Run has looked them up, and also afterwards for a role without a
  // name.
  int old_number_layer_ = -1;
  int number_layer_ = -1;
  int block_number_layer_ = -1;
  int detail_layer_ = -1;
  int old_text_layer_ = -1;
  int backup_layer_ = -1;
  int block_lines_layer_ = -1;
  bool hatch_ = false;
};

}  // namespace

// Brings names to the form that is compared with the block: "0105" becomes "105", while a name not
// starting with 0, or an empty one, comes back as it is. A name such as "0A" throws; during
// placing, Run logs that and leaves the point out.
std::string PointTestName(const std::string& name) {
  if (name.empty() || name.front() != '0') return name;
  const std::optional<long long> value = sheets::WholeNumber(name);
  if (!value) throw SketchError("the point name \"" + name + "\" begins with 0 but is not a whole number");
  return std::to_string(*value);
}

Placement FitPlacement(const db::Profile& profile, const SheetGeometry& sheet, const Rotation& rotation) {
  Placement placement;
  placement.centre = HostCoord(profile.Double(db::firma::kMerkezX), profile.Double(db::firma::kMerkezY));
  // The scale is fitted to the extent of the whole neighbourhood, not of the sheet alone, matching
  // the neighbourhood centroid that Run hands to the transform.
  placement.scale = FitScale(profile.Kosegen(), sheet.neighbourhood_extent);
  placement.rotation = rotation;
  return placement;
}

// The block's entries are changed: afterwards they hold the layer indexes of the drawing that was
// active during this call.
void PlaceSheetObjects(app::Workspace& workspace, const SheetCollection& collection, BlockLayers& block,
                       const SheetGeometry& sheet, const Placement& placement, SketchMode mode) {
  Placer(workspace, block, sheet, placement, mode).Run(collection);
}

}  // namespace kroki::sketch
