/*
 * Draws the features of GIS sources into the host drawing and names the blocks, parcels, buildings
 * and points among them. Importer::Run hands each feature read to Draw, which settles the role of
 * its layer, adds the object and keeps records of areas, texts and unnamed points. The naming
 * passes then work through these records in a fixed order, because parcels look up named blocks,
 * missing blocks are dissolved from named parcels, and buildings take their parcel's name. Counts,
 * guesses and reasons for missing names gather in one ImportReport. Host X is north and Y is east
 * throughout.
 */
#include "gis/gdal/importer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <set>
#include <sstream>
#include <utility>

#include "db/roles.h"
#include "gis/gdal/ogr_support.h"
#include "gis/gdal/source_reader.h"
#include "gis/gis_error.h"
#include "gis/national_grid.h"
#include "gis/role_guess.h"
#include "host/errors.h"
#include "host/numbers.h"
#include "sample/names.h"

namespace kroki::gis::gdal {
namespace {

namespace li = db::layerinfo;
using host::HostCoord;
using host::HostEnumSet;
using host::HostObject;
using host::HostPolyline;
using host::HostWorldType;

// What a layer carries, as far as naming and the texts of parcels go.
enum class Role { kNone, kBlock, kParcel, kBuilding, kBlockNo, kParcelNo, kOwner, kLandUse, kOldParcelNo };

// These words are the keys of report_.per_role. DissolveBlocks and Run look up "block" and
// "parcel" literally, so a word changed here must change there too.
const char* RoleWord(Role role) {
  switch (role) {
    case Role::kBlock:
      return "block";
    case Role::kParcel:
      return "parcel";
    case Role::kBuilding:
      return "building";
    case Role::kBlockNo:
      return "block_no";
    case Role::kParcelNo:
      return "parcel_no";
    case Role::kOwner:
      return "owner";
    case Role::kLandUse:
      return "land_use";
    case Role::kOldParcelNo:
      return "old_parcel_no";
    case Role::kNone:
      break;
  }
  return "other";
}

// The first match wins and areas are tested before texts. A layer flagged both kAdaAlan and kAdaNo
// is therefore a block layer, and TextsInside does not search it for block numbers.
Role RoleOf(const RoleSettings& settings) {
  if (settings.Has(li::kAdaAlan)) return Role::kBlock;
  if (settings.Has(li::kParselAlan)) return Role::kParcel;
  if (settings.Has(li::kYapiTescilliAlan) || settings.Has(li::kYapiTescilsizAlan) || settings.Has(li::kYapiYikikAlan)) {
    return Role::kBuilding;
  }
  if (settings.Has(li::kAdaNo)) return Role::kBlockNo;
  if (settings.Has(li::kParselNo)) return Role::kParcelNo;
  if (settings.Has(li::kMalik)) return Role::kOwner;
  if (settings.Has(li::kNitelik)) return Role::kLandUse;
  if (settings.Has(li::kEParselNo)) return Role::kOldParcelNo;
  return Role::kNone;
}

// ACI colours of the layers by role, as the sample project draws them.
int RoleColour(Role role) {
  switch (role) {
    case Role::kBlock:
      return 1;
    case Role::kParcel:
      return 3;
    case Role::kBuilding:
      return 5;
    case Role::kBlockNo:
      return 6;
    case Role::kParcelNo:
      return 2;
    case Role::kOwner:
      return 140;
    case Role::kLandUse:
      return 40;
    case Role::kOldParcelNo:
      return 9;
    case Role::kNone:
      break;
  }
  return 7;
}

// Layers the import creates when the sources have none of their role.
constexpr const char* kBlockLayer = "ADA";
constexpr const char* kBlockNoLayer = "ADANO";
constexpr const char* kParcelNoLayer = "PARSELNO";
constexpr const char* kOwnerLayer = "MALIK";
constexpr const char* kLandUseLayer = "NITELIK";
constexpr const char* kOldParcelNoLayer = "ESKI_PARSELNO";
constexpr const char* kMapIndexLayer = "PINDEX_1000";
constexpr int kMapIndexColour = 170;
constexpr double kSheetSize = 500.0;  // a 1/1000 map sheet, metres
// How far north of a dissolved block's inside point its number goes,
// metres: above a parcel's old number (2.5 m) by half a block-number height.
constexpr double kBlockNoOffset = 5.0;

// Text heights when neither the source nor the role gives one, metres.
double DefaultHeight(Role role) {
  switch (role) {
    case Role::kBlockNo:
      return 3.0;
    case Role::kParcelNo:
      return 2.0;
    case Role::kOldParcelNo:
      return 1.5;
    default:
      return 1.0;
  }
}

// For a blank text both positions are npos, so that case must be told apart before substr is
// called.
std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Tests characters without converting: "007" passes and keeps its zeros, while "", "-5" and "12A"
// fail.
bool IsNumber(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), host::IsAsciiDigit);
}

