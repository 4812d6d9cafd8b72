/*
 * Runs the interactive tools that make, merge, split, move and export sheet outlines. A tool lets
 * the user pick objects, computes new rings with the polygon toolkit or from the picked vertices,
 * and builds outlines with MakeOutline, whose name (up to "/") and key (up to "_") tie a sheet to
 * its block. The tools that merge sheets, join parcels or move parcels check that everything is of
 * one block and forms one ring before they alter an outline. Those that renumber do so for the
 * workspace's current block, so SetCurrentBlock has to come before RenumberCurrentBlock.
 * PickingLayers holds the layer locks for as long as it is in scope.
 */
#include "sheets/manual_tools.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/toolkit.h"
#include "db/names.h"
#include "host/host_app.h"
#include "host/numbers.h"
#include "host/picks.h"
#include "sheets/outlines.h"
#include "sheets/renumber.h"
#include "sheets/sheet_error.h"
#include "sheets/sheet_layers.h"
#include "sheets/sheet_names.h"

namespace kroki::sheets {

using host::HostApp;
using host::HostCoord;
using host::HostEnumSet;
using host::HostObject;
using host::HostPolyline;

namespace {

// How the tools draw a sheet outline: a closed area, continuous, 5.0
// wide (style 17); "Manuel Böl" draws a thin one (style 3, width 0).
constexpr int kToolOutlineStyle = 17;
constexpr double kToolOutlineWidth = 5.0;
constexpr int kThinOutlineStyle = 3;
constexpr double kThinOutlineWidth = 0.0;
constexpr int kToolLineType = 0;
// The key sequence of a sheet made from parcels until it is renumbered.
constexpr const char* kFromParcelsSequence = "_999";
// The mode of the highlight of the parcels a sheet was made from.
constexpr int kMadeFromHighlight = 10;

const HostEnumSet kToolAreas{host::kTypePolyline};

// Locks every layer but one (none: every layer) while the user picks, and
// releases every layer when it ends, however the tool ends.
class PickingLayers {
 public:
  explicit PickingLayers(HostApp& app) : app_(app) {}
  PickingLayers(const PickingLayers&) = delete;
  PickingLayers& operator=(const PickingLayers&) = delete;
  // Runs on a plain return as well as on an exception. Nothing may be thrown out of it, since an
  // exception that leaves a destructor ends the program.
  ~PickingLayers() {
    try {
      SetAll(false, -1);
    } catch (...) {  // a layer that cannot be released is already gone
    }
  }
  void OnlyOpen(int layer) { SetAll(true, layer); }

