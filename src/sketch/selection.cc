/*
 * Scans the project drawing over the neighbourhood's extent and gathers what one sheet's sketch
 * needs into a collection. Each object is handled by its type: its position against the sheet
 * polygon and the neighbourhood decides whether it is taken, cut or left, and its class records
 * the result. The fit and keep-coordinates modes share these paths but differ in cutting, copying
 * and logging. Points also write coordinate rows to the database during the scan. The block-number
 * text is made separately and added to the same kind of collection.
 */
#include "sketch/selection.h"

#include <exception>
#include <optional>
#include <string>

#include "app/toolkit.h"
#include "host/errors.h"
#include "host/host_app.h"
#include "sheets/sheet_layers.h"
#include "sheets/sheet_names.h"
#include "sketch/clip.h"
#include "sketch/koor_rows.h"
#include "sketch/sketch_layers.h"
#include "sketch/sketch_names.h"

namespace kroki::sketch {

using host::HostApp;
using host::HostCoord;
using host::HostEnumSet;
using host::HostObject;
using host::HostPolyline;

namespace {

constexpr const char* kBlockNumberLog = "Adano yazısı eklenemedi....";
constexpr const char* kObjectErrorLog = "HATA:";
constexpr const char* kSelectionErrorLogMiddle = " Tabakasındaki ";
constexpr const char* kSelectionErrorLogEnd = " yazılı obje hatalı...";
// HighlightObject mode of the object being looked at.
constexpr int kHighlightScanned = 14;
constexpr int kBlockNumberColour = 1;

// The indices of the project drawing's layers that the rules test.
struct RuleLayers {
  int backup = -1;       // PARSELYDK
  int block = -1;        // the block layer
  int sheets = -1;       // PARSELKUME
  int block_lines = -1;  // HATLAR
  int parcel = -1;
  int registered = -1;
  int unregistered = -1;
};

// A role with no layer name gives -1 without asking the host; AddBlockNumberText treats a negative
// index as a missing layer.
int IndexOf(HostApp& app, const std::string& name) { return name.empty() ? -1 : app.Layers().IndexOf(name); }

// Looked up once when the Selector is built, so that the rules compare plain indices for each
// object. The indices hold for the drawing that is active at that moment.
RuleLayers FindRuleLayers(app::Workspace& workspace) {
  HostApp& app = workspace.Host();
  const db::RoleVariables& roles = workspace.Roles();
  RuleLayers layers;
  layers.backup = IndexOf(app, sheets::kWorkLayer);
  layers.block = IndexOf(app, roles.RoleBlockLayer);
  layers.sheets = IndexOf(app, sheets::kSheetLayer);
  layers.block_lines = IndexOf(app, kBlockLinesLayer);
  layers.parcel = IndexOf(app, roles.RoleParcelLayer);
  layers.registered = IndexOf(app, roles.RoleRegBuildingLayer);
  layers.unregistered = IndexOf(app, roles.RoleUnregBuildingLayer);
  return layers;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// True when an area's name (block, block/parcel or block/parcel/building)
// belongs to block: its part before the first "/" is the block, so block
// 10 never takes the parcels of block 101.
bool OfBlock(const std::string& area_name, const std::string& block) {
  // Without a slash, find gives npos and the whole name is compared: both "105" and "105/12"
  // belong to block 105.
  return area_name.compare(0, area_name.find('/'), block) == 0;
}

// What one sheet's selection works with.
class Selector {
 public:
  Selector(app::Workspace& workspace, const BlockLayers& block, const SheetGeometry& sheet, SketchMode mode,
           SheetCollection& collection)
      : workspace_(workspace),
        app_(workspace.Host()),
        block_(block),
        sheet_(sheet),
        mode_(mode),
        collection_(collection),
        layers_(FindRuleLayers(workspace)),
        scale_(app::Toolkit(workspace).Scale()) {}

  // The extent is a rectangle, so the scan also yields objects in its corners outside the
  // neighbourhood polygon. The handlers make the exact tests. An object that throws does not end
  // the scan.
  void Run() {
    HostObject d;
    host::HostScan scan = app_.BeginScan(sheet_.neighbourhood_extent, block_.scan_layers, HostEnumSet{});
    while (scan.NextObject(d)) {
      const int p = scan.CurrentIndex();
      try {
        app_.HighlightObject(p, kHighlightScanned);
        Handle(d);
      } catch (const std::exception& e) {
        if (mode_ == SketchMode::kFit) workspace_.Ui().Log(d.Name() + kObjectErrorLog + e.what());
        // In both modes the failed object is moved to layer 0 in the project drawing itself, and
        // it is written with any class or tag its handler had set before throwing. The log line
        // appears in the fit mode alone.
        d.SetLayer(0);
        app_.ReplaceObject(p, d);
      }
      // Advances once per scanned object, collected, skipped or failed; the pieces of a cut
      // neighbour block have already added their own indices.
      ++collection_.position;
    }
  }

 private:
  bool Fit() const { return mode_ == SketchMode::kFit; }
  bool InSheet(const HostCoord& p) const { return sheet_.sheet_polygon.ContainsPoint(p); }
  bool InNeighbourhood(const HostCoord& p) const { return sheet_.neighbourhood.ContainsPoint(p); }

  void Handle(HostObject& d) {
    switch (d.TypeCode()) {
      case host::kTypePolyline:
        HandleArea(d);
        break;
      case host::kTypeLine:
        HandleLine(d);
        break;
      case host::kTypeText:
        HandleText(d);
        break;
      case host::kTypePoint:
        HandlePoint(d);
        break;
      case host::kTypeCircle:
      case host::kTypeSymbol:
        HandleCircleOrSymbol(d);
        break;
      default:
        break;
    }
  }

  // The first matching branch wins, so the order matters. The sheet's own outline fails the
  // giscode test and the block's own area fails the block test, so they go on to later branches,
  // whereas backup parcels never do.
  void HandleArea(HostObject& d) {
    const int layer = d.LayerIndex();
    const std::string part0 = sheets::BlockOfName(d.Name());
    if (layer == layers_.backup) {
      HandleBackupParcel(d, part0);
    } else if (layer == layers_.block && part0 != sheet_.block) {
      // Cutting a neighbouring block may leave several pieces, and each is judged by its own
      // centroid: it must lie in the neighbourhood but not in the sheet. A skipped piece does not
      // stop the others.
      for (ClipPiece& piece : ClipAreaPieces(workspace_, sheet_.neighbourhood, d)) {
        const HostCoord centre = piece.outline.Centroid();
        if (!InNeighbourhood(centre) || InSheet(centre)) continue;
        piece.object.SetGisKey(cls::kNeighbourBlock);
        collection_.Add(piece.object, piece.outline);
        collection_.position += piece.index;
      }
    } else if (Fit() && block_.neighbour_layers.Contains(layer)) {
      // An area on these layers is cut to one piece and dropped when nothing comes back or the
      // piece's centroid is outside the neighbourhood. In the keep-coordinates mode such areas go
      // on to the tests below.
      std::optional<HostObject> e = ClipAreaToArea(workspace_, sheet_.neighbourhood, d);
      if (!e) return;
      const HostPolyline outline = e->Polyline();
      if (!InNeighbourhood(outline.Centroid())) return;
      e->SetGisKey(cls::kNeighbourArea);
      e->SetTag(tag::kNeighbourRoad);
      collection_.Add(*e, outline);
    } else if (layer == layers_.sheets && part0 == sheet_.block && d.GisKey() != sheet_.giscode) {
      std::optional<HostObject> e = ClipAreaToArea(workspace_, sheet_.neighbourhood, d);
      if (!e) return;
      const HostPolyline outline = e->Polyline();
      if (!InNeighbourhood(outline.Centroid())) return;
      // Unlike other neighbours, a neighbouring sheet keeps its own class, the code compared with
      // giscode above, so the piece still tells which sheet it came from.
      e->SetGisKey(d.GisKey());
      e->SetTag(tag::kNeighbourSheet);
      collection_.Add(*e, outline);
    } else {
      // What remains is taken whole or not at all, by its centroid: a building across the sheet's
      // edge is not cut.
      HostPolyline outline = d.Polyline();
      if (!InSheet(outline.Centroid())) return;
      d.SetGisKey(cls::kBuildingInside);
      outline.SetClosed(true);
      collection_.Add(d, outline);
    }
  }

  // Judges a parcel by its first outer ring, closed here for the containment test. One wholly
  // within the sheet is not collected; one reaching outside is collected if it belongs to the
  // sheet's block and its centroid is in the neighbourhood. The fit mode takes it uncut, while the
  // keep-coordinates mode cuts it first and tests the piece's centroid.
  void HandleBackupParcel(HostObject& d, const std::string& part0) {
    if (d.ComplexPolygon().Empty()) return;
    HostPolyline ring = d.ComplexPolygon().OuterRings().front();
    ring.SetClosed(true);
    if (sheet_.sheet_polygon.Contains(ring)) {
      d.SetGisKey(cls::kInside);
      return;
    }
    if (part0 != sheet_.block) return;
    if (Fit()) {
      if (!InNeighbourhood(ring.Centroid())) return;
      d.SetGisKey(cls::kNeighbourParcel);
      collection_.Add(d, ring);
      return;
    }
    std::optional<HostObject> e = ClipAreaToArea(workspace_, sheet_.neighbourhood, d);
    if (!e) return;
    const HostPolyline outline = e->Polyline();
    if (!InNeighbourhood(outline.Centroid())) return;
    e->SetGisKey(cls::kNeighbourParcel);
    collection_.Add(*e, outline);
  }

  // Cuts the line to the neighbourhood and collects the piece with the
  // line's drawing attributes.
  void CollectClipped(const HostObject& d) {
    std::optional<HostObject> e = ClipLineToArea(workspace_, sheet_.neighbourhood, d);
    if (!e) return;
    e->SetLineType(d.LineType());
    e->SetLineWidth(d.LineWidth());
    e->SetColour(d.Colour());
    const HostPolyline outline = e->Polyline();
    collection_.Add(*e, outline);
  }

  // Lines on the block-lines layer are tried without looking at their ends. Lines on inner layers
  // need at least one end in the sheet. Lines on outer layers need both ends in the sheet or one
  // in the neighbourhood, so an outer line that merely passes through with both ends outside is
  // left out.
  void HandleLine(HostObject& d) {
    const bool first_in = InSheet(d.Point1());
    const bool second_in = InSheet(d.Point2());
    if (d.LayerIndex() == layers_.block_lines) {
      if (d.Tag() == sheet_.block) return;
      d.SetGisKey(cls::kIn);
      CollectClipped(d);
    } else if (!block_.outer_layers.Contains(d.LayerIndex())) {
      if (!first_in && !second_in) return;
      d.SetGisKey(cls::kIn);
      // The cut is made at the neighbourhood, not at the sheet, so a line leaving the sheet keeps
      // its part beyond the edge.
      CollectClipped(d);
    } else if (first_in && second_in) {
      d.SetGisKey(cls::kIn);
      CollectClipped(d);
    } else if (InNeighbourhood(d.Point1()) || InNeighbourhood(d.Point2())) {
      // In the fit mode a line tagged with the sheet's own block counts as belonging to the sheet
      // even when an end lies outside it.
      d.SetGisKey(Fit() && d.Tag() == sheet_.block ? cls::kIn : cls::kOut);
      CollectClipped(d);
    }
  }

  // The tag of a text of a role layer: the name of the area of the
  // expected layer that holds its anchor (the last one found), or "-1",
  // "-2", "-3" when only areas of other layers hold it. Sheet outlines and
  // backup parcels carry parcel names and are drawn after the parcels, so
  // an area of the expected layer wins over them whatever the scan order.
  void TagByHoldingArea(HostObject& d, const HostCoord& anchor, RoleKind kind) {
    // Once an expected area has named the text, other layers can no longer overwrite the tag. With
    // 105/12 on the parcel layer and a sheet outline around it, a parcel text ends as "105/12" in
    // either scan order. If no area holds the anchor, the tag stays as it was.
    bool expected_found = false;
    // The extent of a temporary point serves as the search window; the polygon test below then
    // decides whether an area really holds the anchor.
    host::HostScan scan = app_.BeginScan(app_.ObjectExtent(app_.MakePointObject(anchor, "", "", 0)), block_.scan_layers,
                                         HostEnumSet{host::kTypePolyline});
    while (scan.Next()) {
      const HostObject& area = scan.Current();
      if (!area.Polyline().ContainsPoint(anchor)) continue;
      if (!OfBlock(area.Name(), sheet_.block)) continue;
      const int layer = area.LayerIndex();
      bool expected = false;
      const char* other = "";
      switch (kind) {
        case RoleKind::kParcel:
          expected = layer == layers_.parcel;
          other = tag::kNotInParcel;
          break;
        case RoleKind::kBlock:
          expected = layer == layers_.block;
          other = tag::kNotInBlock;
          break;
        case RoleKind::kBuilding:
          expected = layer == layers_.registered || layer == layers_.unregistered;
          other = tag::kNotInBuilding;
          break;
        case RoleKind::kNone:
          return;
      }
      if (expected) {
        d.SetTag(area.Name());
        expected_found = true;
      } else if (!expected_found) {
        d.SetTag(other);
      }
    }
  }

  // Rebuilds the text at its computed anchor. The tag and class are not arguments of
  // MakeTextObject, so they must be carried over by hand.
  HostObject TextCopy(const HostObject& d, const HostCoord& anchor) const {
    HostObject f = app_.MakeTextObject(anchor, d.TextValue(), d.VertexCount(), d.TextFlag(), d.TextHeight(),
                                       d.TextAngle(), d.Justification(), d.LayerIndex());
    f.SetTag(d.Tag());
    f.SetGisKey(d.GisKey());
    return f;
  }

  void HandleText(HostObject& d) {
    const HostCoord anchor = app_.TextAnchor(d);
    const bool outer = block_.outer_layers.Contains(d.LayerIndex());
    if (InSheet(anchor)) {
      d.SetGisKey(cls::kIn);
      // A layer without a role gives a negative index, and its text keeps its tag. Tagging must
      // come before CollectText, which stores the tag as it then stands.
      const int entry = FindRoleEntry(block_.roles, kRoleTableLastIndex, d.LayerIndex());
      if (entry >= 0) {
        const RoleKind kind = block_.roles[static_cast<std::size_t>(entry)].kind;
        if (kind != RoleKind::kNone) TagByHoldingArea(d, anchor, kind);
      }
      CollectText(d, anchor, false);
    } else if (outer && InNeighbourhood(anchor)) {
      CollectText(d, anchor, true);
    }
  }

  // The keep-coordinates mode stores the text itself, so one outside the sheet keeps its class and
  // tag; the fit mode stores a copy and clears them to "out" and no tag. A failure in the fit mode
  // is logged here and does not reach Run, so the text is not moved to layer 0.
  void CollectText(const HostObject& d, const HostCoord& anchor, bool outside) {
    if (!Fit()) {
      collection_.Add(d);
      return;
    }
    try {
      HostObject f = TextCopy(d, anchor);
      if (outside) {
        f.SetGisKey(cls::kOut);
        f.SetTag("");
      }
      collection_.Add(std::move(f));
    } catch (const std::exception&) {
      workspace_.Ui().Log(app_.Layers().LayerAt(d.LayerIndex()).Name() + kSelectionErrorLogMiddle + d.TextValue() +
                          kSelectionErrorLogEnd);
    }
  }

  // Drops the decimals beyond the project's scale instead of rounding: at a scale of 100, 12.349
  // becomes 1234 and then 12.34. Z is passed on uncut.
  HostCoord CutToScale(const HostCoord& p) const {
    const double k = static_cast<double>(scale_);
    return HostCoord(static_cast<double>(geometry::Truncated(p.X(), scale_)) / k,
                     static_cast<double>(geometry::Truncated(p.Y(), scale_)) / k, p.Z());
  }

  // Points are collected without a neighbourhood test, so any point the scan yields is taken. The
  // collected point has cut coordinates, whereas the database row gets the full ones.
  void HandlePoint(HostObject& d) {
    const bool inside = InSheet(d.Point1());
    d.SetGisKey(inside ? cls::kIn : cls::kOut);
    HostObject e = app_.MakePointObject(CutToScale(d.Point1()), d.Name(), d.PointCode(), d.LayerIndex());
    // In the keep-coordinates mode a point outside the sheet is also collected as belonging to it.
    e.SetGisKey(Fit() ? d.GisKey() : cls::kIn);
    collection_.Add(std::move(e));
    db::Database& database = workspace_.Database();
    if (inside) {
      // A name that already has a row gets no second one; the point itself has been collected by
      // then.
      if (HasKoorRow(database, d.Name())) return;
      std::optional<long long> noktano;
      if (!Fit()) {
        const std::size_t slash = d.Name().find('/');
        // The number is read from the part after the first slash, so "105/12" gives 12, and from
        // the whole name when there is none.
        noktano = sheets::WholeNumber(slash == std::string::npos ? d.Name() : d.Name().substr(slash + 1));
      }
      InsertKoorRow(database, sheet_.giscode, d.Name(), d.Point1(), noktano);
    } else if (StartsWith(d.Name(), "P")) {
      InsertKoorRow(database, sheet_.giscode, d.Name(), d.Point1());
    }
  }

  void HandleCircleOrSymbol(HostObject& d) {
    const bool inside = InSheet(d.Point1());
    d.SetGisKey(inside ? cls::kIn : cls::kOut);
    const bool outer = block_.outer_layers.Contains(d.LayerIndex());
    // Point1 alone decides, and the object is taken uncut: a circle centred in the sheet may reach
    // past its edge.
    if (outer ? InNeighbourhood(d.Point1()) : inside) collection_.Add(d);
  }

  app::Workspace& workspace_;
  HostApp& app_;
  const BlockLayers& block_;
  const SheetGeometry& sheet_;
  SketchMode mode_;
  SheetCollection& collection_;
  RuleLayers layers_;
  std::int64_t scale_;
};

}  // namespace

// A failure here, including the missing layer thrown below, ends as a log line and the run goes on
// without the block number.
void AddBlockNumberText(app::Workspace& workspace, BlockLayers& block, const SheetGeometry& sheet,
                        SheetCollection& collection) {
  try {
    HostApp& app = workspace.Host();
    const std::string& layer_name = workspace.Roles().RoleBlockNoLayer;
    const int layer = IndexOf(app, layer_name);
    if (layer < 0) throw host::HostError("no block-number layer \"" + layer_name + "\" in the drawing");
    // The default is stored in the caller's block, so later readers of the height see the value
    // used for this text.
    if (block.block_number_height == 0.0) block.block_number_height = db::role_layer::kDefaultBlockNoHeight;
    HostObject text = app.MakeTextObject(sheet.sheet_polygon.Centroid(), sheet.block, 0, 1, block.block_number_height,
                                         0.0, "M", layer);
    text.SetColour(kBlockNumberColour);
    text.SetTag(tag::kBlockNumber);
    collection.Add(std::move(text));
  } catch (const std::exception& e) {
    workspace.Ui().Log(std::string(kBlockNumberLog) + e.what());
  }
}

void SelectSheetObjects(app::Workspace& workspace, const BlockLayers& block, const SheetGeometry& sheet,
                        SketchMode mode, SheetCollection& collection) {
  // Adds to what the collection already holds. The Selector keeps references to its arguments and
  // lives just for this statement.
  Selector(workspace, block, sheet, mode, collection).Run();
}

}  // namespace kroki::sketch
