/*
 * Fills the pair table of one block and picks merge candidates and partners from it. The full
 * build and the refresh share one path: a scan finds outlines whose boxes touch, their union and
 * shared border are measured, the load of both sheets is summed from ParselGeo, and rows go in for
 * either direction. The selections work on those rows, so the table must be built first and
 * refreshed after a merge, once ParselGeo and the outlines reflect it. The prepared statements are
 * shared between calls, so the reading methods reset theirs before returning.
 */
#include "sheets/pair_table.h"

#include <cmath>
#include <set>
#include <utility>

#include "app/toolkit.h"
#include "db/names.h"
#include "sheets/sheet_layers.h"
#include "sheets/sheet_names.h"

namespace kroki::sheets {

using host::HostCoord;
using host::HostEnumSet;
using host::HostObject;
using host::HostPolyline;
using host::HostWorldType;

namespace {

constexpr const char* kNoWorkLayerMessage = "Parsel Tabakası Yok";

std::string SqlOf(std::initializer_list<std::string> parts) {
  std::string sql;
  for (const std::string& part : parts) sql += part;
  return sql;
}

// A figure as stored: NULL when it is not a number (a degenerate union).
db::Value Stored(double value) {
  if (!std::isfinite(value)) return {};
  return RoundHalfEven2(value);
}

}  // namespace

// Under the default rounding mode 0.125 becomes 12.5, then 12, and gives 0.12, while 0.375 gives
// 0.38.
double RoundHalfEven2(double value) { return std::nearbyint(value * 100.0) / 100.0; }

// The scale, MaxObje and EBOran are copied here, so a later profile change does not reach an
// existing table. The workspace and the outlines are held by reference and must outlive it. An
// outline has one row per neighbour; the grouping in the candidate query folds these into one.
PairTable::PairTable(app::Workspace& workspace, WorkOutlines& outlines, std::string block)
    : workspace_(workspace),
      outlines_(outlines),
      block_(std::move(block)),
      k_(static_cast<double>(app::Toolkit(workspace).Scale())),
      max_obje_(workspace.Profile().MaxObje()),
      eb_oran_(workspace.Profile().EBOran()),
      insert_(workspace.Database().Prepare(
          SqlOf({"INSERT INTO ", db::table::kParselBBdetay,
                 " (adi, bbalan, overlapadi, ovelapalan, overlapOran, sumoverlapalan, sow, kroki, komsu) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"}))),
      load_(workspace.Database().Prepare(SqlOf({"SELECT COALESCE(SUM(kroki), 0) FROM ", db::table::kParselGeo,
                                                " WHERE ADI IN (?1, ?2) OR krkno IN (?1, ?2)"}))),
      delete_first_(
          workspace.Database().Prepare(SqlOf({"DELETE FROM ", db::table::kParselBBdetay, " WHERE adi IN (?1, ?2)"}))),
      delete_second_(workspace.Database().Prepare(
          SqlOf({"DELETE FROM ", db::table::kParselBBdetay, " WHERE overlapadi IN (?1, ?2)"}))),
      // The pair table holds one block at a time, so this reads a few
      // hundred rows at most.
      candidates_(workspace.Database().Prepare(SqlOf({"SELECT adi FROM ", db::table::kParselBBdetay,
                                                      " WHERE substr(adi, 1, ?1) = ?2 AND komsu > 0 AND kroki < ?3 "
                                                      "GROUP BY adi, bbalan ORDER BY bbalan, adi"}))),
      partner_(workspace.Database().Prepare(
          SqlOf({"SELECT p.overlapadi FROM ", db::table::kParselBBdetay, " AS p JOIN ", db::table::kQrParam1,
                 " AS q ON q.adi = p.adi AND q.overlapadi = p.overlapadi "
                 "WHERE p.adi = ?1 AND p.komsu > 0 AND p.kroki < ?2 "
                 "GROUP BY p.adi, p.overlapadi, q.Oranti ORDER BY q.Oranti DESC, p.overlapadi LIMIT 1"}))) {}

PairFigures PairTable::Measure(const HostObject& a, const HostObject& b, bool host_union) const {
  const geometry::PolygonToolkit toolkit = app::Toolkit(workspace_);
  PairFigures figures;
  const std::optional<HostPolyline> common = toolkit.CommonPart(a, b);
  // Outlines that share no border get 0, which keeps the pair out of both selections, as they ask
  // for komsu > 0. The rounding does the same to a border of 0.004.
  figures.komsu = common ? RoundHalfEven2(common->Length(false)) : 0.0;

  HostPolyline united;
  if (host_union) {
    host::HostPolyList pieces;
    a.Polyline().BooleanOp(b.Polyline(), host::BoolOp::kUnion, pieces);
    if (pieces.Count() > 0) united = pieces.Item(0);
  } else {
    united = toolkit.UnionOutlines(a.Polyline(), b.Polyline());
  }
  // The ring's orientation is the union's business (the host's and the
  // toolkit's unions run opposite ways), so the area is taken unsigned:
  // a signed one would turn the fill ratio, and with it the ranking, round.
  figures.union_area = std::fabs(united.SignedArea());
  const HostWorldType box = united.Extent();
  figures.box_area = box.Area();
  const HostCoord& low = box.LowerCorner();
  const HostCoord& high = box.UpperCorner();
  const host::HostMath& math = workspace_.Host().Math();
  const double along_x = math.Distance(low, HostCoord(high.X(), low.Y()), 0);
  const double along_y = math.Distance(low, HostCoord(low.X(), high.Y()), 0);
  // Dividing the longer side by the shorter makes the ratio independent of the box's direction:
  // 200 by 100 and 100 by 200 both give 2, and with EBOran 1.5 a sow of 0.5. A box with a side of
  // zero gives no finite ratio, and Stored then writes NULL.
  const double ratio = along_x < along_y ? along_y / along_x : along_x / along_y;
  figures.sow = std::fabs(eb_oran_ - ratio);
  return figures;
}

// A parcel row that matches by both ADI and krkno is still summed once, and no matching row gives
// 0.
int PairTable::Load(const std::string& a, const std::string& b) {
  load_.BindAll(a, b);
  const int load = load_.Step() ? static_cast<int>(load_.Int(0)) : 0;
  load_.Reset();
  return load;
}

// The column names mislead: ovelapalan takes the union's area and sumoverlapalan that of its box.
// With Koor_digit 100, a union of 5000 in a box of 8000 is stored as 50, 62.5 and 80 by the
// initial fill, but as 5000, 0.62 and 8000 by a refresh. The first outline's own area is neither
// scaled nor rounded.
void PairTable::Insert(const std::string& first, double first_area, const std::string& second,
                       const PairFigures& figures, int load, PairScale scale) {
  const double k = scale == PairScale::kInitial ? k_ : 1.0;
  insert_.Reset();
  insert_.Bind(1, first)
      .Bind(2, first_area)
      .Bind(3, second)
      .Bind(4, Stored(figures.union_area / k))
      .Bind(5, Stored(k * figures.union_area / figures.box_area))
      .Bind(6, Stored(figures.box_area / k))
      .Bind(7, Stored(figures.sow))
      .Bind(8, std::int64_t{load})
      .Bind(9, Stored(figures.komsu));
  insert_.Run();
}

int PairTable::Build(bool host_union) {
  db::Database& database = workspace_.Database();
  database.Exec(SqlOf({"DELETE FROM ", db::table::kParselBBdetay}));
  const std::vector<int> block_outlines = outlines_.OfBlock(block_);
  // A neighbour with a lower index is skipped only when it is in this set, because the outer loop
  // covers it as well. One outside the set never becomes a, so its pair has to be written now.
  const std::set<int> of_block(block_outlines.begin(), block_outlines.end());
  host::HostApp& host = workspace_.Host();
  int rows = 0;
  for (int a_index : block_outlines) {
    if (!outlines_.Holds(a_index)) continue;
    const HostObject a = host.ReadObject(a_index);
    const HostWorldType a_box = a.Extent();
    host::HostScan scan = host.BeginScan(a_box, HostEnumSet{outlines_.Layer()}, HostEnumSet{host::kTypePolyline});
    HostObject b;
    while (scan.NextObject(b)) {
      const int b_index = scan.CurrentIndex();
      if (BlockOfName(b.Name()) != block_ || b.Name() == a.Name() || !b.Extent().Intersects(a_box)) continue;
      // Both directions are written when the pair is met first; the scan
      // around b (boxes touching is symmetric) meets a again.
      if (b_index < a_index && of_block.count(b_index) > 0) continue;
      const PairFigures figures = Measure(a, b, host_union);
      const int load = Load(a.Name(), b.Name());
      // bbalan is the first sort key of the candidates, so a row with area 0 would come up before
      // real outlines.
      if (a.Area() > 0) {
        Insert(a.Name(), a.Area(), b.Name(), figures, load, PairScale::kInitial);
        ++rows;
      }
      if (b.Area() > 0) {
        Insert(b.Name(), b.Area(), a.Name(), figures, load, PairScale::kInitial);
        ++rows;
      }
    }
  }
  return rows;
}

// The deletions come first and stand even when the layer or the outline named a is not found. Load
// reads ParselGeo during the call, so a merge's new sheet membership must be stored beforehand.
void PairTable::Refresh(const std::string& a, const std::string& b, const HostWorldType& window) {
  delete_first_.BindAll(a, b).Run();
  delete_second_.BindAll(a, b).Run();
  host::HostApp& host = workspace_.Host();
  if (host.Layers().IndexOf(kWorkLayer) < 0) {
    workspace_.Ui().Information(kNoWorkLayerMessage);
    return;
  }
  // The window serves only to locate a; its neighbours come from a scan of its own box.
  const std::optional<int> a_index = outlines_.FindWithin(a, window);
  if (!a_index) return;
  const HostObject outline = host.ReadObject(*a_index);
  const HostWorldType box = outline.Extent();
  host::HostScan scan = host.BeginScan(box, HostEnumSet{outlines_.Layer()}, HostEnumSet{host::kTypePolyline});
  HostObject neighbour;
  while (scan.NextObject(neighbour)) {
    if (BlockOfName(neighbour.Name()) != block_ || neighbour.Name() == a || !neighbour.Extent().Intersects(box)) {
      continue;
    }
    const PairFigures figures = Measure(outline, neighbour, false);
    const int load = Load(a, neighbour.Name());
    Insert(a, outline.Area(), neighbour.Name(), figures, load, PairScale::kRefreshed);
    Insert(neighbour.Name(), neighbour.Area(), a, figures, load, PairScale::kRefreshed);
  }
}

std::optional<std::string> PairTable::NextCandidate(const std::set<std::string>& excluded) {
  // SQLite's substr counts characters in text, not bytes, so a block name with non-ASCII letters
  // needs its length in characters to match.
  candidates_.BindAll(static_cast<std::int64_t>(Utf8Length(block_)), block_, max_obje_);
  std::optional<std::string> candidate;
  while (candidates_.Step()) {
    std::string name = candidates_.Text(0);
    if (excluded.count(name) == 0) {
      candidate = std::move(name);
      break;
    }
  }
  // The loop may stop with rows still unread, and the reset ends that read before the table is
  // written again.
  candidates_.Reset();
  return candidate;
}

// The load tested is that of the pair together, so with MaxObje 40 a partner bringing it to 39
// qualifies and one bringing it to 40 does not.
std::optional<std::string> PairTable::BestPartner(const std::string& candidate) {
  partner_.BindAll(candidate, max_obje_);
  std::optional<std::string> partner;
  if (partner_.Step()) partner = partner_.Text(0);
  partner_.Reset();
  return partner;
}

}  // namespace kroki::sheets