 private:
  // With locked true, the layer at except stays open and the others are locked; −1, the index of a
  // missing layer, equals no index and so locks them all. With locked false, except has no effect.
  // Indices without a layer are passed over.
  void SetAll(bool locked, int except) {
    host::HostLayers& layers = app_.Layers();
    for (int i = 0; i < layers.LayerCount(); ++i) {
      if (layers.Exists(i)) layers.LayerAt(i).SetLocked(locked && i != except);
    }
  }
  HostApp& app_;
};

// Looked up by name at each call and not kept, because tools here delete the layer and prepare it
// again. The result is negative when the layer is missing, which callers test before they scan.
int OutlineLayer(HostApp& app) { return app.Layers().IndexOf(kSheetLayer); }

// The tools that pick sheets need some: without any they say so and end.
bool HasSheets(app::Workspace& workspace) {
  HostApp& app = workspace.Host();
  const int layer = OutlineLayer(app);
  if (layer >= 0) {
    host::HostScan scan = app.BeginScan(std::nullopt, HostEnumSet{layer}, kToolAreas);
    if (scan.Next()) return true;
  }
  workspace.Ui().Information(manual_text::kNoSheets);
  return false;
}

// Only builds the object; the caller adds it to the drawing or puts it in the place of another.
// The ring is copied first, so closing it leaves the caller's ring as it was.
HostObject MakeOutline(HostApp& app, const std::string& name, const std::string& key, const HostPolyline& ring,
                       int style = kToolOutlineStyle, double width = kToolOutlineWidth) {
  HostPolyline closed = ring;
  closed.SetClosed(true);
  HostObject outline = app.MakePolylineObject(name, style, OutlineLayer(app), kToolLineType, width, closed);
  outline.SetGisKey(key);
  return outline;
}

// Refuses objects of more than one block (their names up to the first
// "/"): a sheet belongs to one block.
void RequireOneBlock(const std::vector<std::string>& names, const char* what) {
  // Blocks are gathered in the order they first appear, each once, for the message: 10/5, 12/1 and
  // 10/7 give "10, 12". An empty list of names passes.
  std::vector<std::string> blocks;
  for (const std::string& name : names) {
    const std::string block = BlockOfName(name);
    if (std::find(blocks.begin(), blocks.end(), block) == blocks.end()) blocks.push_back(block);
  }
  if (blocks.size() <= 1) return;
  std::string list;
  for (const std::string& block : blocks) list += (list.empty() ? "" : ", ") + block;
  throw SheetError(std::string("Seçilen ") + what + " farklı adalarda (" + list +
                   "); bir bölme tek adanın parsellerinden oluşur. Hiçbir şey değiştirilmedi.");
}

// The one ring of a result, or a refusal naming what would have been
// made: a sheet outline is a single area.
void RequireOneRing(const std::vector<HostPolyline>& rings, const std::string& what) {
  // After this check callers may use front() without a test of their own. The sign of SignedArea
  // depends on the direction of the ring, so the message takes the absolute value.
  if (rings.size() == 1) return;
  std::string pieces;
  for (const HostPolyline& ring : rings) {
    pieces += (pieces.empty() ? "" : ", ") + host::FormatFixed(std::fabs(ring.SignedArea()), 2) + " m²";
  }
  throw SheetError(what +
                   (rings.empty() ? " boş çıkıyor"
                                  : " " + std::to_string(rings.size()) + " ayrı parçadan oluşuyor (" + pieces + ")") +
                   "; bir bölme tek parça olmalı. Hiçbir şey değiştirilmedi.");
}

// Does nothing while no block is current. A tool that acts on a picked block must make that block
// current first, or another block's sheets would be renumbered.
void RenumberCurrentBlock(app::Workspace& workspace) {
  if (!workspace.CurrentBlock().empty()) RenumberSheets(workspace, workspace.CurrentBlock());
}

// Picks one object at a time until the user cancels; the drawing indices
// in the order picked (each once).
std::vector<int> PickOneByOne(HostApp& app, const std::string& prompt) {
  std::vector<int> picked;
  host::HostCollection one;
  while (app.PickObjects(prompt, kToolAreas, one, host::PickCount::kOne)) {
    for (int i = 0; i < one.Count(); ++i) {
      const int index = one.ItemIndex(i);
      // A repeated pick moves to the end and is not listed twice: picks 4, 7, 4 give 7, 4. Callers
      // rely on this when they take back() as the object the user settled on.
      const auto found = std::find(picked.begin(), picked.end(), index);
      if (found != picked.end()) picked.erase(found);
      picked.push_back(index);  // the last picked counts last
    }
  }
  return picked;
}

}  // namespace

// Makes each block outline a sheet of its own, in place of the sheets drawn so far. The rings are
// copied out of the block layer first, then the sheet layer is deleted and prepared anew, and the
// outlines are added last.
bool btnAdaKumeClick(app::Workspace& workspace) {
  if (!workspace.Ui().Confirm(manual_text::kBlocksAsSheetsQuestion)) return false;
  HostApp& app = workspace.Host();
  workspace.ResolveRoles();
  // The outlines are made before the old ones go, so that a failure
  // changes nothing.
  std::vector<std::pair<std::string, HostPolyline>> blocks;
  {
    const int block_layer = app.Layers().IndexOf(workspace.Roles().RoleBlockLayer);
    host::HostScan scan = app.BeginScan(std::nullopt, HostEnumSet{block_layer}, kToolAreas);
    while (scan.Next()) {
      if (block_layer < 0) break;
      const HostObject& block = scan.Current();
      // Fewer than three vertices enclose no area, so such an object makes no sheet.
      if (block.Polyline().VertexCount() >= 3) blocks.emplace_back(block.Name(), block.Polyline());
    }
  }
  host::HostLayers& layers = app.Layers();
  // The test is > 0, so neither a missing layer (−1) nor layer 0 is deleted.
  if (const int old = layers.IndexOf(kSheetLayer); old > 0) layers.DeleteLayer(old, true);
  // Has to run before the loop below, since MakeOutline finds the sheet layer by its name.
  PrepareSheetLayer(app);
  app.Regen();
  // Block 10 gives a sheet named 10 with the key 10_1.
  for (const auto& [name, ring] : blocks) app.AddObject(MakeOutline(app, name, name + "_1", ring));
  return true;
}

// Merges the picked sheets under the name of the selection's first item. The union is computed and
// checked first; then the parcel rows are moved over, the new outline is added, the picked ones
// are deleted and the block is renumbered.
bool btnUnionClick(app::Workspace& workspace) {
  if (!HasSheets(workspace)) return false;
  HostApp& app = workspace.Host();
  const geometry::PolygonToolkit toolkit = app::Toolkit(workspace);
  PickingLayers picking(app);
  picking.OnlyOpen(OutlineLayer(app));
  const std::unique_ptr<host::HostSelection> picked = app.NewSelection();
  // A cancelled pick or a single object merges nothing, but the current block is still renumbered.
  if (!picked->Pick(manual_text::kMergePrompt, kToolAreas) || picked->Count() < 2) {
    RenumberCurrentBlock(workspace);
    return false;
  }
  const HostObject first = picked->Item(0);
  const int sheet_layer = OutlineLayer(app);
  std::vector<std::string> names{first.Name()};
  std::vector<HostObject> others;
  for (int i = 1; i < picked->Count(); ++i) {
    HostObject item = picked->Item(i);
    if (item.LayerIndex() != sheet_layer) continue;
    names.push_back(item.Name());
    others.push_back(std::move(item));
  }
  if (others.empty()) return false;
  RequireOneBlock(names, "bölmeler");
  const std::string block = BlockOfName(first.Name());
  const int colour = SheetColour(block);
  std::vector<HostPolyline> outlines{first.Polyline()};
  for (const HostObject& item : others) outlines.push_back(item.Polyline());
  const std::vector<HostPolyline> merged = toolkit.UnionRings(outlines);
  RequireOneRing(merged, "Birleşen bölmelerin sınırı");

  workspace.SetCurrentBlock(block);
  // Moves both the parcels already in an absorbed sheet (krkno) and the parcel that sheet is named
  // after (ADI). When 10/7 joins 10/5, the row of parcel 10/7 and the rows with krkno 10/7 all get
  // krkno 10/5.
  db::Statement give = workspace.Database().Prepare(std::string("UPDATE ") + db::table::kParselGeo +
                                                    " SET krkno = ?1 WHERE ADI = ?2 OR krkno = ?2");
  for (const HostObject& item : others) give.BindAll(first.Name(), item.Name()).Run();
  // The name comes from the first sheet but the key from the last of the others: keys 10_2, 10_4
  // and 10_6 leave 10_6. The renumbering at the end runs on this outline.
  HostObject outline = MakeOutline(app, first.Name(), others.back().GisKey(), merged.front());
  outline.SetColour(colour);
  app.AddObject(outline);
  workspace.Ui().Log(std::to_string(picked->Count()) + manual_text::kMerged);
  // Deleted only after the union has been added, so that a failing AddObject leaves the picked
  // outlines in the drawing. Renumbering follows, when the old outlines are gone.
  picked->DeletePicked();
  RenumberCurrentBlock(workspace);
  return true;
}

// Draws the common area of two picked areas as a thin outline, again and again until a pick is
// cancelled. The picked areas themselves stay unchanged. An error ends the tool, and outlines
// added in earlier rounds remain.
bool btnManuelBolClick(app::Workspace& workspace) {
  HostApp& app = workspace.Host();
  const geometry::PolygonToolkit toolkit = app::Toolkit(workspace);
  int made = 0;
  try {
    for (;;) {
      const std::unique_ptr<host::HostSelection> picked = app.NewSelection();
      if (!picked->Pick(manual_text::kCutPrompt, kToolAreas)) break;
      if (picked->Count() < 2) throw SheetError("iki alan seçilmeli (" + std::to_string(picked->Count()) + " seçildi)");
      const HostObject a = picked->Item(0);
      const HostObject b = picked->Item(1);
      const host::HostComplexPoly common = toolkit.IntersectAreas(a, b);
      if (common.OuterRings().empty()) throw SheetError(a.Name() + " ile " + b.Name() + " ortak alan içermiyor");
      // Counted only once a common area is known to exist, and starting from 1 in each call. With
      // b named 12, the second round gives the name 12/2 and the key 12_2.
      ++made;
      const std::string n = std::to_string(made);
      app.AddObject(MakeOutline(app, b.Name() + "/" + n, b.Name() + "_" + n, common.OuterRings().front(),
                                kThinOutlineStyle, kThinOutlineWidth));
    }
  } catch (const std::exception& e) {
    throw SheetError(std::string(manual_text::kErrorPrefix) + e.what());
  }
  return made > 0;
}

// Joins picked parcels into one new sheet outline. The parcels stay in the drawing and are
// highlighted; the renumbering at the end replaces the provisional key.
bool cxButton11Click(app::Workspace& workspace) {
  HostApp& app = workspace.Host();
  const geometry::PolygonToolkit toolkit = app::Toolkit(workspace);
  workspace.ResolveRoles();
  PickingLayers picking(app);
  picking.OnlyOpen(app.Layers().IndexOf(workspace.Roles().RoleParcelLayer));
  const std::unique_ptr<host::HostSelection> picked = app.NewSelection();
  if (!picked->Pick(manual_text::kFromParcelsPrompt, kToolAreas) || picked->Count() == 0) {
    RenumberCurrentBlock(workspace);
    return false;
  }
  std::vector<HostObject> parcels;
  std::vector<std::string> names;
  for (int i = 0; i < picked->Count(); ++i) {
    parcels.push_back(picked->Item(i));
    names.push_back(parcels.back().Name());
  }
  RequireOneBlock(names, "parseller");
  const std::string name = parcels.front().Name();
  const std::string block = BlockOfName(name);
  const int colour = SheetColour(block);
  std::vector<HostPolyline> outlines;
  for (const HostObject& parcel : parcels) outlines.push_back(parcel.Polyline());
  const std::vector<HostPolyline> joined = toolkit.UnionRings(outlines);
  RequireOneRing(joined, "Seçilen parsellerin birleşimi");
  const HostPolyline& outline_ring = joined.front();

  workspace.SetCurrentBlock(block);
  // Parcels 10/5 and 10/6 give a sheet named 10/5 with the key 10_999.
  HostObject outline = MakeOutline(app, name, block + kFromParcelsSequence, outline_ring);
  outline.SetColour(colour);
  app.AddObject(outline);
  for (int i = 0; i < picked->Count(); ++i) app.HighlightObject(picked->ItemIndex(i), kMadeFromHighlight);
  workspace.Ui().Log(std::to_string(picked->Count()) + manual_text::kParcelsJoined);
  RenumberCurrentBlock(workspace);
  return true;
}

// Moves parcels into another sheet of their block. It works in three stages: picking the parcels
// and then the target, computing the grown target and what is left of each sheet that loses
// ground, and only then writing to the drawing. A refusal in the first two stages therefore leaves
// the outlines as they were.
bool cxButton12Click(app::Workspace& workspace) {
  if (!HasSheets(workspace)) return false;
  HostApp& app = workspace.Host();
  const geometry::PolygonToolkit toolkit = app::Toolkit(workspace);
  workspace.ResolveRoles();
  PickingLayers picking(app);
  picking.OnlyOpen(app.Layers().IndexOf(workspace.Roles().RoleParcelLayer));
  const std::vector<int> parcel_indices = PickOneByOne(app, manual_text::kMoveParcelPrompt);
  if (parcel_indices.empty()) return false;
  const int sheet_layer = OutlineLayer(app);
  // Replaces the first lock setting as a whole: the parcel layer is locked again and the sheet
  // layer is opened for the second pick.
  picking.OnlyOpen(sheet_layer);
  const std::vector<int> sheet_indices = PickOneByOne(app, manual_text::kMoveTargetPrompt);
  if (sheet_indices.empty()) return false;

  const int target_index = sheet_indices.back();
  const HostObject target = app.ReadObject(target_index);
  std::vector<HostObject> parcels;
  std::vector<std::string> names;
  for (int index : parcel_indices) {
    parcels.push_back(app.ReadObject(index));
    names.push_back(parcels.back().Name());
  }
  RequireOneBlock(names, "parseller");
  const std::string block = BlockOfName(names.front());
  // The target's block is read from its key, not its name: parcel 10/5 can go to a sheet with key
  // 10_3 but not to one with key 12_3.
  if (BlockOfKey(target.GisKey()) != block) {
    throw SheetError(names.front() + " parseli " + block + " adasında, seçilen bölme (" + target.GisKey() + ") " +
                     BlockOfKey(target.GisKey()) +
                     " adasında; parsel yalnız kendi adasının bir bölmesine taşınır. Hiçbir şey değiştirilmedi.");
  }
  const int colour = SheetColour(block);

  // The sheet of the block that holds each moved parcel's centre: the
  // first found, as the view would find it.
  std::vector<int> old_sheets;
  for (const HostObject& parcel : parcels) {
    const HostCoord centre = parcel.Polyline().Centroid();
    // A small window keeps the scan short: a centre at (100, 200) is searched from 99.95 to 100.05
    // and from 199.95 to 200.05. A hit only means the sheet is near, so ContainsPoint below
    // decides.
    const host::HostWorldType near(HostCoord(centre.X() - 0.05, centre.Y() - 0.05),
                                   HostCoord(centre.X() + 0.05, centre.Y() + 0.05));
    std::optional<int> found;
    host::HostScan scan = app.BeginScan(near, HostEnumSet{sheet_layer}, kToolAreas);
    while (sheet_layer >= 0 && scan.Next()) {
      const HostObject& sheet = scan.Current();
      if (sheet.ContainsPoint(centre) && BlockOfKey(sheet.GisKey()) == BlockOfName(parcel.Name())) {
        found = scan.CurrentIndex();
        break;
      }
    }
    if (!found) {
      // Said for the parcel the move is about (the last picked).
      if (&parcel == &parcels.back() && old_sheets.empty()) {
        workspace.Ui().Information(manual_text::kNoOldSheet);
        return false;
      }
      // A parcel that lies in no sheet has no old sheet to reduce, but its ring still goes into
      // the union that forms the grown target.
      continue;
    }
    // A sheet that loses several parcels is listed once. The target is left out because it grows,
    // and subtracting the grown ring from it would leave nothing.
    if (*found != target_index && std::find(old_sheets.begin(), old_sheets.end(), *found) == old_sheets.end()) {
      old_sheets.push_back(*found);
    }
  }
  if (old_sheets.empty()) return false;  // every parcel is in the target already

  std::vector<HostPolyline> joined;
  for (const HostObject& parcel : parcels) joined.push_back(parcel.Polyline());
  for (int index : sheet_indices) joined.push_back(app.ReadObject(index).Polyline());
  // A moved parcel that does not touch the rest comes out as a ring of its own, and the check that
  // follows then refuses the move.
  const std::vector<HostPolyline> grown_rings = toolkit.UnionRings(joined);
  RequireOneRing(grown_rings, "Bölmenin yeni sınırı (" + target.Name() + ")");
  const HostPolyline& grown = grown_rings.front();
  HostObject new_target = MakeOutline(app, target.Name(), target.GisKey(), grown);
  new_target.SetColour(colour);
  // Every old sheet less the grown target: what it keeps, or nothing.
  std::vector<std::pair<int, std::optional<HostObject>>> reduced;
  for (int index : old_sheets) {
    const HostObject old = app.ReadObject(index);
    // The whole grown target is subtracted, not the parcels one by one. A sheet made only of the
    // moved parcel has no rest and is marked for deletion with an empty optional; one that would
    // fall into two pieces is refused.
    const std::vector<HostPolyline> rest = toolkit.SubtractRings(old.Polyline(), grown);
    if (rest.empty()) {
      reduced.emplace_back(index, std::nullopt);
      continue;
    }
    RequireOneRing(rest, "Parselin çıktığı bölme (" + old.Name() + ")");
    HostObject outline = MakeOutline(app, old.Name(), old.GisKey(), rest.front());
    outline.SetColour(colour);
    reduced.emplace_back(index, std::move(outline));
  }

  // The rings have been computed and checked by now. The target is never among the old sheets and
  // each of those is listed once, so no index is written twice.
  app.ReplaceObject(target_index, new_target);
  for (const auto& [index, outline] : reduced) {
    if (outline) {
      app.ReplaceObject(index, *outline);
    } else {
      app.DeleteObject(index);
    }
  }
  return true;
}

// --- Bölme Ayır --------------------------------------------------------------------

namespace {

// The largest sequence after "_" of the block's keys in the sheet table.
long long HighestSheetNumber(app::Workspace& workspace, const std::string& block) {
  // The text before "_" is compared whole, so 105_8 does not count for block 10. Keys 10_2 and
  // 10_7 give 7. A block without a numbered key gives 0, which makes 1 its next number.
  long long highest = 0;
  db::Statement keys = workspace.Database().Prepare(std::string("SELECT giscode FROM ") + db::table::kParselKume);
  while (keys.Step()) {
    const std::string key = keys.Text(0);
    const std::size_t underscore = key.find('_');
    if (underscore == std::string::npos || key.substr(0, underscore) != block) continue;
    if (const std::optional<long long> n = WholeNumber(key.substr(underscore + 1))) highest = std::max(highest, *n);
  }
  return highest;
}

// The index of the outline's vertex nearest to p (the last of equals),
// when it lies within kVertexSnap.
std::optional<std::size_t> VertexAt(const std::vector<HostCoord>& vertices, const HostCoord& p) {
  std::optional<std::size_t> best;
  // Starting from the snap limit lets one comparison serve both tests: a vertex farther away never
  // qualifies, while one exactly at the limit does.
  double best_distance = kVertexSnap;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const double d = std::hypot(vertices[i].X() - p.X(), vertices[i].Y() - p.Y());
    if (d <= best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

// Compares without a tolerance, which is enough because the points compared come from the same
// vertex list.
bool SamePoint(const HostCoord& a, const HostCoord& b) { return a.X() == b.X() && a.Y() == b.Y(); }

std::string Replaced(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

}  // namespace

// Splits a sheet in two between two of its corners. The vertices from one corner to the other form
// a new sheet with the block's next free number, and the remainder replaces the picked object and
// keeps its key. Leaving the pick or either point cancels the split.
bool cxButton6Click(app::Workspace& workspace) {
  if (!HasSheets(workspace)) return false;
  HostApp& app = workspace.Host();
  try {
    // HighestSheetNumber reads the sheet table, so the table has to agree with the drawing before
    // the next number is taken from it.
    RebuildSheetTable(workspace);
    PickingLayers picking(app);
    picking.OnlyOpen(OutlineLayer(app));
    const std::vector<int> sheets = PickOneByOne(app, manual_text::kCutPrompt);
    if (sheets.empty()) return false;
    const int sheet_index = sheets.back();
    const HostObject sheet = app.ReadObject(sheet_index);
    const std::string block = BlockOfName(sheet.Name());
    const long long highest = HighestSheetNumber(workspace, block);

    app.Layers().AddLayer(kCutLineLayer, 0);
    const std::optional<HostCoord> from = app.PickPoint(manual_text::kSplitFirstPoint);
    if (!from) return false;
    const std::optional<HostCoord> to = app.PickSecondPoint(manual_text::kSplitSecondPoint, *from);
    if (!to) return false;
    // The line is wanted here for its end points, which are matched to corners of the sheet below.
    const HostPolyline cut =
        app.MakeLineObject(*from, *to, app.Layers().IndexOf(kCutLineLayer), kToolLineType, 0.0).Polyline();

    std::vector<HostCoord> vertices = sheet.Polyline().Vertices();
    // A ring that repeats its first vertex at the end would hold that corner under two indices.
    // The repeat is dropped, so that each index below stands for one corner of the ring.
    if (vertices.size() > 3 && SamePoint(vertices.front(), vertices.back())) vertices.pop_back();
    const std::optional<std::size_t> j = VertexAt(vertices, cut.Vertices().front());
    const std::optional<std::size_t> i = VertexAt(vertices, cut.Vertices().back());
    if (!i || !j) {
      throw SheetError(std::string("işaretlenen ") + (!j ? "ilk" : "ikinci") + " nokta " + sheet.Name() +
                       " bölmesinin bir köşesi değil (en çok " + host::FormatShortest(kVertexSnap) +
                       " uzaklıkta köşe yok)");
    }
    // The corners may be marked in either order; sorting the two indices gives the same split.
    const std::size_t low = std::min(*i, *j);
    const std::size_t high = std::max(*i, *j);
    HostPolyline piece;
    // Both marked corners belong to the piece. With vertices 0 to 5 and a cut between 1 and 4, the
    // piece is 1, 2, 3, 4.
    for (std::size_t k = low; k <= high; ++k) piece.AddVertex(vertices[k]);
    piece.SetClosed(true);
    workspace.Ui().Log(manual_text::kSplitPieceCount + std::to_string(piece.VertexCount()));
    const std::string key = sheet.GisKey();
    const std::size_t underscore = key.find('_');
    // With key 10_3 and 7 as the block's highest number, the new sheet is named 10/8 and has the
    // key 10_8.
    const std::string new_number = std::to_string(highest + 1);
    const std::string key_head = underscore == std::string::npos ? key + "_" : key.substr(0, underscore + 1);
    HostObject new_sheet = MakeOutline(app, BlockOfKey(key) + "/" + new_number, key_head + new_number, piece);

    // Stops a sliver, such as the two vertices left when neighbouring corners 2 and 3 are marked,
    // before any outline is changed. The negated form also refuses an area that is not a number.
    if (!(std::fabs(piece.SignedArea()) > 1.0)) {
      workspace.Ui().Information(manual_text::kSplitTooSmall);
      return false;
    }
    HostPolyline rest;
    // Leaves out the vertices strictly between the marked corners, so both parts share the cut as
    // an edge. In the example above the rest is 0, 1, 4, 5.
    for (std::size_t k = 0; k < vertices.size(); ++k) {
      bool inner = false;
      for (std::size_t m = low + 1; m < high; ++m) inner = inner || SamePoint(vertices[k], vertices[m]);
      if (!inner) rest.AddVertex(vertices[k]);
    }
    // The remainder's name is rebuilt from its key: 10_3 gives the name 10/3.
    HostObject remainder = MakeOutline(app, Replaced(key, '_', '/'), key, rest);
    // Added before the picked sheet is replaced, so that a failure here leaves that sheet whole.
    app.AddObject(new_sheet);
    app.ReplaceObject(sheet_index, remainder);
    return true;
  } catch (const std::exception& e) {
    throw SheetError(std::string(manual_text::kErrorPrefix) + e.what());
  }
}

// --- Kaydet (sheet export) --------------------------------------------------------

std::string ExportFileName(const std::string& folder, const std::string& block, int outlines) {
  // The block is text from the drawing: nothing of it may lead out of the
  // folder.
  std::string safe = block;
  // Separators, colons and null characters become "-" first, then each "..". Putting in "-" never
  // forms a new "..", so the second loop ends. For example, "a/..b" becomes "a-..b" and then
  // "a--b".
  for (char& c : safe) {
    if (c == '/' || c == '\\' || c == '\0' || c == ':') c = '-';
  }
  while (safe.find("..") != std::string::npos) safe.replace(safe.find(".."), 2, "-");
  // The folder is joined as it stands, so it has to end with its own separator. Block 10 with 12
  // outlines gives 10_B12_.NCZ.
  return folder + safe + "_B" + std::to_string(outlines) + "_.NCZ";
}

// Writes the sheet outlines to a file of their own. It opens a copy of the saved drawing, renames
// the outlines by key and moves them to layer 0, deletes the sheet layers there, saves under the
// export name and closes the copy. It refuses a drawing with unsaved changes, because the copy is
// made from the file.
std::string btnKaydetClick(app::Workspace& workspace) {
  HostApp& app = workspace.Host();
  const std::string drawing = app.ActiveDrawingPath();
  if (drawing.empty() || app.ActiveDrawingModified()) {
    throw SheetError(
        "Bölmeler kaydedilmeden önce çizim kaydedilmeli: dışa aktarma, çizimin dosyadaki halinin bir kopyasından "
        "yapılır.");
  }
  const std::string folder = app.GetSystemValue(34);
  // The export is made on an untitled copy of the drawing's file, so that
  // the project keeps its sheets.
  app.OpenTemplate(drawing);
  std::string file;
  try {
    int count = 0;
    {
      const int sheet_layer = OutlineLayer(app);
      std::vector<std::pair<int, HostObject>> outlines;
      host::HostScan scan = app.BeginScan(std::nullopt, HostEnumSet{sheet_layer}, kToolAreas);
      HostObject outline;
      while (sheet_layer >= 0 && scan.NextObject(outline)) outlines.emplace_back(scan.CurrentIndex(), outline);
      scan.EndScan();
      // The outlines are changed only after the scan has collected them all and ended, since each
      // replacement takes an object off the layer being scanned.
      for (auto& [index, moved] : outlines) {
        // Key 10_3 becomes the name 10-3. The move to layer 0 takes the outlines off the sheet
        // layer, which is deleted with its contents further down.
        moved.SetName(Replaced(moved.GisKey(), '_', '-'));
        moved.SetLayer(0);
        app.ReplaceObject(index, moved);
        ++count;
      }
    }
    // Thrown inside the try block, so that the copy is closed on this path too.
    if (count == 0) throw SheetError(manual_text::kNoSheets);
    SetOutlineLayerProperties(app.Layers().LayerAt(0));
    for (const char* name : {kSheetLayer, kBBoxLayer, kWorkLayer}) {
      // Each index is looked up just before its deletion and not kept from before the previous
      // one. Missing layers and layer 0, which now holds the outlines, are passed over.
      if (const int index = app.Layers().IndexOf(name); index > 0) app.Layers().DeleteLayer(index, true);
    }
    file = ExportFileName(folder, workspace.CurrentBlock(), count);
    app.SaveDrawingAs(file);
  } catch (...) {
    // The copy has to be closed on failure as well as on success. This call and the one after the
    // try block are on separate paths, so the command runs once.
    app.RunCommand("CLOSE ACTIVEPROJECT");
    throw;
  }
  app.RunCommand("CLOSE ACTIVEPROJECT");
  workspace.Ui().Log(file + manual_text::kExported);
  return file;
}

}  // namespace kroki::sheets