// "A", "B", ..., "Z", "AA", "AB", ...
std::string Letter(int k) {
  // Counts in base 26 without a zero digit, which is why k is lowered before each division. For k
  // = 27: raised to 28, lowered to 27, 27 % 26 = 1 gives "B", 27 / 26 = 1; lowered to 0 gives "A",
  // so the result is "AB".
  std::string letters;
  ++k;
  while (k > 0) {
    --k;
    letters.insert(letters.begin(), static_cast<char>('A' + k % 26));
    k /= 26;
  }
  return letters;
}

// An area drawn from a source feature, until it has its name.
struct AreaRecord {
  // The handle by which later passes read the object again and replace it.
  int index = 0;  // drawing index
  std::string id;
  Role role = Role::kNone;
  HostCoord inside;
  std::string block;                  // number from the attributes, if a number
  std::string parcel;                 // number from the attributes, if a number
  // Kept until the naming passes are through; NotNamed puts them before its reason when the area
  // ends up without a name.
  std::vector<std::string> problems;  // attribute values that are not numbers
  std::map<std::string, std::string> attributes;
  // Empty until Rename sets it; later passes take an empty name to mean that the area could not be
  // named.
  std::string name;
  bool from_attributes = false;
};

// A point drawn without a name, and a text that may name one.
struct PointRecord {
  int index = 0;
  std::string id;
  std::string layer;
  HostCoord at;
};
struct TextRecord {
  std::string layer;
  HostCoord at;
  std::string text;
};

// Bins of the texts by a square grid, so that the texts near a point are
// found without looking at all of them.
class TextGrid {
 public:
  // Keeps a reference to texts and stores positions in it, so the vector must outlive the grid and
  // stay unchanged. The cell size must be above zero, since Cell divides by it.
  TextGrid(const std::vector<TextRecord>& texts, double cell) : texts_(texts), cell_(cell) {
    for (std::size_t i = 0; i < texts.size(); ++i) cells_[Cell(texts[i].at)].push_back(i);
  }
  // The texts whose anchors lie within distance (the cell size) of p.
  std::vector<const TextRecord*> Near(const HostCoord& p) const {
    std::vector<const TextRecord*> found;
    const auto [row, column] = Cell(p);
    // A text within one cell size of p can lie no further than the neighbouring cell, so nine
    // cells are enough. With cells of 2 m, p at X 3.9 is in row 1 and a text at X 5.8 in row 2.
    for (std::int64_t r = row - 1; r <= row + 1; ++r) {
      for (std::int64_t c = column - 1; c <= column + 1; ++c) {
        const auto cell = cells_.find({r, c});
        if (cell == cells_.end()) continue;
        for (const std::size_t i : cell->second) {
          const TextRecord& text = texts_[i];
          // The nine cells reach further than the distance, so each candidate is measured. One
          // exactly at the distance counts.
          if (std::hypot(text.at.X() - p.X(), text.at.Y() - p.Y()) <= cell_) found.push_back(&text);
        }
      }
    }
    return found;
  }

 private:
  std::pair<std::int64_t, std::int64_t> Cell(const HostCoord& p) const {
    // Rounds down rather than towards zero: with cells of 2 m, X -0.5 falls in row -1, where a
    // plain cast would merge it into row 0.
    return {static_cast<std::int64_t>(std::floor(p.X() / cell_)), static_cast<std::int64_t>(std::floor(p.Y() / cell_))};
  }
  const std::vector<TextRecord>& texts_;
  double cell_;
  std::map<std::pair<std::int64_t, std::int64_t>, std::vector<std::size_t>> cells_;
};

// Holds the state of one import. app_ and options_ are references, so both must outlive the
// object.
class Importer {
 public:
  Importer(host::HostApp& app, const ImportOptions& options) : app_(app), options_(options) {}
  ImportReport Run();

