/*
 * Writes and rewrites the texts of a sheet's sketch from the database and from the names of its
 * areas. The parcel pass reads the number texts of class "in", looks each up in ParselGeo and
 * replaces it with a stack of labels; the name passes set a text beside the centroid of building
 * and neighbour areas; the last pass swaps neighbour names for report names. Database values go
 * through CheckedLabel before they are drawn. The passes build on each other's results: list the
 * parcels before labelling them, and replace neighbour names after adding them.
 */
#include "sketch/sketch_labels.h"

#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "db/names.h"
#include "db/neighbour_names.h"
#include "db/roles.h"
#include "host/host_app.h"
#include "host/split.h"
#include "sketch/label_text.h"
#include "sketch/sketch_layers.h"
#include "sketch/sketch_names.h"

namespace kroki::sketch {

using host::HostApp;
using host::HostCoord;
using host::HostEnumSet;
using host::HostObject;

namespace {

namespace text {
constexpr const char* kBuildingNamesFailed = "Bina Adları Eklenirken hata oluştu..";
constexpr const char* kNeighbourNamesFailed = "Komşu Adları Eklenirken hata oluştu..";
constexpr const char* kReportNamesFailed = "Komşu Adları değiştirilirken hata oluştu..";
constexpr const char* kParcelSubject = " parselinin";
constexpr const char* kOwnerField = "maliki";
constexpr const char* kLandUseField = "niteliği";
constexpr const char* kOldNumberField = "eski parsel numarası";
constexpr const char* kReportNameField = "rapor adı";
constexpr const char* kNeighbourSubject = " komşu adının";
constexpr const char* kBuildingWithoutLetter = " yapısının adında yapı harfi yok, yapı adı yazılmadı";
}  // namespace text

// Offsets of the parcel labels below the number, in sketch units.
constexpr double kFirstLabelOffset = 3.5;
// The land use moves here from 3.5 when an old number took that place. The stack is then old
// number 3.5, land use 6.0, owner 8.5 and second owner 11.0; without an old number it is land use
// 3.5, owner 6.0 and second owner 8.5.
constexpr double kAfterOldNumberOffset = 6.0;
// This offset and the next count from the land-use line, not from the parcel number.
constexpr double kOwnerOffset = 2.5;
constexpr double kSecondOwnerOffset = 5.0;
// The second owner line holds at most this many characters.
constexpr std::size_t kSecondOwnerCharacters = 50;
// Building and neighbour names stand this far from their area's centroid.
constexpr double kNameOffset = 2.0;
constexpr char kOwnerSeparator = ':';

// The third and fourth arguments of MakeTextObject: 0 and 1 for every
// label, 0 and 0 for old parcel numbers.
constexpr int kTextAttribute = 0;
constexpr int kTextFlag = 1;
constexpr int kOldNumberFlag = 0;
constexpr const char* kMiddle = "M";

// Only looks and does not create. An empty name and a missing layer both give −1, which finds
// nothing when used as a scan set.
int LayerIndex(HostApp& app, const std::string& name) { return name.empty() ? -1 : app.Layers().IndexOf(name); }

// The layer of a role in the sketch, created as role resolution creates
// its fallback layers when the project drawing lacked it (the sketch only
// has the layers its objects came from); −1 when no layer has the role.
int LabelLayer(HostApp& app, const std::string& name) {
  return name.empty() ? -1 : app.Layers().AddLayer(name, db::role_layer::kFallbackColour);
}

// The values of one parcel in ParselGeo.
struct ParcelRecord {
  std::string owner;
  std::string land_use;
  // When empty, the land use and the owner move up into its place.
  std::string old_number;
};

// Prepares the ParselGeo lookup once and binds it anew for each parcel of the pass.
class ParcelRecords {
 public:
  explicit ParcelRecords(db::Database& database)
      : query_(database.Prepare(std::string("SELECT ") + db::parselgeo::kMalik + ", " + db::parselgeo::kNitelik + ", " +
                                db::parselgeo::kEParselNo + " FROM " + db::table::kParselGeo + " WHERE " +
                                db::parselgeo::kAda + " = ?1 AND " + db::parselgeo::kParsel + " = ?2")) {}

