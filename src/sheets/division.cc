#include "sheets/division.h"

#include <ctime>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/toolkit.h"
#include "db/names.h"
#include "host/errors.h"
#include "host/host_app.h"
#include "reading/read_drawing.h"
#include "sheets/outlines.h"
#include "sheets/pair_table.h"
#include "sheets/renumber.h"
#include "sheets/sheet_layers.h"
#include "sheets/sheet_names.h"
#include "sheets/work_outlines.h"

namespace kroki::sheets {

using host::HostEnumSet;
using host::HostObject;
using host::HostPolyline;
using host::HostWorldType;

namespace {

constexpr int kWorkLayerColour = 3;
constexpr int kCopyLineType = 1;    // line type of the parcel copies
constexpr int kMergedLineType = 3;  // line type of merged outlines

// The locale's long time text (HH:MM:SS in the C locale), as the log lines
// of the division end.
std::string LongTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  const std::size_t length = std::strftime(text, sizeof text, "%X", &local);
  return std::string(text, length);
}

std::string Sql(std::initializer_list<std::string> parts) {
  std::string sql;
  for (const std::string& part : parts) sql += part;
  return sql;
}

int EnsureWorkLayer(host::HostApp& host) {
  const int existing = host.Layers().IndexOf(kWorkLayer);
  return existing >= 0 ? existing : host.Layers().AddLayer(kWorkLayer, kWorkLayerColour);
}

// The layer set of a role layer: the −1 of a missing layer matches nothing.
HostEnumSet RoleLayerSet(host::HostApp& host, const std::string& layer_name) {
  return HostEnumSet{layer_name.empty() ? -1 : host.Layers().IndexOf(layer_name)};
}

// Boxes of the block outlines by name: the first object of each name on
// the block layer, as a scan meets it.
std::map<std::string, HostWorldType> BlockBoxes(app::Workspace& workspace) {
  std::map<std::string, HostWorldType> boxes;
  host::HostApp& host = workspace.Host();
  host::HostScan scan = host.BeginScan(std::nullopt, RoleLayerSet(host, workspace.Roles().RoleBlockLayer),
                                       HostEnumSet{host::kTypePolyline});
  while (scan.Next()) boxes.try_emplace(scan.Current().Name(), scan.Current().Extent());
  return boxes;
}

std::optional<HostWorldType> BlockBox(app::Workspace& workspace, const std::string& block) {
  const auto boxes = BlockBoxes(workspace);
  const auto found = boxes.find(block);
  if (found == boxes.end()) return std::nullopt;
  return found->second;
}

// The copy of a ring without holes: vertex 0; every later vertex but the
// last unless it repeats the vertex before it; the last unless it repeats
// vertex 0.
HostPolyline CleanCopy(const HostPolyline& ring) {
  HostPolyline copy;
  const int n = ring.VertexCount();
  if (n == 0) return copy;
  copy.AddVertex(ring.Vertex(0));
  for (int i = 1; i < n - 1; ++i) {
    if (!ring.Vertex(i).SameAs(ring.Vertex(i - 1))) copy.AddVertex(ring.Vertex(i));
  }
  if (n > 1 && !ring.Vertex(n - 1).SameAs(ring.Vertex(0))) copy.AddVertex(ring.Vertex(n - 1));
  copy.SetClosed(true);
  return copy;
}

// True when inner's box lies within outer's: a cheap test before the
// exact containment.
bool BoxWithin(const HostWorldType& inner, const HostWorldType& outer) {
  return !inner.IsNull() && outer.ContainsPoint(inner.LowerCorner()) && outer.ContainsPoint(inner.UpperCorner());
}

// The division of one block: its working outlines, its pair table and the
// statements on ParselGeo, prepared once.
class BlockDivision {
 public:
  BlockDivision(app::Workspace& workspace, WorkOutlines& outlines, std::string block)
      : ws_(workspace),
        host_(workspace.Host()),
        outlines_(outlines),
        block_(std::move(block)),
        pairs_(workspace, outlines, block_),
        join_sheet_(
            workspace.Database().Prepare(Sql({"UPDATE ", db::table::kParselGeo, " SET krkno = ?1 WHERE ADI = ?2"}))),
        move_members_(
            workspace.Database().Prepare(Sql({"UPDATE ", db::table::kParselGeo, " SET krkno = ?1 WHERE krkno = ?2"}))) {
  }