 private:
  // The role of a source layer: the mapping's, else the project
  // database's, else one guessed from its name; decided when its first
  // feature comes.
  Role RoleFor(const std::string& layer);
  int LayerFor(const std::string& name, Role role);
  int RoleLayer(Role role, const char* fallback_name);
  double HeightFor(const std::string& layer, Role role) const;
  void Draw(const SourceFeature& feature);
  std::vector<std::string> TextsInside(const HostObject& area, Role text_role);
  // The name of the named area of `role` that holds p; "" when none,
  // "?" when several do.
  std::string Container(const HostCoord& p, Role role);
  void Rename(AreaRecord& record, const std::string& name, bool from_attributes);
  void NotNamed(const AreaRecord& record, const std::string& reason);
  void NamePoints();
  void NameBlocks();
  void NameParcels();
  void DissolveBlocks();
  std::string ParcelHoldingMost(const AreaRecord& building);
  void NameBuildings();
  void AddParcelTexts();
  void DrawMapIndex();
  void AddText(const HostCoord& at, const std::string& text, Role role, const char* fallback_layer);

  host::HostApp& app_;
  const ImportOptions& options_;
  ImportReport report_;
  // Includes layers found to have no role, so that each name is resolved once and Run can list
  // them at the end.
  std::map<std::string, Role> layer_role_;
  std::map<std::string, int> layer_index_;
  // Filled by LayerFor; TextsInside and Container limit their scans to these layers, so a layer
  // missing here is not searched.
  std::map<Role, HostEnumSet> role_layers_;
  std::vector<AreaRecord> areas_;
  std::vector<PointRecord> unnamed_points_;
  std::vector<TextRecord> texts_;
  // Tells whether the sources brought block numbers of their own. report_.per_role cannot answer
  // that, because AddText raises the same count for numbers it generates.
  bool source_has_block_no_ = false;
  bool source_has_parcel_no_ = false;
};

// The first place that knows the layer settles it, even with empty flags: a mapping entry without
// flags means no role, and neither the known roles nor a guess is tried after it.
Role Importer::RoleFor(const std::string& layer) {
  const auto known_role = layer_role_.find(layer);
  if (known_role != layer_role_.end()) return known_role->second;
  std::optional<RoleSettings> settings;
  if (options_.mapping) {
    const auto mapped = options_.mapping->layers.find(layer);
    if (mapped != options_.mapping->layers.end()) settings = mapped->second;
  }
  if (!settings) {
    const auto known = options_.known_roles.find(layer);
    if (known != options_.known_roles.end()) settings = known->second;
  }
  if (!settings) {
    settings = GuessRoles(layer);
    if (settings) report_.guessed_layers.push_back(layer);
  }
  if (!settings || settings->flags.empty()) return layer_role_[layer] = Role::kNone;
  report_.layer_roles[layer] = *settings;
  return layer_role_[layer] = RoleOf(*settings);
}

// The colour and the entry in role_layers_ are set when the name is first seen, so the role must
// be known by then; a later call with the same name just returns the index.
int Importer::LayerFor(const std::string& name, Role role) {
  const auto found = layer_index_.find(name);
  if (found != layer_index_.end()) return found->second;
  const int index = app_.Layers().AddLayer(name, RoleColour(role));
  layer_index_[name] = index;
  if (role != Role::kNone) role_layers_[role].Add(index);
  return index;
}

// A layer of the role: the first the sources have, or the fallback layer,
// created with the roles of its well-known name.
int Importer::RoleLayer(Role role, const char* fallback_name) {
  // layer_role_ is sorted by name, so among several layers of the role the first by name is taken,
  // not the first that was read.
  for (const auto& [name, layer_role] : layer_role_) {
    if (layer_role == role) return LayerFor(name, role);
  }
  // Once recorded here, the fallback layer is found by the loop above on the next call.
  layer_role_[fallback_name] = role;
  if (std::optional<RoleSettings> settings = GuessRoles(fallback_name)) report_.layer_roles[fallback_name] = *settings;
  return LayerFor(fallback_name, role);
}

double Importer::HeightFor(const std::string& layer, Role role) const {
  const auto settings = report_.layer_roles.find(layer);
  // A missing, zero or negative height in the settings falls through to the default of the role.
  if (settings != report_.layer_roles.end() && settings->second.height && *settings->second.height > 0.0) {
    return *settings->second.height;
  }
  return DefaultHeight(role);
}