  // Nothing when there is no row, which LabelParcelInformation takes as the sign to leave the text
  // alone. Of several rows only the first is read.
  std::optional<ParcelRecord> Find(const std::string& block, const std::string& parcel) {
    query_.BindAll(block, parcel);
    if (!query_.Step()) return std::nullopt;
    // The positions 0 to 2 follow the column order of the SELECT above and the field order of
    // ParcelRecord; all three have to change together.
    return ParcelRecord{query_.Text(0), query_.Text(1), query_.Text(2)};
  }

 private:
  db::Statement query_;
};

// A role layer of the labels, looked up (and created, see LabelLayer) when
// the first label goes there.
class LazyLayer {
 public:
  explicit LazyLayer(const std::string& name) : name_(name) {}
  int Index(HostApp& app) {
    // The result is kept even when it is −1, so a role without a layer is resolved only once. A
    // layer that no label goes to is not created.
    if (!index_) index_ = LabelLayer(app, name_);
    return *index_;
  }

 private:
  std::string name_;
  std::optional<int> index_;
};

// Writes the labels of one parcel-number text.
class ParcelLabeller {
 public:
  // Keeps references to the block and the roles, so both must outlive the labeller. The number
  // layer is looked up at once because the caller scans it; the other three wait for their first
  // label.
  ParcelLabeller(app::Workspace& workspace, const std::string& block, double rotation)
      : app_(workspace.Host()),
        ui_(workspace.Ui()),
        roles_(workspace.Roles()),
        block_(block),
        rotation_(rotation),
        split_owner_(workspace.Profile().Flag(setting::kMalikBol)),
        number_layer_(LayerIndex(app_, roles_.RoleParcelNoLayer)),
        old_number_layer_(roles_.RoleOldParcelNoLayer),
        quality_layer_(roles_.RoleQualityLayer),
        owner_layer_(roles_.RoleOwnerLayer) {}

  int NumberLayer() const { return number_layer_; }

  // Writes the stack from the number downwards. m is the offset of the land use, and the owner is
  // placed relative to it, so an empty land use leaves its line blank instead of pulling the owner
  // up.
  void Label(const HostObject& number, const std::string& parcel, const ParcelRecord& record) {
    const HostCoord anchor = app_.TextAnchor(number);
    const std::string& style = number.Justification();
    const std::string subject = block_ + "/" + parcel + text::kParcelSubject;
    Write(anchor, parcel, number_layer_, roles_.RoleParcelNoHeight, style);
    double m = kFirstLabelOffset;
    // Tested before CheckedLabel, so a parcel without an old number is not logged, unlike one with
    // an empty owner or land use.
    if (!record.old_number.empty()) {
      const std::string old_number = CheckedLabel(ui_, record.old_number, subject, text::kOldNumberField);
      if (!old_number.empty()) {
        Write(Below(anchor, m), old_number, old_number_layer_, roles_.RoleOldParcelNoHeight, style, kOldNumberFlag);
        // Reached only when something of the old number is left after checking; otherwise the land
        // use keeps the first place at 3.5.
        m = kAfterOldNumberOffset;
      }
    }
    WriteChecked(Below(anchor, m), record.land_use, subject, text::kLandUseField, quality_layer_,
                 roles_.RoleQualityHeight, style);
    WriteOwner(anchor, m, record.owner, subject, style);
  }

 private:
  HostCoord Below(const HostCoord& anchor, double m) const { return BelowAnchor(anchor, m, rotation_); }

  // Resolves the layer at the moment a label is due, then hands over to the overload that takes an
  // index.
  void Write(const HostCoord& at, const std::string& value, LazyLayer& lazy, double height, const std::string& style,
             int flag = kTextFlag) {
    Write(at, value, lazy.Index(app_), height, style, flag);
  }
  void Write(const HostCoord& at, const std::string& value, int layer, double height, const std::string& style,
             int flag = kTextFlag) {
    // A role without a layer gets no label, and the other labels keep their places.
    if (layer < 0) return;
    app_.AddObject(app_.MakeTextObject(at, value, kTextAttribute, flag, height, rotation_, style, layer));
  }