  int Copy(const std::optional<HostWorldType>& block_box);
  void Absorb(const HostPolyline& outline, const std::string& name);
  int BuildPairs() { return pairs_.Build(ws_.Window().cxNcUnion); }
  bool MergeBestPartner(const std::string& candidate);
  void MergeOutlines(const std::string& a, const std::string& b);
  void Refresh(const std::string& a, const std::string& b, const HostWorldType& window) {
    pairs_.Refresh(a, b, window);
  }
  // Merges until no candidate is left. A candidate that cannot be merged
  // (no partner in the ranking, its partner's outline missing, a failing
  // merge) would be chosen again forever: it is logged and passed over.
  void MergeAll();

 private:
  app::Workspace& ws_;
  host::HostApp& host_;
  WorkOutlines& outlines_;
  std::string block_;
  PairTable pairs_;
  db::Statement join_sheet_;
  db::Statement move_members_;
};

int BlockDivision::Copy(const std::optional<HostWorldType>& block_box) {
  if (!block_box) return 0;
  const std::size_t block_length = Utf8Length(block_);
  std::vector<int> copies;
  {
    host::HostScan scan =
        host_.BeginScan(*block_box, RoleLayerSet(host_, ws_.Roles().RoleParcelLayer), HostEnumSet{host::kTypePolyline});
    HostObject parcel;
    while (scan.NextObject(parcel)) {
      if (FirstCharacters(parcel.Name(), block_length) != block_) continue;
      const host::HostComplexPoly& area = parcel.ComplexPolygon();
      if (area.Holes().empty()) {
        const HostPolyline copy = CleanCopy(parcel.Polyline());
        if (copy.VertexCount() > 0) copies.push_back(outlines_.Add(parcel.Name(), kCopyLineType, copy));
      } else {
        for (const HostPolyline& ring : area.OuterRings()) {
          copies.push_back(outlines_.Add(parcel.Name(), kCopyLineType, ring));
        }
      }
    }
  }
  for (int index : copies) {
    if (!outlines_.Holds(index)) continue;  // absorbed by an earlier copy
    const HostObject copy = outlines_.Read(index);
    Absorb(copy.Polyline(), copy.Name());
  }
  return static_cast<int>(copies.size());
}

void BlockDivision::Absorb(const HostPolyline& outline, const std::string& name) {
  const HostWorldType box = outline.Extent();
  // Only a parcel of the same block is absorbed: the block parts of the
  // names agree (10/5 takes 10/12 but not 105/1).
  const std::string block = BlockOfName(name);
  std::vector<std::pair<int, std::string>> enclosed;
  {
    host::HostScan scan = host_.BeginScan(box, HostEnumSet{outlines_.Layer()}, HostEnumSet{host::kTypePolyline});
    HostObject other;
    while (scan.NextObject(other)) {
      if (other.Name() == name || BlockOfName(other.Name()) != block) continue;
      if (!BoxWithin(other.Extent(), box) || !outline.Contains(other.Polyline())) continue;
      enclosed.emplace_back(scan.CurrentIndex(), other.Name());
    }
  }
  for (const auto& [index, other_name] : enclosed) {
    join_sheet_.BindAll(name, other_name).Run();
    outlines_.Delete(index);
  }
}

bool BlockDivision::MergeBestPartner(const std::string& candidate) {
  app::UiPort& ui = ws_.Ui();
  std::string partner;
  HostWorldType window;
  bool merged = false;
  try {
    if (const std::optional<int> found = outlines_.Find(candidate)) {
      window = outlines_.Read(*found).Extent();
      partner = pairs_.BestPartner(candidate).value_or("");
      if (!partner.empty()) {
        if (const std::optional<int> partner_index = outlines_.FindWithin(partner, window)) {
          const HostWorldType partner_box = outlines_.Read(*partner_index).Extent();
          MergeOutlines(candidate, partner);
          window.Include(partner_box);
          join_sheet_.BindAll(candidate, partner).Run();
          move_members_.BindAll(candidate, partner).Run();
          merged = true;
        }
      }
    }
  } catch (const std::exception& e) {
    ui.Error(std::string(division_text::kError) + e.what());
  }
  try {
    pairs_.Refresh(candidate, partner, window);
  } catch (const std::exception& e) {
    ui.Error(std::string(division_text::kError) + e.what());
  }
  return merged;
}

void BlockDivision::MergeOutlines(const std::string& a, const std::string& b) {
  const std::optional<int> a_index = outlines_.Find(a);
  if (!a_index) throw host::HostError(std::string(kWorkLayer) + " tabakasında " + a + " bulunamadı");
  const HostObject first = outlines_.Read(*a_index);
  const std::optional<int> b_index = outlines_.FindWithin(b, first.Extent());
  if (!b_index) throw host::HostError(std::string(kWorkLayer) + " tabakasında " + a + " yanında " + b + " bulunamadı");
  const HostObject second = outlines_.Read(*b_index);

  HostPolyline united;
  if (ws_.Window().cxNcUnion) {
    host::HostPolyList pieces;
    first.Polyline().BooleanOp(second.Polyline(), host::BoolOp::kUnion, pieces);
    if (pieces.Count() > 0) united = pieces.Item(0);
  } else {
    united = app::Toolkit(ws_).UnionOutlines(first.Polyline(), second.Polyline());
  }
  if (united.VertexCount() < 3) throw host::HostError("boş birleşim: " + a + " + " + b);
  outlines_.Add(a, kMergedLineType, united);
  outlines_.Delete(*a_index);
  outlines_.Delete(*b_index);
}

void BlockDivision::MergeAll() {
  // Every round either merges (one outline fewer) or passes a name over for
  // good, so the rounds are bounded; the limit guards against a table that
  // keeps offering what it cannot deliver.
  const std::size_t limit = 2 * outlines_.OfBlock(block_).size() + 16;
  std::set<std::string> passed_over;
  std::size_t rounds = 0;
  while (const std::optional<std::string> candidate = pairs_.NextCandidate(passed_over)) {
    if (++rounds > limit) {
      throw std::runtime_error(block_ + " Nolu adanın bölümlemesi ilerlemiyor (" + std::to_string(rounds) +
                               " tur, aday " + *candidate + ")");
    }
    if (!MergeBestPartner(*candidate)) {
      passed_over.insert(*candidate);
      ws_.Ui().Log(*candidate + division_text::kNotMerged);
    }
  }
}

// One ticked block, steps 2 to 11 of the operation, in one transaction.
// The transaction is committed also when a step fails, so that the
// database keeps what the drawing already shows.
void DivideBlock(app::Workspace& workspace, const std::string& block, const std::optional<HostWorldType>& block_box,
                 const SheetLayerIndex& earlier) {
  app::UiPort& ui = workspace.Ui();
  db::Database& database = workspace.Database();
  db::Transaction transaction(database);
  try {
    database.Prepare(Sql({"UPDATE ", db::table::kParselGeo, " SET krkno = NULL WHERE ADA = ?1"})).BindAll(block).Run();
    ClearOldDivisions(workspace, block, &earlier);
    host::HostApp& host = workspace.Host();
    const int layer = EnsureWorkLayer(host);
    host.SetCurrentLayer(layer);
    WorkOutlines outlines(host, layer);
    BlockDivision division(workspace, outlines, block);
    division.Copy(block_box);
    ui.Log(block + division_text::kBlockStarted + LongTimeText());
    division.BuildPairs();
    ui.Log(block + division_text::kPairsBuilt + LongTimeText());
    division.MergeAll();
    ui.Log(block + division_text::kMerged + LongTimeText());
    DrawSheetOutlines(workspace, block, TableRebuild::kDeferred, &earlier);
    ui.Log(block + division_text::kOutlinesDrawn + LongTimeText());
    const int sheets = CountSheets(workspace);
    RenumberSheets(workspace, block, &earlier);
    ui.Log(std::string(division_text::kBlockDone) + std::to_string(sheets) + division_text::kSheetCount);
  } catch (...) {
    try {
      transaction.Commit();
    } catch (const std::exception&) {
      // The step's own error is the one to report.
    }
    throw;
  }
  transaction.Commit();
}

// A division of one block for a step called on its own: the working
// outlines as the layer holds them now (none when it is missing).
struct StandaloneStep {
  StandaloneStep(app::Workspace& workspace, const std::string& block)
      : outlines(workspace.Host(), workspace.Host().Layers().IndexOf(kWorkLayer)),
        division(workspace, outlines, block) {
    outlines.LoadLayer();
  }
  WorkOutlines outlines;
  BlockDivision division;
};

}  // namespace