void Importer::Draw(const SourceFeature& feature) {
  // The role comes first because LayerFor needs it for the colour and for role_layers_.
  const Role role = RoleFor(feature.layer);
  const int layer = LayerFor(feature.layer, role);
  ++report_.objects;
  switch (feature.kind) {
    case FeatureKind::kArea: {
      AreaRecord record;
      record.id = feature.id;
      record.role = role;
      record.inside = feature.point;
      record.attributes = feature.attributes;
      if (feature.repaired) report_.repaired.push_back(feature.id);
      // " 12 " is stored as "12", while "12A" or a blank value becomes a problem and leaves the
      // number empty, so that the naming passes try the texts or the position instead.
      for (const char* key : {"block", "parcel"}) {
        const auto value = feature.attributes.find(key);
        if (value == feature.attributes.end()) continue;
        const std::string text = Trim(value->second);
        if (IsNumber(text)) {
          (std::string(key) == "block" ? record.block : record.parcel) = text;
        } else {
          record.problems.push_back(std::string(key) + " value \"" + value->second + "\" is not a number");
        }
      }
      HostObject area = app_.MakePolylineObject("", 1, layer, 0, 0.0, feature.area.OuterRings().front());
      // A plain polyline holds one ring, so an area with several outer rings or with holes is made
      // a complex object from its first ring and the whole area.
      if (feature.area.OuterRings().size() > 1 || !feature.area.Holes().empty()) {
        record.index = app_.MakeComplexObject(std::move(area), feature.area);
      } else {
        record.index = app_.AddObject(area);
      }
      // Areas of other roles are drawn but get no record, so no naming pass touches them.
      if (role == Role::kBlock || role == Role::kParcel || role == Role::kBuilding) {
        ++report_.per_role[RoleWord(role)];
        areas_.push_back(std::move(record));
      }
      return;
    }
    case FeatureKind::kLine:
      app_.AddObject(app_.MakePolylineObject("", 0, layer, 0, 0.0, feature.line));
      return;
    case FeatureKind::kPoint: {
      const auto name = feature.attributes.find("point_name");
      const int index = app_.AddObject(
          app_.MakePointObject(feature.point, name == feature.attributes.end() ? "" : name->second, "", layer));
      // A text that names the point may be read after it, so the point waits here until NamePoints
      // runs.
      if (name == feature.attributes.end())
        unnamed_points_.push_back({index, feature.id, feature.layer, feature.point});
      return;
    }
    case FeatureKind::kText: {
      const double height = feature.text_height > 0.0 ? feature.text_height : HeightFor(feature.layer, role);
      app_.AddObject(app_.MakeTextObject(feature.point, feature.text, 0, 0, height, feature.text_angle,
                                         feature.justification, layer));
      if (role != Role::kNone) ++report_.per_role[RoleWord(role)];
      if (role == Role::kBlockNo) source_has_block_no_ = true;
      if (role == Role::kParcelNo) source_has_parcel_no_ = true;
      // Kept whatever the layer's role, since NamePoints chooses its texts by layer name.
      texts_.push_back({feature.layer, feature.point, Trim(feature.text)});
      return;
    }
  }
}

// The extent narrows the scan and the anchor decides, so a long text that runs over the boundary
// belongs to the area holding its anchor. A blank text still counts as one found.
std::vector<std::string> Importer::TextsInside(const HostObject& area, Role text_role) {
  std::vector<std::string> texts;
  const auto layers = role_layers_.find(text_role);
  if (layers == role_layers_.end()) return texts;
  host::HostScan scan = app_.BeginScan(area.Extent(), layers->second, HostEnumSet{host::kTypeText});
  HostObject text;
  while (scan.NextObject(text)) {
    if (area.ContainsPoint(app_.TextAnchor(text))) texts.push_back(Trim(text.TextValue()));
  }
  return texts;
}

std::string Importer::Container(const HostCoord& p, Role role) {
  const auto layers = role_layers_.find(role);
  if (layers == role_layers_.end()) return "";
  // The window of 2 cm merely picks candidates near p; ContainsPoint makes the decision.
  const HostWorldType window(HostCoord(p.X() - 0.01, p.Y() - 0.01), HostCoord(p.X() + 0.01, p.Y() + 0.01));
  host::HostScan scan = app_.BeginScan(window, layers->second, HostEnumSet{host::kTypePolyline});
  std::string found;
  HostObject area;
  while (scan.NextObject(area)) {
    // Unnamed areas are passed over, so the areas of this role must have been named before.
    if (area.Name().empty() || !area.IsRing() || !area.ContainsPoint(p)) continue;
    // Areas sharing a name do not conflict, as when a block is drawn in several pieces: "101"
    // twice gives "101", but "101" and "102" give "?".
    if (!found.empty() && found != area.Name()) return "?";
    found = area.Name();
  }
  return found;
}

