#include "sheets/outlines.h"

#include <exception>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/toolkit.h"
#include "db/names.h"
#include "host/host_app.h"
#include "sheets/block_area.h"
#include "sheets/layer_properties.h"
#include "sheets/outline_union.h"
#include "sheets/sheet_layers.h"
#include "sheets/sheet_names.h"

namespace kroki::sheets {

using geometry::IntPath;
using host::HostApp;
using host::HostEnumSet;
using host::HostObject;
using host::HostWorldType;

namespace {

// How a new "PARSELKUME" layer is set up.
constexpr int kSheetLayerColour = 10;
constexpr std::pair<const char*, const char*> kSheetLayerProperties[] = {
    {"LayerLineConstW", "5"}, {"LayerLineFix", "1"}, {"LayerColor", "1"}};

// How an outline is drawn: a closed area, continuous line, 5.0 wide.
constexpr int kClosedArea = 1;
constexpr int kContinuousLine = 0;
constexpr double kOutlineWidth = 5.0;
// The colour of every outline once the sheet table has been rebuilt.
constexpr int kListedColour = 3;
// parselkume.pafta holds at most this many characters.
constexpr std::size_t kPaftaCharacters = 250;

constexpr const char* kBadKeyLog = " Küme gis kodu hatalı...";
constexpr const char* kEmptyOutlineLog = " bölme sınırı boş çıktı, çizilmedi..";
constexpr const char* kClearedLog = "Eski bölmeler temizlendi..";
constexpr const char* kClearErrorBox = "Bölme Temizleme esnasında hata oluştu..";

const HostEnumSet kOutlineAreas{host::kTypePolyline};

}  // namespace

void SetOutlineLayerProperties(host::HostLayer& layer) {
  std::string properties = layer.PropertiesXml();
  for (const auto& [property, value] : kSheetLayerProperties) properties = SetPropertyText(properties, property, value);
  layer.SetPropertiesXml(properties);
}

int PrepareSheetLayer(HostApp& app) {
  host::HostLayers& layers = app.Layers();
  int index = layers.IndexOf(kSheetLayer);
  if (index >= 1) {
    app.Regen();
    return index;
  }
  index = layers.AddLayer(kSheetLayer, kSheetLayerColour);
  SetOutlineLayerProperties(layers.LayerAt(index));
  return index;
}

namespace {

// The working outlines of the block on "PARSELYDK" by name: the first
// outer ring of each, as an integer path (truncating form) turned to a
// non-negative area. A name drawn more than once (a parcel of several
// outer rings) gives every one of its rings.
std::unordered_map<std::string, std::vector<IntPath>> WorkingOutlines(app::Workspace& workspace,
                                                                      const geometry::PolygonToolkit& toolkit,
                                                                      const std::string& block,
                                                                      const SheetLayerIndex* index) {
  HostApp& app = workspace.Host();
  std::unordered_map<std::string, std::vector<IntPath>> outlines;
  for (const int i :
       BlockObjects(workspace, block, HostEnumSet{app.Layers().IndexOf(kWorkLayer)}, BlockPart::kName, index)) {
    const HostObject object = app.ReadObject(i);
    if (object.ComplexPolygon().Empty()) continue;
    host::HostPolyline ring = object.ComplexPolygon().OuterRings().front();
    ring.SetClosed(true);
    outlines[object.Name()].push_back(Oriented(toolkit.ToPathTruncated(ring, false)));
  }
  return outlines;
}

void DrawOutlinesOfBlock(app::Workspace& workspace, const std::string& block, const SheetLayerIndex* index) {
  HostApp& app = workspace.Host();
  const int sheet_layer = PrepareSheetLayer(app);
  const geometry::PolygonToolkit toolkit = app::Toolkit(workspace);
  const auto outlines = WorkingOutlines(workspace, toolkit, block, index);

  db::Database& database = workspace.Database();
  std::vector<std::string> heads;
  db::Statement head_query = database.Prepare(std::string("SELECT ADI FROM ") + db::table::kParselGeo +
                                              " WHERE krkno IS NULL AND ADA = ?1"
                                              " ORDER BY CAST(PARSEL AS INTEGER), Kimlik");
  head_query.BindAll(block);
  while (head_query.Step()) heads.push_back(head_query.Text(0));
  db::Statement members =
      database.Prepare(std::string("SELECT ADI FROM ") + db::table::kParselGeo + " WHERE krkno = ?1 AND ADA = ?2");

  long long sequence = 0;
  for (const std::string& head : heads) {
    ++sequence;  // a head without an outline still takes its number
    const auto own = outlines.find(head);
    if (own == outlines.end()) continue;
    std::vector<IntPath> paths = own->second;
    members.BindAll(head, block);
    while (members.Step()) {
      const auto member = outlines.find(members.Text(0));
      if (member != outlines.end()) paths.insert(paths.end(), member->second.begin(), member->second.end());
    }
    const IntPath ring = UnionFirstRing(paths);
    if (ring.empty()) {
      workspace.Ui().Log(head + kEmptyOutlineLog);
      continue;
    }
    HostObject outline =
        app.MakePolylineObject(head, kClosedArea, sheet_layer, kContinuousLine, kOutlineWidth, toolkit.FromPath(ring));
    outline.SetGisKey(SheetKey(block, sequence));
    outline.SetColour(SheetColour(block));
    app.AddObject(outline);
  }
}

// The layers of the map sheets that exist, turned on; layer 0 turned on
// too. Holds −1 when there is none, so that scanning it finds nothing (an
// empty set would mean every layer).
HostEnumSet MapIndexLayers(HostApp& app) {
  host::HostLayers& layers = app.Layers();
  HostEnumSet index_layers;
  for (const char* name : kMapIndexLayers) {
    const int index = layers.IndexOf(name);
    if (index < 0) continue;
    layers.LayerAt(index).TurnOn(true);
    index_layers.Add(index);
  }
  layers.LayerAt(0).TurnOn(true);
  if (index_layers.Empty()) index_layers.Add(-1);
  return index_layers;
}

// A map sheet of the index layers: its name and its box.
struct MapSheet {
  std::string name;
  HostWorldType box;
};

// Every object of the index layers (any type), in drawing order. An index
// layer holds one object per map sheet, a few hundred at most, so they are
// read once per rebuild and each outline's box is tested against them: a
// windowed scan per outline would cost every object under the outline on
// every layer, since the drawing has one spatial index for all layers.
std::vector<MapSheet> ReadMapSheets(HostApp& app, const HostEnumSet& index_layers) {
  std::vector<MapSheet> map_sheets;
  HostObject map_sheet;
  host::HostScan scan = app.BeginScan(std::nullopt, index_layers, HostEnumSet{});
  while (scan.NextObject(map_sheet)) map_sheets.push_back({map_sheet.Name(), map_sheet.Extent()});
  return map_sheets;
}

// Names of the map sheets whose box touches the outline's box, as a scan
// within that box finds them (drawing order, touching counts, objects
// without a box never), joined with ", ".
std::string MapSheetNames(const std::vector<MapSheet>& map_sheets, const HostWorldType& box) {
  std::string names;
  bool first = true;
  for (const MapSheet& map_sheet : map_sheets) {
    if (!map_sheet.box.Intersects(box)) continue;
    if (!first) names += ", ";
    names += map_sheet.name;
    first = false;
  }
  return names;
}

}  // namespace

void DrawSheetOutlines(app::Workspace& workspace, const std::string& block, TableRebuild rebuild,
                       const SheetLayerIndex* index) {
  std::exception_ptr failure;
  try {
    DrawOutlinesOfBlock(workspace, block, index);
  } catch (...) {
    failure = std::current_exception();
  }
  if (rebuild == TableRebuild::kNow) RebuildSheetTable(workspace);
  if (failure) std::rethrow_exception(failure);
}

std::vector<OutlineSheet> SheetsOfOutlines(HostApp& app) {
  std::vector<OutlineSheet> sheets;
  const std::vector<MapSheet> map_sheets = ReadMapSheets(app, MapIndexLayers(app));
  HostObject outline;
  host::HostScan scan = app.BeginScan(std::nullopt, HostEnumSet{app.Layers().IndexOf(kSheetLayer)}, kOutlineAreas);
  while (scan.NextObject(outline)) {
    std::string pafta = FirstCharacters(MapSheetNames(map_sheets, outline.Extent()), kPaftaCharacters);
    sheets.push_back({scan.CurrentIndex(), outline, std::move(pafta)});
  }
  return sheets;
}

void RebuildSheetTable(app::Workspace& workspace) {
  HostApp& app = workspace.Host();
  db::Database& database = workspace.Database();
  db::Transaction transaction(database);
  database.Exec(std::string("DELETE FROM ") + db::table::kParselKume);
  db::Statement insert = database.Prepare(std::string("INSERT INTO ") + db::table::kParselKume +
                                          " (adi, giscode, pafta, alan, bboxalan) VALUES (?1, ?2, ?3, ?4, ?5)");
  for (OutlineSheet& sheet : SheetsOfOutlines(app)) {
    HostObject& outline = sheet.outline;
    if (outline.Colour() != kListedColour) {  // writing back an unchanged object would only cost
      outline.SetColour(kListedColour);
      app.ReplaceObject(sheet.index, outline);
    }
    const std::string& key = outline.GisKey();
    if (key.find('_') == std::string::npos) {  // an empty key has no "_" either
      workspace.Ui().Log(outline.Name() + kBadKeyLog + key);
      continue;
    }
    insert.BindAll(outline.Name(), key, sheet.pafta, outline.Area(), outline.Extent().Area());
    insert.Run();
  }
  transaction.Commit();
}

int CountSheets(app::Workspace& workspace) {
  HostApp& app = workspace.Host();
  int count = 0;
  host::HostScan scan = app.BeginScan(std::nullopt, HostEnumSet{app.Layers().IndexOf(kSheetLayer)}, kOutlineAreas);
  while (scan.Next()) ++count;
  return count;
}

void ClearOldDivisions(app::Workspace& workspace, const std::string& block, const SheetLayerIndex* index) {
  HostApp& app = workspace.Host();
  try {
    const HostEnumSet layers{app.Layers().IndexOf(kSheetLayer), app.Layers().IndexOf(kWorkLayer)};
    for (const int i : BlockObjects(workspace, block, layers, BlockPart::kName, index)) app.DeleteObject(i);
    workspace.Ui().Log(kClearedLog);
  } catch (const std::exception& error) {
    workspace.Ui().Error(std::string(kClearErrorBox) + error.what());
  }
}

}  // namespace kroki::sheets
