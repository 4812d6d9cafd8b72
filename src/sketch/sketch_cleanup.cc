/*
 * Clears a sheet's sketch of objects that do not belong to the sheet, in three separately called
 * passes over the active drawing. One drops lines by layer, tag and class; the other two walk the
 * areas of neighbouring parcels and blocks, offset each outline, delete what the offset outline
 * contains and then write the area's number at its centroid. Layers are compared by index, where
 * −1 stands for a missing one and matches no object. The two neighbour passes catch their own
 * errors and show them, without undoing the deletions already made, while the line pass lets
 * errors propagate.
 */
#include "sketch/sketch_cleanup.h"

#include <exception>
#include <optional>
#include <vector>

#include "app/toolkit.h"
#include "db/names.h"
#include "host/host_app.h"
#include "sheets/sheet_layers.h"
#include "sketch/label_text.h"
#include "sketch/sketch_labels.h"
#include "sketch/sketch_layers.h"
#include "sketch/sketch_names.h"
#include "sketch/template_layers.h"

namespace kroki::sketch {

using host::HostApp;
using host::HostCoord;
using host::HostEnumSet;
using host::HostObject;
using host::HostPolyline;

namespace {

namespace text {
constexpr const char* kBufferFailed = " buffer hata";
constexpr const char* kParcelsFailedSeparator = "__";
constexpr const char* kParcelsFailed = " Komşu parsel içini temizlede Hata oluştu..";
constexpr const char* kBlocksFailed = "Komşu Ada içini temizlede Hata oluştu..";
constexpr const char* kNeighbourParcelSubject = " komşu parselinin";
constexpr const char* kCleanupOldNumberField = "eski parsel numarası";
}  // namespace text

// Offsets of the outlines (metres of the sketch) and the join kind of the
// offset.
constexpr int kJoinKind = 1;
// Negative shrinks. What lies on the parcel's own boundary falls outside the shrunk outline and so
// stays; when the shrinking fails, the full outline decides instead.
constexpr double kNeighbourParcelShrink = -0.2;
// Positive grows, so points on the block's boundary count as inside and go with the rest, unless
// one of the exemptions in ClearBlocks holds.
constexpr double kNeighbourBlockGrowth = 0.1;
// The old number of a neighbour parcel stands this far below its number.
constexpr double kNeighbourOldNumberOffset = 3.0;
constexpr int kNumberColour = 0;
constexpr int kOldNumberColour = 1;
constexpr int kCleanupTextAttribute = 0;
constexpr int kCleanupTextFlag = 1;
constexpr int kCleanupOldNumberFlag = 0;
constexpr const char* kCleanupMiddle = "M";

// An empty name gives −1 without asking the drawing, the same value as for a layer that is not
// there; a scan set holding only −1 finds nothing.
int IndexOfLayerNamed(HostApp& app, const std::string& name) { return name.empty() ? -1 : app.Layers().IndexOf(name); }

// The layer a text of a role is written to. A role layer that is not a
// sketch layer is not in the sketch: it is made when first written (in the
// colour of layers without one of their own), instead of failing the pass
// on every sheet. −1 when the role names no layer.
constexpr int kNewLayerColour = 7;
int LayerForWriting(HostApp& app, const std::string& name) {
  if (name.empty()) return -1;
  const int index = app.Layers().IndexOf(name);
  return index >= 0 ? index : app.Layers().AddLayer(name, kNewLayerColour);
}

// A scan set that holds the layers of a role set; a role without layers
// matches nothing (an empty set would scan every layer).
HostEnumSet ScanLayers(const HostEnumSet& roles) { return roles.Empty() ? HostEnumSet{-1} : roles; }

// The layers whose objects the clean-up inside the neighbour areas leaves
// alone.
struct KeptLayers {
  // The indices are looked up once, so the object must be built while the drawing it is used on is
  // the active one.
  explicit KeptLayers(HostApp& app)
      : legend(app.Layers().IndexOf(template_layer::kLegend)),
        sketch_o(app.Layers().IndexOf(kTemplateSketchOLayer)),
        sketch_s(app.Layers().IndexOf(kTemplateSketchSLayer)),
        frontage(app.Layers().IndexOf(kFrontageLayer)),
        block_lines(app.Layers().IndexOf(kBlockLinesLayer)) {}

  // Layers that are missing have index −1, which no object has.
  bool IsTemplate(int layer) const { return layer == legend || layer == sketch_o || layer == sketch_s; }