// Changes the drawing and the record together, because later passes go by record.name and do not
// read the name back from the drawing.
void Importer::Rename(AreaRecord& record, const std::string& name, bool from_attributes) {
  HostObject object = app_.ReadObject(record.index);
  object.SetName(name);
  app_.ReplaceObject(record.index, object);
  record.name = name;
  record.from_attributes = from_attributes;
  ++(from_attributes ? report_.named_from_attributes : report_.named_from_texts);
}

// Earlier problems come before the reason, for example: parcel: parcel value "12A" is not a
// number; no parcel-number text inside.
void Importer::NotNamed(const AreaRecord& record, const std::string& reason) {
  std::string why;
  for (const std::string& problem : record.problems) why += problem + "; ";
  why += reason;
  report_.not_named.push_back({record.id, std::string(RoleWord(record.role)) + ": " + why});
}

// The one number text among texts, or why there is none.
std::pair<std::string, std::string> OneNumber(const std::vector<std::string>& texts, const char* what) {
  // One half of the returned pair is empty. The count is tested before the content, so "12" beside
  // a stray "x" is reported as two texts and "12" is not picked out.
  if (texts.empty()) return {"", std::string("no ") + what + " text inside"};
  if (texts.size() > 1) return {"", std::to_string(texts.size()) + " " + what + " texts inside"};
  if (!IsNumber(texts.front()))
    return {"", std::string("the ") + what + " text \"" + texts.front() + "\" is not a number"};
  return {texts.front(), ""};
}

// Other programs keep a point's number as a text beside it, on the point's
// layer or on a layer of point numbers: a point without a name takes the
// one such text within the mapping's distance. Two or more are not
// guessed between.
void Importer::NamePoints() {
  if (unnamed_points_.empty()) return;
  const PointTexts settings = options_.mapping ? options_.mapping->point_texts : PointTexts{};
  std::set<std::string> point_layers;
  for (const PointRecord& point : unnamed_points_) point_layers.insert(point.layer);
  std::vector<TextRecord> candidates;
  for (const TextRecord& text : texts_) {
    // A point number is a single word: "P12" is kept, "P 12" is not.
    if (text.text.empty() || text.text.find_first_of(" \t") != std::string::npos) continue;
    if (point_layers.count(text.layer) || (!settings.layer.empty() && text.layer == settings.layer)) {
      candidates.push_back(text);
    }
  }
  // The search distance doubles as the cell size, which Near relies on. candidates must not change
  // from here on, as the grid refers to it.
  const TextGrid grid(candidates, settings.distance);
  std::ostringstream distance;
  distance << settings.distance;
  for (const PointRecord& point : unnamed_points_) {
    const std::vector<const TextRecord*> near = grid.Near(point.at);
    // A text is not used up by naming a point: two points that each have just this text near them
    // both take its name.
    if (near.size() == 1) {
      HostObject object = app_.ReadObject(point.index);
      object.SetName(near.front()->text);
      app_.ReplaceObject(point.index, object);
      ++report_.named_from_texts;
      continue;
    }
    std::string reason = "point: ";
    if (near.empty()) {
      reason += "no point-number text within " + distance.str() + " m";
    } else {
      reason += std::to_string(near.size()) + " point-number texts within " + distance.str() + " m (";
      // Lists what was found, for example: 2 point-number texts within 2 m ("14", "15").
      for (std::size_t i = 0; i < near.size(); ++i) reason += (i ? ", \"" : "\"") + near[i]->text + "\"";
      reason += ")";
    }
    report_.not_named.push_back({point.id, reason});
  }
}

void Importer::NameBlocks() {
  for (AreaRecord& record : areas_) {
    if (record.role != Role::kBlock) continue;
    // A number from the attributes wins, and the texts inside the block are then not looked at.
    if (!record.block.empty()) {
      Rename(record, record.block, true);
      continue;
    }
    const auto [number, why] = OneNumber(TextsInside(app_.ReadObject(record.index), Role::kBlockNo), "block-number");
    if (number.empty()) {
      NotNamed(record, why);
    } else {
      Rename(record, number, false);
    }
  }
}