void btnAdabolClick(app::Workspace& workspace) {
  app::UiPort& ui = workspace.Ui();
  std::string block;  // the block being divided, for the log lines
  ui.ProcessEvents();
  ui.Log(block + division_text::kStart + LongTimeText());
  try {
    if (!workspace.DrawingRead()) {
      // The read refills the block list; the ticks are what the user asked
      // to divide, so they are carried over.
      const std::vector<std::string> ticked = workspace.adalistbox().Checked();
      reading::ReadDrawing(workspace);
      workspace.adalistbox().Check(ticked);
    }
    workspace.ResolveRoles();
    host::HostLayers& layers = workspace.Host().Layers();
    if (const int bbox = layers.IndexOf(kBBoxLayer); bbox > 0) layers.DeleteLayer(bbox, true);
    const std::map<std::string, HostWorldType> block_boxes = BlockBoxes(workspace);
    // The outlines of earlier divisions, by block, wherever they lie.
    const SheetLayerIndex earlier = SheetLayerIndex::Read(workspace.Host());
    const std::vector<std::string> ticked_blocks = workspace.adalistbox().Checked();
    for (std::size_t i = 0; i < ticked_blocks.size(); ++i) {
      // A stop asked for between blocks: the blocks divided so far are
      // kept whole.
      ui.ProcessEvents();
      if (ui.StopRequested()) {
        ui.Log(std::to_string(i) + "/" + std::to_string(ticked_blocks.size()) + division_text::kStopped +
               ticked_blocks[i]);
        break;
      }
      const std::string& ticked = ticked_blocks[i];
      workspace.ResolveRoles();
      block = ticked;
      workspace.SetCurrentBlock(block);
      const auto box = block_boxes.find(block);
      DivideBlock(workspace, block, box == block_boxes.end() ? std::nullopt : std::optional<HostWorldType>(box->second),
                  earlier);
    }
  } catch (const std::exception& e) {
    ui.Error(std::string(division_text::kError) + e.what());
  }
  // The sheet table is rebuilt once for the whole run, after the last
  // block's renumbering and also after an error, so that parselkume agrees
  // with the outlines in the drawing.
  if (!block.empty()) {
    try {
      RebuildSheetTable(workspace);
    } catch (const std::exception& e) {
      ui.Error(std::string(division_text::kError) + e.what());
    }
  }
  ui.Log(block + division_text::kFinished + LongTimeText());
  workspace.Host().Redraw();
}