  // An empty raw value is still handed to CheckedLabel, so that the missing field is logged; only
  // the drawing is skipped.
  void WriteChecked(const HostCoord& at, const std::string& raw, const std::string& subject, const char* field,
                    LazyLayer& layer, double height, const std::string& style) {
    const std::string value = CheckedLabel(ui_, raw, subject, field);
    if (!value.empty()) Write(at, value, layer, height, style);
  }

  // Two lines for "A:B" with MalikBol: what comes before the first ":"
  // and at most 50 characters of what follows it. An owner without ":" is
  // one owner and takes one line, even when it holds blanks (which the
  // split helper would also take for separators).
  void WriteOwner(const HostCoord& anchor, double m, const std::string& owner, const std::string& subject,
                  const std::string& style) {
    const std::size_t colon = owner.find(kOwnerSeparator);
    std::vector<std::string> pieces;
    // The split serves only to count the items; the texts themselves are cut from owner below.
    // With the setting off or without a ":" pieces stays empty, and the owner takes one line.
    if (split_owner_ && colon != std::string::npos) host::Split(kOwnerSeparator, owner, pieces);
    if (pieces.size() < 2) {
      WriteChecked(Below(anchor, m + kOwnerOffset), owner, subject, text::kOwnerField, owner_layer_,
                   roles_.RoleOwnerHeight, style);
      return;
    }
    // Two items prove that there is a ":", so colon is a valid position here. Only the first one
    // separates: "A:B:C" gives "A" on this line and "B:C" on the next.
    WriteChecked(Below(anchor, m + kOwnerOffset), owner.substr(0, colon), subject, text::kOwnerField, owner_layer_,
                 roles_.RoleOwnerHeight, style);
    const std::string second =
        CheckedLabel(ui_, owner.substr(colon + 1), subject, text::kOwnerField, kSecondOwnerCharacters);
    if (!second.empty()) {
      Write(Below(anchor, m + kSecondOwnerOffset), second, owner_layer_, roles_.RoleOwnerHeight, style);
    }
  }