// Joins block and parcel number, as in "101/7". Each half comes from the attributes when they have
// it; otherwise the number is read from a text inside, and the block is the named one around the
// parcel's inside point.
void Importer::NameParcels() {
  for (AreaRecord& record : areas_) {
    if (record.role != Role::kParcel) continue;
    std::string number = record.parcel;
    std::string block = record.block;
    bool from_texts = false;
    if (number.empty()) {
      const auto [text, why] = OneNumber(TextsInside(app_.ReadObject(record.index), Role::kParcelNo), "parcel-number");
      if (text.empty()) {
        NotNamed(record, why);
        continue;
      }
      number = text;
      from_texts = true;
    }
    if (block.empty()) {
      block = Container(record.inside, Role::kBlock);
      if (block.empty() || block == "?") {
        NotNamed(record, block.empty() ? "in no block" : "in more than one block");
        continue;
      }
      // One half found in the drawing is enough for the whole name to count as named from texts.
      from_texts = true;
    }
    Rename(record, block + "/" + number, !from_texts);
  }
}

void Importer::DissolveBlocks() {
  // Draw counts block areas whether or not they get a name, so a single block area in the sources
  // turns dissolving off for the whole import.
  if (report_.per_role["block"] > 0) return;
  std::map<std::string, std::vector<const AreaRecord*>> by_block;
  for (const AreaRecord& record : areas_) {
    if (record.role != Role::kParcel || record.name.empty()) continue;
    // "101/7" goes under "101". The pointers stay valid because areas_ does not grow after the
    // reading is done.
    by_block[record.name.substr(0, record.name.find('/'))].push_back(&record);
  }
  if (by_block.empty()) return;
  const int layer = RoleLayer(Role::kBlock, kBlockLayer);
  for (const auto& [block, parcels] : by_block) {
    auto parts = std::make_unique<OGRMultiPolygon>();
    for (const AreaRecord* parcel : parcels) {
      ogr::GeometryPtr geometry = ogr::ToOgr(app_.ReadObject(parcel->index).ComplexPolygon());
      // A multipolygon takes single polygons as its parts, so a parcel that is itself a
      // multipolygon is added piece by piece.
      if (wkbFlatten(geometry->getGeometryType()) == wkbPolygon) {
        parts->addGeometry(geometry.get());
      } else {
        for (const OGRPolygon* p : *geometry->toMultiPolygon()) parts->addGeometry(p);
      }
    }
    ogr::GeometryPtr dissolved = ogr::Dissolve(*parts);
    if (!dissolved) {
      // A block that fails is noted and passed over; the others are still made.
      report_.notes.push_back("block " + block + ": its parcels could not be dissolved (" + ogr::LastError() + ")");
      continue;
    }
    const host::HostComplexPoly outline = ogr::ToHostArea(*dissolved);
    if (outline.Empty()) continue;
    // The new block is drawn with its name already set and gets no record in areas_, as no later
    // pass needs one: buildings are placed by parcel.
    HostObject area = app_.MakePolylineObject(block, 1, layer, 0, 0.0, outline.OuterRings().front());
    if (outline.OuterRings().size() > 1 || !outline.Holes().empty()) {
      app_.MakeComplexObject(std::move(area), outline);
    } else {
      app_.AddObject(area);
    }
    ++report_.objects;
    ++report_.blocks_dissolved;
    ++report_.per_role["block"];
    if (!source_has_block_no_) {
      // The C function returns a new geometry, which the pointer takes over and frees. Unlike a
      // centroid, the point lies on the area even when the block is concave.
      ogr::GeometryPtr inside(
          reinterpret_cast<OGRGeometry*>(OGR_G_PointOnSurface(OGRGeometry::ToHandle(dissolved.get()))));
      if (inside && wkbFlatten(inside->getGeometryType()) == wkbPoint) {
        // North of the point, clear of the texts of a parcel whose own
        // inside point it may be (see AddParcelTexts).
        const HostCoord at = ogr::ToHost(inside->toPoint()->getX(), inside->toPoint()->getY());
        AddText(HostCoord(at.X() + kBlockNoOffset, at.Y()), block, Role::kBlockNo, kBlockNoLayer);
      }
    }
  }
}