  int legend;
  int sketch_o;
  int sketch_s;
  // The parcel pass spares only texts on this layer, the block pass everything it scans there.
  int frontage;
  // Read by the block pass alone.
  int block_lines;
};

// The outline grown or shrunk; nothing when the toolkit fails or leaves
// nothing.
std::optional<HostPolyline> Offset(app::Workspace& workspace, const HostPolyline& outline, double distance) {
  // A failed offset must not end the pass, so the exception becomes an empty result and the
  // callers carry on with the outline as it was.
  try {
    HostPolyline offset = app::Toolkit(workspace).OffsetOutline(outline, kJoinKind, distance);
    // Fewer than three vertices enclose no area. A strip 0.3 wide, for instance, loses 0.2 on each
    // side and has nothing left.
    if (offset.VertexCount() < 3) return std::nullopt;
    offset.SetClosed(true);
    return offset;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The outline of an area, closed.
HostPolyline OutlineOf(const HostObject& area) {
  HostPolyline outline = area.Polyline();
  outline.SetClosed(true);
  return outline;
}

// One run of the parcel pass, holding the layer indices, the prepared query and the names for the
// error box across the areas. It keeps a reference to the block's string, which must outlive it.
// Members are initialised in declaration order, so app_ has to stay declared before kept_ and the
// layer indices that use it.
class NeighbourParcels {
 public:
  NeighbourParcels(app::Workspace& workspace, const std::string& block, double rotation)
      : workspace_(workspace),
        app_(workspace.Host()),
        block_(block),
        rotation_(rotation),
        kept_(app_),
        detail_layers_(workspace.Roles().DetailTextLayerSet),
        number_layer_(IndexOfLayerNamed(app_, workspace.Roles().RoleParcelNoLayer)),
        old_number_layer_(IndexOfLayerNamed(app_, workspace.Roles().RoleOldParcelNoLayer)),
        old_numbers_(workspace.Profile().Flag(setting::kKomsuEskiParsel)) {}

  void Run() {
    // One try surrounds the whole loop: the first error ends the pass, and areas already cleared
    // stay cleared.
    try {
      HostObject area;
      const int backup = app_.Layers().IndexOf(sheets::kWorkLayer);
      // The neighbour areas are the polylines of one layer. When the drawing lacks it, the set
      // holds −1 and the loop does not run.
      host::HostScan scan = app_.BeginScan(std::nullopt, HostEnumSet{backup}, HostEnumSet{host::kTypePolyline});
      while (scan.NextObject(area)) {
        // Stored before the work on the area starts, so that the catch below can name the area
        // that failed.
        area_name_ = area.Name();
        Clear(area);
      }
    } catch (const std::exception& e) {
      workspace_.Ui().Error(area_name_ + text::kParcelsFailedSeparator + last_object_name_ + text::kParcelsFailed +
                            e.what());
    }
  }

 private:
  // Deletes first and writes afterwards. The new number stands inside the outline as a text that
  // is not of class "in", so the scan would remove it again if it were written before.
  void Clear(const HostObject& area) {
    std::optional<HostPolyline> outline = Offset(workspace_, OutlineOf(area), kNeighbourParcelShrink);
    if (!outline) {
      workspace_.Ui().Log(area.Name() + text::kBufferFailed);
      // The full outline takes the place of the failed one, so outline holds a value from here on.
      outline = OutlineOf(area);
    }
    const std::string parcel = ParcelNumberOf(area.Name());
    const bool detail = detail_layers_.Contains(area.LayerIndex());
    {
      HostObject object;
      // The extent and the five types only narrow down the candidates. The empty layer set admits
      // every layer, and Inside then tests against the outline itself.
      host::HostScan scan = app_.BeginScan(
          area.Extent(), HostEnumSet{},
          HostEnumSet{host::kTypePoint, host::kTypeLine, host::kTypeCircle, host::kTypeText, host::kTypeSymbol});
      while (scan.NextObject(object)) {
        last_object_name_ = object.Name();
        // Template objects are known by their tag or by their layer; either is enough to spare
        // them.
        if (object.Tag() == tag::kTemplate || kept_.IsTemplate(object.LayerIndex())) continue;
        if (Inside(object, *outline, detail)) app_.DeleteObject(scan.CurrentIndex());
      }
    }
    const HostCoord centre = outline->Centroid();
    // The layer is made only when a number is due, and its index is kept for the areas that
    // follow.
    if (number_layer_ < 0) number_layer_ = LayerForWriting(app_, workspace_.Roles().RoleParcelNoLayer);
    HostObject number =
        app_.MakeTextObject(centre, parcel, kCleanupTextAttribute, kCleanupTextFlag,
                            workspace_.Roles().RoleParcelNoHeight, rotation_, kCleanupMiddle, number_layer_);
    number.SetGisKey(cls::kNeighbour);
    number.SetColour(kNumberColour);
    app_.AddObject(number);
    if (old_numbers_) WriteOldNumber(parcel, centre);
  }

  // Whether an object inside the neighbour parcel is to go.
  bool Inside(const HostObject& object, const HostPolyline& outline, bool detail) const {
    // Class "in" spares points, lines and texts, but not circles and symbols, which go by position
    // alone.
    const bool of_sheet = object.GisKey() == cls::kIn;
    switch (object.TypeCode()) {
      case host::kTypePoint:
        return outline.ContainsPoint(object.Point1()) && !of_sheet && object.Tag() != tag::kPointName;
      case host::kTypeLine:
        // Both ends must lie inside, so a line with one end beyond the outline stays. The block
        // pass is stricter and takes a line with one end inside.
        return outline.ContainsPoint(object.Point1()) && outline.ContainsPoint(object.Point2()) && !of_sheet &&
               object.Tag() != tag::kHatchTick && !detail && object.Tag() != block_;
      case host::kTypeCircle:
      case host::kTypeSymbol:
        return outline.ContainsPoint(object.Point1());
      case host::kTypeText:
        // A text is judged by its anchor, not by the space its letters cover.
        return outline.ContainsPoint(app_.TextAnchor(object)) && !of_sheet && object.LayerIndex() != kept_.frontage;
      default:
        return false;
    }
  }

  // Writes the old number only when ParselGeo has one and CheckedLabel leaves something of it. At
  // rotation 0, a parcel number at X 100 gets its old number at X 97.
  void WriteOldNumber(const std::string& parcel, const HostCoord& number_point) {
    if (!old_number_query_) {
      namespace col = db::parselgeo;
      // Prepared for the first parcel and only bound anew for the later ones; with the setting off
      // it is not prepared at all.
      old_number_query_ =
          workspace_.Database().Prepare(std::string("SELECT ") + col::kEParselNo + " FROM " + db::table::kParselGeo +
                                        " WHERE " + col::kAda + " = ?1 AND " + col::kParsel + " = ?2");
    }
    old_number_query_->BindAll(block_, parcel);
    // A parcel without a row and one with an empty field both end as an empty string here.
    const std::string raw = old_number_query_->Step() ? old_number_query_->Text(0) : std::string();
    // Most parcels have no old number: nothing to write, nothing to report.
    if (raw.empty()) return;
    const std::string value = CheckedLabel(workspace_.Ui(), raw, block_ + "/" + parcel + text::kNeighbourParcelSubject,
                                           text::kCleanupOldNumberField);
    if (value.empty()) return;
    if (old_number_layer_ < 0) old_number_layer_ = LayerForWriting(app_, workspace_.Roles().RoleOldParcelNoLayer);
    HostObject old_number = app_.MakeTextObject(
        BelowAnchor(number_point, kNeighbourOldNumberOffset, rotation_), value, kCleanupTextAttribute,
        kCleanupOldNumberFlag, workspace_.Roles().RoleOldParcelNoHeight, rotation_, kCleanupMiddle, old_number_layer_);
    old_number.SetGisKey(cls::kNeighbour);
    old_number.SetColour(kOldNumberColour);
    app_.AddObject(old_number);
  }

  app::Workspace& workspace_;
  HostApp& app_;
  const std::string& block_;
  double rotation_;
  KeptLayers kept_;
  HostEnumSet detail_layers_;
  int number_layer_;
  int old_number_layer_;
  bool old_numbers_;
  std::optional<db::Statement> old_number_query_;
  std::string area_name_;
  // Kept from one area to the next, and empty until the first candidate object is met.
  std::string last_object_name_;
};

// The block counterpart of NeighbourParcels. Texts are not scanned here, so parcel numbers already
// written survive this pass. The parcel pass does scan texts and would delete a block number
// anchored inside a neighbour parcel, so it has to run before this one when both are used.
void ClearBlocks(app::Workspace& workspace, double rotation) {
  HostApp& app = workspace.Host();
  const db::RoleVariables& roles = workspace.Roles();
  const KeptLayers kept(app);
  const int block_layer = IndexOfLayerNamed(app, roles.RoleBlockLayer);
  int number_layer = IndexOfLayerNamed(app, roles.RoleBlockNoLayer);
  HostObject area;
  host::HostScan scan = app.BeginScan(std::nullopt, HostEnumSet{block_layer}, HostEnumSet{host::kTypePolyline});
  while (scan.NextObject(area)) {
    // Areas of other classes on the block layer are passed over: nothing in them is cleared and
    // they get no number.
    if (area.GisKey() != cls::kNeighbourBlock) continue;
    std::optional<HostPolyline> outline = Offset(workspace, OutlineOf(area), kNeighbourBlockGrowth);
    if (!outline) {
      workspace.Ui().Log(area.Name() + text::kBufferFailed);
      outline = OutlineOf(area);
    }
    // A block on a detail-text layer keeps its contents but still gets its number below.
    if (!roles.DetailTextLayerSet.Contains(area.LayerIndex())) {
      HostObject object;
      host::HostScan inner =
          app.BeginScan(area.Extent(), HostEnumSet{},
                        HostEnumSet{host::kTypePoint, host::kTypeLine, host::kTypeCircle, host::kTypeSymbol});
      while (inner.NextObject(object)) {
        const std::string& tag = object.Tag();
        if (tag == tag::kTemplate || tag == tag::kHatchTick || tag == tag::kPointName) continue;
        // This holds for each scanned type, so circles and symbols of the sheet stay here, unlike
        // in the parcel pass.
        if (object.GisKey() == cls::kIn) continue;
        const int layer = object.LayerIndex();
        if (kept.IsTemplate(layer) || layer == kept.frontage || layer == kept.block_lines) continue;
        // Only a line has a second point.
        const bool inside = outline->ContainsPoint(object.Point1()) ||
                            (object.TypeCode() == host::kTypeLine && outline->ContainsPoint(object.Point2()));
        if (inside) app.DeleteObject(inner.CurrentIndex());
      }
    }
    if (number_layer < 0) number_layer = LayerForWriting(app, roles.RoleBlockNoLayer);
    // The number is the area's whole name; nothing is split off at a "/" as it is for parcels.
    HostObject number = app.MakeTextObject(outline->Centroid(), area.Name(), kCleanupTextAttribute, kCleanupTextFlag,
                                           roles.RoleBlockNoHeight, rotation, kCleanupMiddle, number_layer);
    number.SetGisKey(cls::kNeighbourBlock);
    number.SetColour(kNumberColour);
    app.AddObject(number);
  }
}

}  // namespace

// Decides by layer, tag and class alone, with no test of where a line lies.
void DeleteStrayLines(app::Workspace& workspace, const std::string& block) {
  HostApp& app = workspace.Host();
  const db::RoleVariables& roles = workspace.Roles();
  const int block_lines = app.Layers().IndexOf(kBlockLinesLayer);
  HostObject line;
  // ScanLayers keeps a sketch role without layers from widening this deletion to the whole
  // drawing.
  host::HostScan scan = app.BeginScan(std::nullopt, ScanLayers(roles.SketchLayerSet), HostEnumSet{host::kTypeLine});
  while (scan.NextObject(line)) {
    const int layer = line.LayerIndex();
    const bool outer = roles.OutsideLayerSet.Contains(layer);
    const bool detail = roles.DetailTextLayerSet.Contains(layer);
    if (detail) continue;
    const std::string& tag = line.Tag();
    const std::string& key = line.GisKey();
    const bool tick = tag == tag::kHatchTick;
    const bool own_block = tag == block;
    // Any one of the three cases is enough. A line of class "in" tagged with the block is spared
    // by the first case, yet goes by the third when it lies on the boundary-line layer. On an
    // outer layer class "in" gives no protection: only the tick or the block's tag saves the line
    // from the second case.
    const bool stray = (!outer && !tick && !own_block && key != cls::kIn && key != cls::kOut) ||
                       (outer && !tick && !own_block) || (key == cls::kIn && layer == block_lines && !tick);
    if (stray) app.DeleteObject(scan.CurrentIndex());
  }
}

void ClearNeighbourParcels(app::Workspace& workspace, const std::string& block, double rotation) {
  // The object lives only for this call, so the reference it keeps to block stays valid.
  NeighbourParcels(workspace, block, rotation).Run();
}

void ClearNeighbourBlocks(app::Workspace& workspace, double rotation) {
  // The box carries just the message, since ClearBlocks keeps no record of the area it was working
  // on.
  try {
    ClearBlocks(workspace, rotation);
  } catch (const std::exception& e) {
    workspace.Ui().Error(std::string(text::kBlocksFailed) + e.what());
  }
}

}  // namespace kroki::sketch