int CopyParcelsToWorkLayer(app::Workspace& workspace, const std::string& block) {
  host::HostApp& host = workspace.Host();
  const std::optional<HostWorldType> box = BlockBox(workspace, block);
  const int layer = EnsureWorkLayer(host);
  host.SetCurrentLayer(layer);
  WorkOutlines outlines(host, layer);
  BlockDivision division(workspace, outlines, block);
  return division.Copy(box);
}

void AbsorbEnclosedParcels(app::Workspace& workspace, const HostPolyline& outline, const std::string& name) {
  StandaloneStep step(workspace, BlockOfName(name));
  step.division.Absorb(outline, name);
}

int BuildPairTable(app::Workspace& workspace, const std::string& block) {
  StandaloneStep step(workspace, block);
  db::Transaction transaction(workspace.Database());
  const int rows = step.division.BuildPairs();
  transaction.Commit();
  return rows;
}

bool MergeBestPartner(app::Workspace& workspace, const std::string& block, const std::string& candidate) {
  StandaloneStep step(workspace, block);
  return step.division.MergeBestPartner(candidate);
}

void MergeSheetOutlines(app::Workspace& workspace, const std::string& a, const std::string& b) {
  StandaloneStep step(workspace, BlockOfName(a));
  step.division.MergeOutlines(a, b);
}

void RefreshPairRows(app::Workspace& workspace, const std::string& block, const std::string& a, const std::string& b,
                     const HostWorldType& window) {
  StandaloneStep step(workspace, block);
  step.division.Refresh(a, b, window);
}

}  // namespace kroki::sheets