// The named parcel that holds the largest part of a building's area: one
// that straddles a parcel edge belongs to the parcel it mostly stands on.
// "" when no named parcel holds any of it, "?" when two hold equal shares.
std::string Importer::ParcelHoldingMost(const AreaRecord& building) {
  // Compares extents first and intersects geometries after that, so most of the cost falls on
  // parcels near the building. Parcels must already have their names.
  const HostObject object = app_.ReadObject(building.index);
  const HostWorldType extent = object.Extent();
  ogr::GeometryPtr shape;
  std::string best;
  double best_share = 0.0;
  bool tie = false;
  for (const AreaRecord& parcel : areas_) {
    if (parcel.role != Role::kParcel || parcel.name.empty()) continue;
    const HostObject parcel_object = app_.ReadObject(parcel.index);
    if (!parcel_object.Extent().Intersects(extent)) continue;
    // Converted once, when the first parcel whose extent meets the building turns up.
    if (!shape) shape = ogr::ToOgr(object.ComplexPolygon());
    const ogr::GeometryPtr parcel_shape = ogr::ToOgr(parcel_object.ComplexPolygon());
    if (!shape || !parcel_shape || !shape->Intersects(parcel_shape.get())) continue;
    const ogr::GeometryPtr common(shape->Intersection(parcel_shape.get()));
    if (!common) continue;
    const double share = OGR_G_Area(OGRGeometry::ToHandle(common.get()));
    // Shares within a square centimetre of each other are equal.
    if (share <= 1e-4) continue;
    // Shares of 50 and 50 make a tie; 30, 30 and then 60 clear it again, since the larger share
    // wins outright. The first share cannot tie with the initial 0, because those up to 1e-4 were
    // skipped above. Pieces of one parcel with the same name do not tie.
    if (std::fabs(share - best_share) <= 1e-4 && parcel.name != best) {
      tie = true;
    } else if (share > best_share) {
      best = parcel.name;
      best_share = share;
      tie = false;
    }
  }
  return tie ? "?" : best;
}

void Importer::NameBuildings() {
  // Counts the buildings named so far in each parcel. Letters follow the order in which the
  // buildings were read: "101/7/A", then "101/7/B".
  std::map<std::string, int> letters_used;
  for (AreaRecord& record : areas_) {
    if (record.role != Role::kBuilding) continue;
    std::string parcel;
    bool from_attributes = false;
    // Both numbers are needed to name the parcel; with one of them missing, the building's
    // position decides.
    if (!record.block.empty() && !record.parcel.empty()) {
      parcel = record.block + "/" + record.parcel;
      from_attributes = true;
    } else {
      parcel = ParcelHoldingMost(record);
      if (parcel.empty() || parcel == "?") {
        NotNamed(record, parcel.empty() ? "in no named parcel" : "in more than one parcel, with equal shares");
        continue;
      }
    }
    // An absent parcel starts at 0, which is "A". Buildings left unnamed skip this line and use up
    // no letter.
    Rename(record, parcel + "/" + Letter(letters_used[parcel]++), from_attributes);
  }
}

void Importer::AddText(const HostCoord& at, const std::string& text, Role role, const char* fallback_layer) {
  const int layer = RoleLayer(role, fallback_layer);
  std::string layer_name;
  // RoleLayer returns an index while HeightFor looks up by name, so the name is searched for here.
  for (const auto& [name, index] : layer_index_) {
    if (index == layer) layer_name = name;
  }
  app_.AddObject(app_.MakeTextObject(at, text, 0, 0, HeightFor(layer_name, role), 0.0, "M", layer));
  ++report_.objects;
  ++report_.per_role[RoleWord(role)];
}

void Importer::AddParcelTexts() {
  for (const AreaRecord& record : areas_) {
    if (record.role != Role::kParcel || record.name.empty()) continue;
    const HostCoord& at = record.inside;
    // Numbers are generated when the sources brought no parcel-number text at all; a single one
    // turns this off for the whole import.
    if (!source_has_parcel_no_) {
      // The part after the slash is shown: "7" for "101/7".
      AddText(at, record.name.substr(record.name.find('/') + 1), Role::kParcelNo, kParcelNoLayer);
    }
    // Below the number: owner, then land use; the old number above it.
    const struct {
      const char* attribute;
      Role role;
      const char* layer;
      double offset;  // metres north of the point inside
    } texts[] = {{"owner", Role::kOwner, kOwnerLayer, -2.0},
                 {"land_use", Role::kLandUse, kLandUseLayer, -3.5},
                 {"old_parcel", Role::kOldParcelNo, kOldParcelNoLayer, 2.5}};
    for (const auto& text : texts) {
      const auto value = record.attributes.find(text.attribute);
      if (value == record.attributes.end()) continue;
      std::string shown = value->second;
      // An old number is shown in brackets, "45" as "(45)"; one that already contains a bracket
      // stays as it is.
      if (text.role == Role::kOldParcelNo && shown.find('(') == std::string::npos) shown = "(" + shown + ")";
      // X grows northwards, so with the inside point at X 1000 the owner stands at 998, the land
      // use at 996.5 and the old number at 1002.5.
      AddText(HostCoord(at.X() + text.offset, at.Y()), shown, text.role, text.layer);
    }
  }
}

