// The pair table parselBBdetay of the automatic division: one row per
// ordered pair of neighbouring working outlines of a block, with the
// figures the ranking query qrparam1 scores, and the two selections that
// drive the merging (the next candidate, its best partner).
#pragma once

#include <optional>
#include <set>
#include <string>

#include "app/workspace.h"
#include "db/database.h"
#include "sheets/work_outlines.h"

namespace kroki::sheets {

// Rounds to two decimals, halves to even on the value times 100.
double RoundHalfEven2(double value);

// How a row's areas are scaled. The initial fill of a block divides the
// union's and its box's areas by Koor_digit and multiplies their ratio by
// it (with Koor_digit 100: hundreds of m² and a percentage); rows written
// after a merge hold m² and the plain ratio.
enum class PairScale { kInitial, kRefreshed };

// The figures of one pair (A, B) of outlines before scaling.
struct PairFigures {
  double union_area = 0.0;  // area of the union, m² (unsigned)
  double box_area = 0.0;    // area of the union's bounding box, m²
  double sow = 0.0;         // |EBOran - long side / short side| of that box
  double komsu = 0.0;       // length of the shared border, m (rounded to 2 decimals)
};

// The pair table of one block and the statements that read and write it,
// prepared once. Reads Koor_digit, MaxObje and EBOran of the current
// profile when made; throws geometry::ToolkitError for a Koor_digit below 1.
class PairTable {
 public:
  PairTable(app::Workspace& workspace, WorkOutlines& outlines, std::string block);

  const std::string& Block() const { return block_; }
  int MaxObje() const { return max_obje_; }

  // `BuildPairTable`: empties the table and fills it with both directions
  // of every pair of the block's outlines whose boxes touch, the union made
  // by the host (cxNcUnion) or the toolkit; a row only when its first
  // outline's area is above 0. Returns the number of rows.
  int Build(bool host_union);

  // `RefreshPairRows`: deletes the rows of a and b (either column), then
  // writes both directions for every neighbour of the outline named a
  // found within window, always with the toolkit's union and without the
  // Koor_digit factor. b may be empty. Shows "Parsel Tabakası Yok" when the
  // working layer is gone.
  void Refresh(const std::string& a, const std::string& b, const host::HostWorldType& window);

  // The candidate: the name of the mergeable outline (komsu > 0, load
  // below MaxObje, name beginning with the block number) with the smallest
  // area, ties by name; names in `excluded` are passed over.
  std::optional<std::string> NextCandidate(const std::set<std::string>& excluded);
  // The candidate's partner: among its mergeable rows, the one qrparam1
  // scores highest (ties by name); nothing when it has none.
  std::optional<std::string> BestPartner(const std::string& candidate);

  // The figures of the pair; host_union chooses the host's union (its
  // first piece) over the toolkit's.
  PairFigures Measure(const host::HostObject& a, const host::HostObject& b, bool host_union) const;
  // Sum of ParselGeo.kroki over the parcels named a or b or belonging to
  // the sheet of a or b.
  int Load(const std::string& a, const std::string& b);

 private:
  void Insert(const std::string& first, double first_area, const std::string& second, const PairFigures& figures,
              int load, PairScale scale);

  app::Workspace& workspace_;
  WorkOutlines& outlines_;
  std::string block_;
  double k_ = 1.0;
  int max_obje_ = 0;
  double eb_oran_ = 0.0;
  db::Statement insert_;
  db::Statement load_;
  db::Statement delete_first_;
  db::Statement delete_second_;
  db::Statement candidates_;
  db::Statement partner_;
};

}  // namespace kroki::sheets
