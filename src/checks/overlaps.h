// Overlapping parcels ("Çakışan Parseller"): AKontrolList.
#pragma once

#include <atomic>
#include <exception>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/workspace.h"
#include "host/object.h"

namespace kroki::checks {

// Lists every pair of parcels of the parcel-area layer whose areas
// overlap, once per pair (the second at the higher drawing index), one
// AKontrolList row per piece of their common part with an area above 0:
// "Parseller Çakışıyor", both names and drawing positions, the piece's
// area in m² (holes of the piece cut) to three decimals; a common part
// that lies within a micrometre of the boundary of one of them is rounding
// of shared sides, not an overlap (PreparedArea::Overlap). A parcel is its
// whole area: all its outer rings, less its holes (HostComplexPoly), so a
// parcel lying in another's hole overlaps nothing. Parcels that only share
// edges or corners give no row. A pair that fails is logged as "P___Q" and
// the scan goes on. The rows are added to what the table holds (RunChecks empties
// it). last_parcel, when given, follows the name of the parcel being
// examined, for the caller's error line. Returns the rows added.
int CheckOverlaps(app::Workspace& workspace, std::string* last_parcel = nullptr);

// CheckOverlaps in two halves, so that its geometry runs on a thread of its
// own while the caller goes on with other work on the drawing (RunChecks
// checks the points meanwhile). The constructor reads the parcels and the
// pairs whose boxes meet on the caller's thread, which owns the drawing,
// and starts the thread on copies of them; Finish waits for it, then adds
// the rows and logs the failed pairs, in the order CheckOverlaps gives
// them, and rethrows what stopped the thread. The destructor stops the
// thread at the next pair and waits for it.
class OverlapCheck {
 public:
  explicit OverlapCheck(app::Workspace& workspace);
  ~OverlapCheck();
  OverlapCheck(const OverlapCheck&) = delete;
  OverlapCheck& operator=(const OverlapCheck&) = delete;

  // The rows added; last_parcel as for CheckOverlaps. Call once.
  int Finish(std::string* last_parcel = nullptr);
  // The name of the last parcel the constructor read (empty for none).
  std::string LastParcelRead() const { return parcels_.empty() ? std::string() : parcels_.back().object.Name(); }

 private:
  struct Parcel {
    int index;  // drawing index
    host::HostObject object;
    std::vector<int> neighbours;  // positions in parcels_ of higher drawing index whose boxes meet this one's
  };
  struct Found {
    int p;
    int q;
    double area;
  };
  void Work();

  app::Workspace& workspace_;
  std::vector<Parcel> parcels_;  // in ascending drawing index
  // Written by the thread, read after it ended.
  std::vector<Found> found_;
  std::vector<std::pair<int, int>> failed_;
  int reached_ = -1;
  std::exception_ptr error_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::thread worker_;
};

}  // namespace kroki::checks