void Importer::DrawMapIndex() {
  // A layer of this name that came with the sources is left as the map index.
  if (layer_index_.count(kMapIndexLayer)) return;
  HostWorldType box;
  for (const AreaRecord& record : areas_) {
    // Parcels without a name count too, so the index covers them as well. With no parcels the box
    // stays null and nothing is drawn.
    if (record.role == Role::kParcel) box.Include(app_.ReadObject(record.index).Extent());
  }
  if (box.IsNull()) return;
  // Rounding down gives the grid row that holds each edge: parcels from X 4400120 to 4400730 touch
  // rows 8800 and 8801.
  const auto first_row = static_cast<std::int64_t>(std::floor(box.LowerCorner().X() / kSheetSize));
  const auto last_row = static_cast<std::int64_t>(std::floor(box.UpperCorner().X() / kSheetSize));
  const auto first_column = static_cast<std::int64_t>(std::floor(box.LowerCorner().Y() / kSheetSize));
  const auto last_column = static_cast<std::int64_t>(std::floor(box.UpperCorner().Y() / kSheetSize));
  // Checked before the layer is added, so a stray parcel far from the rest neither floods the
  // drawing with sheets nor leaves an empty layer behind.
  if ((last_row - first_row + 1) * (last_column - first_column + 1) > 10'000) {
    report_.notes.push_back("the parcels spread over more than 10,000 map sheets: no map index drawn");
    return;
  }
  const int layer = app_.Layers().AddLayer(kMapIndexLayer, kMapIndexColour);
  layer_index_[kMapIndexLayer] = layer;
  for (std::int64_t row = first_row; row <= last_row; ++row) {
    for (std::int64_t column = first_column; column <= last_column; ++column) {
      // The row and column are the south-west corner divided by the sheet size: row 8800 starts at
      // X 4400000.
      const double south = static_cast<double>(row) * kSheetSize;
      const double west = static_cast<double>(column) * kSheetSize;
      // The corners run south-west, south-east, north-east, north-west, and the last argument
      // closes the ring.
      HostPolyline ring({HostCoord(south, west), HostCoord(south, west + kSheetSize),
                         HostCoord(south + kSheetSize, west + kSheetSize), HostCoord(south + kSheetSize, west)},
                        true);
      app_.AddObject(app_.MakePolylineObject(sample::SheetName(row, column), 1, layer, 0, 0.0, ring));
      ++report_.objects;
    }
  }
}

ImportReport Importer::Run() {
  ReadOptions read;
  read.sources = options_.sources;
  read.epsg = options_.epsg;
  if (options_.mapping) {
    read.layer_field = options_.mapping->layer_field;
    read.attributes = options_.mapping->attributes;
  }

  // Reading finishes before any naming starts, because a text or block may come after the area it
  // names.
  SourceData data = ReadSources(read, [this](SourceFeature&& feature) { Draw(feature); });
  report_.epsg = data.epsg;
  // Notes from reading go ahead of any already in the report.
  report_.notes.insert(report_.notes.begin(), data.notes.begin(), data.notes.end());
  for (SourceSkip& skip : data.skipped) report_.skipped.push_back({std::move(skip.id), std::move(skip.reason)});
  NamePoints();
  NameBlocks();
  NameParcels();
  // When the sources have no block areas, just the parcels with a block number in their attributes
  // have got a name by now, and the dissolved blocks are made from those.
  DissolveBlocks();
  NameBuildings();
  AddParcelTexts();
  // Role resolution asks for these layers even when nothing is on them.
  if (report_.per_role["parcel"] > 0) {
    // Called for the side effect of creating the layer; the index it returns is not needed.
    RoleLayer(Role::kBlockNo, kBlockNoLayer);
    RoleLayer(Role::kParcelNo, kParcelNoLayer);
    RoleLayer(Role::kOldParcelNo, kOldParcelNoLayer);
  }
  DrawMapIndex();
  for (const auto& [layer, role] : layer_role_) {
    // A layer whose flags match none of the roles used here is in layer_roles all the same, so it
    // is not reported as having no role.
    if (role == Role::kNone && layer_index_.count(layer) && !report_.layer_roles.count(layer)) {
      report_.notes.push_back("layer " + layer + ": no role");
    }
  }
  return report_;
}

}  // namespace

// A new Importer for each call, so no layers, records or counts carry over from one import to the
// next.
ImportReport ImportWithGdal(host::HostApp& app, const ImportOptions& options) { return Importer(app, options).Run(); }

}  // namespace kroki::gis::gdal