  // Members are initialised in this order, and number_layer_ and the lazy layers are built from
  // app_ and roles_, so those two must stay ahead of them.
  HostApp& app_;
  app::UiPort& ui_;
  const db::RoleVariables& roles_;
  const std::string& block_;
  double rotation_;
  bool split_owner_;
  int number_layer_;
  LazyLayer old_number_layer_;
  LazyLayer quality_layer_;
  LazyLayer owner_layer_;
};

// The centroid of an area's outline moved to where its name stands.
HostCoord NamePosition(const HostObject& area, double rotation) {
  const HostCoord centre = area.Polyline().Centroid();
  // X runs north and Y east. A centroid at (100, 200) gives (102, 200) in an unturned sketch and
  // (100, 202) in a turned one, whatever the angle. Only a rotation of exactly 0 counts as
  // unturned.
  if (rotation == 0.0) return HostCoord(centre.X() + kNameOffset, centre.Y());
  return HostCoord(centre.X(), centre.Y() + kNameOffset);
}

std::string LayerName(HostApp& app, int index) { return app.Layers().LayerAt(index).Name(); }

// For a building named "105/23/A" the label is "A". The scan takes polylines only, so the texts
// added on the way do not come back into the loop.
void WriteBuildingNames(app::Workspace& workspace, double rotation) {
  HostApp& app = workspace.Host();
  const db::RoleVariables& roles = workspace.Roles();
  // Both name layers are requested before the scan, so they are made even when the sketch holds no
  // building.
  const int registered_names = app.Layers().AddLayer(kRegisteredNameLayer, kEditLayerColour);
  const int unregistered_names = app.Layers().AddLayer(kUnregisteredNameLayer, kEditLayerColour);
  const int registered = LayerIndex(app, roles.RoleRegBuildingLayer);
  const int unregistered = LayerIndex(app, roles.RoleUnregBuildingLayer);
  HostObject building;
  host::HostScan scan =
      app.BeginScan(std::nullopt, HostEnumSet{registered, unregistered}, HostEnumSet{host::kTypePolyline});
  std::vector<std::string> pieces;
  while (scan.NextObject(building)) {
    host::Split('/', building.Name(), pieces);
    // The third item is read below, so a shorter name has to leave the loop here: "105/23" has
    // only two.
    if (pieces.size() < 3) {
      workspace.Ui().Log(building.Name() + text::kBuildingWithoutLetter);
      continue;
    }
    // When both roles name the same layer, every building counts as registered.
    const int layer = building.LayerIndex() == registered ? registered_names : unregistered_names;
    // The height comes from the layer of the building, not from the name layer that the text is
    // written to.
    const double height = LabelHeightOfLayer(workspace, LayerName(app, building.LayerIndex()));
    app.AddObject(app.MakeTextObject(NamePosition(building, rotation), pieces[2], kTextAttribute, kTextFlag, height,
                                     rotation, kMiddle, layer));
  }
}

// Unlike a building, an area here is labelled with its whole name, with no splitting and no check
// of its form.
void WriteNeighbourNames(app::Workspace& workspace, double rotation) {
  HostApp& app = workspace.Host();
  const HostEnumSet& neighbour_layers = workspace.Roles().NeighbourLayerSet;
  if (neighbour_layers.Empty()) return;  // an empty set would scan every layer
  const int names = app.Layers().AddLayer(kNeighbourNameLayer, kEditLayerColour);
  HostObject area;
  host::HostScan scan = app.BeginScan(std::nullopt, neighbour_layers, HostEnumSet{host::kTypePolyline});
  while (scan.NextObject(area)) {
    const double height = LabelHeightOfLayer(workspace, LayerName(app, area.LayerIndex()));
    app.AddObject(app.MakeTextObject(NamePosition(area, rotation), area.Name(), kTextAttribute, kTextFlag, height,
                                     rotation, kMiddle, names));
  }
}

// Has no setting of its own and covers the texts of every layer, so those of AddNeighbourNames are
// included when that pass ran before.
void WriteReportNames(app::Workspace& workspace) {
  HostApp& app = workspace.Host();
  // A name listed more than once takes the first report name in row order.
  db::Statement report_name = db::PrepareReportNameLookup(workspace.Database());
  HostObject text;
  host::HostScan scan = app.BeginScan(std::nullopt, HostEnumSet{}, HostEnumSet{host::kTypeText});
  while (scan.NextObject(text)) {
    report_name.BindAll(text.TextValue());
    if (!report_name.Step()) continue;
    const std::string name = text.TextValue();
    const std::string replacement = CheckedLabel(workspace.Ui(), report_name.Text(0),
                                                 "\"" + name + "\"" + text::kNeighbourSubject, text::kReportNameField);
    // A report name of which nothing is left after checking must not wipe out the neighbour's
    // name.
    if (replacement.empty()) continue;
    text.SetText(replacement);
    // The text goes back under the index of the scan's current object, so it takes the place of
    // the old one instead of standing beside it.
    app.ReplaceObject(scan.CurrentIndex(), text);
  }
}

// Runs a pass that ends on its own error with an error box.
template <typename Pass>
void Guarded(app::Workspace& workspace, const char* error_box, Pass&& pass) {
  // Changes made before the error stay in the drawing. The caller goes on as after a success,
  // since the box is the only sign of the failure.
  try {
    pass();
  } catch (const std::exception& e) {
    workspace.Ui().Error(std::string(error_box) + e.what());
  }
}

}  // namespace

// Items after the second are ignored, so the building name "105/23/A" also gives 23.
std::string ParcelNumberOf(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return text;
  std::vector<std::string> pieces;
  host::Split('/', text, pieces);
  // A quoted text ("\"105/23\"") splits into one item: take what follows
  // the "/" rather than fail.
  return pieces.size() >= 2 ? pieces[1] : text.substr(slash + 1);
}

// The step turns with the sketch. With rotation π/2 and distance 3 the cosine is 0 and the sine
// −1, so the point moves to Y + 3 while X stays. Z is taken over from the anchor.
HostCoord BelowAnchor(const HostCoord& anchor, double distance, double rotation) {
  return HostCoord(anchor.X() - distance * std::cos(-rotation), anchor.Y() - distance * std::sin(-rotation),
                   anchor.Z());
}

void CollectSheetParcels(app::Workspace& workspace, const std::string& block, SheetParcelList& list) {
  // Cleared first, so that the list ends up empty rather than stale when the drawing has no
  // parcel-number layer.
  list.clear();
  HostApp& app = workspace.Host();
  const int layer = LayerIndex(app, workspace.Roles().RoleParcelNoLayer);
  host::HostScan scan = app.BeginScan(std::nullopt, HostEnumSet{layer}, HostEnumSet{host::kTypeText});
  while (scan.Next()) {
    const HostObject& number = scan.Current();
    // Numbers that ClearNeighbourParcels wrote share this layer but have another class, and are
    // passed over.
    if (number.GisKey() != cls::kIn) continue;
    // Duplicates are kept: two texts for parcel 23 of block 105 give the entry "105/23" twice.
    list.push_back("\"" + block + "/" + ParcelNumberOf(number.TextValue()) + "\"");
  }
}

void LabelParcelInformation(app::Workspace& workspace, const std::string& block, double rotation) {
  // With the setting off the number texts stay as they are, and no query is prepared.
  if (!workspace.Profile().Flag(setting::kMalikNitelik)) return;
  HostApp& app = workspace.Host();
  ParcelRecords records(workspace.Database());
  ParcelLabeller labeller(workspace, block, rotation);
  HostObject number;
  host::HostScan scan = app.BeginScan(std::nullopt, HostEnumSet{labeller.NumberLayer()}, HostEnumSet{host::kTypeText});
  while (scan.NextObject(number)) {
    if (number.GisKey() != cls::kIn) continue;
    const std::string parcel = ParcelNumberOf(number.TextValue());
    const std::optional<ParcelRecord> record = records.Find(block, parcel);
    if (!record) continue;
    labeller.Label(number, parcel, *record);
    // The original goes last, after its anchor and justification have served for the new labels.
    // Write sets no class on the replacement, while CollectSheetParcels looks for class "in", so
    // the parcel list has to be collected before this pass.
    app.DeleteObject(scan.CurrentIndex());
  }
}

void AddBuildingNames(app::Workspace& workspace, double rotation) {
  // With the setting off, not even the two name layers are made.
  if (!workspace.Profile().Flag(setting::kBinaAdEkle)) return;
  Guarded(workspace, text::kBuildingNamesFailed, [&] { WriteBuildingNames(workspace, rotation); });
}

void AddNeighbourNames(app::Workspace& workspace, double rotation) {
  if (!workspace.Profile().Flag(setting::kKomsuAd)) return;
  Guarded(workspace, text::kNeighbourNamesFailed, [&] { WriteNeighbourNames(workspace, rotation); });
}

void ReplaceNeighbourNames(app::Workspace& workspace) {
  Guarded(workspace, text::kReportNamesFailed, [&] { WriteReportNames(workspace); });
}

// Prepares its statement on each call, and the name passes call it once for each area they label.
double LabelHeightOfLayer(app::Workspace& workspace, const std::string& layer_name) {
  namespace li = db::layerinfo;
  // The comparison with the profile is 1 for its own row and 0 for the rows of others, so the
  // descending order puts its own first. The id settles ties, and one row is kept.
  db::Statement height = workspace.Database().Prepare(
      std::string("SELECT ") + li::kYaziBoyu + " FROM " + db::table::kLayerInfo + " WHERE " + li::kLayerName +
      " = ?1 ORDER BY (" + li::kFirmaId + " = ?2) DESC, " + li::kId + " LIMIT 1");
  height.BindAll(layer_name, workspace.ProfileId());
  // Only that one row counts. When the profile's own row holds NULL or 0, the height goes to the
  // fallbacks below, even if another profile has a usable one.
  if (height.Step() && !height.IsNull(0) && height.Double(0) > 0.0) return height.Double(0);
  const double detail = workspace.Roles().RoleDetailTextHeight;
  return detail > 0.0 ? detail : db::role_layer::kFallbackHeight;
}

}  // namespace kroki::sketch
