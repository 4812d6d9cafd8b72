#include "checks/overlaps.h"

#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "checks/check_rules.h"
#include "checks/check_texts.h"
#include "db/names.h"
#include "host/host_app.h"
#include "host/prepared_area.h"

namespace kroki::checks {
namespace {

using host::HostEnumSet;
using host::HostObject;

constexpr std::chrono::milliseconds kWaitStep{20};  // between window events while waiting for the thread

}  // namespace

OverlapCheck::OverlapCheck(app::Workspace& workspace) : workspace_(workspace) {
  host::HostApp& host = workspace.Host();
  const std::string& parcel_layer_name = workspace.Roles().RoleParcelLayer;
  const int parcel_layer = parcel_layer_name.empty() ? -1 : host.Layers().IndexOf(parcel_layer_name);
  if (parcel_layer < 0) return;
  const HostEnumSet layers{parcel_layer};
  const HostEnumSet areas{host::kTypePolyline};
  // The parcels are copied, so that the thread reads nothing the caller
  // may change meanwhile (the points check writes to the drawing), and
  // each one's neighbours are found here, by the drawing's own index.
  std::unordered_map<int, int> position;
  {
    host::HostScan scan = host.BeginScan(std::nullopt, layers, areas);
    HostObject parcel;
    while (scan.NextObject(parcel)) {
      position.emplace(scan.CurrentIndex(), static_cast<int>(parcels_.size()));
      parcels_.push_back({scan.CurrentIndex(), std::move(parcel), {}});
    }
  }
  for (Parcel& p : parcels_) {
    host::HostScan neighbours = host.BeginScan(p.object.Extent(), layers, areas);
    while (neighbours.Next()) {
      if (neighbours.CurrentIndex() > p.index) p.neighbours.push_back(position.at(neighbours.CurrentIndex()));
    }
  }
  worker_ = std::thread([this] { Work(); });
}

OverlapCheck::~OverlapCheck() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

void OverlapCheck::Work() {
  // Each parcel is made into the geometry engine's form once, not once per
  // pair: a parcel of a million vertices costs far more to make (and to
  // check valid) than its common part with a small neighbour. A parcel met
  // as a neighbour is kept until the scan, in ascending drawing index,
  // reaches it as the parcel examined; after that no pair needs it.
  std::map<int, std::unique_ptr<host::PreparedArea>> prepared;
  const auto prepare = [&](int at) -> const host::PreparedArea& {
    std::unique_ptr<host::PreparedArea>& slot = prepared[at];
    if (!slot)
      slot = std::make_unique<host::PreparedArea>(parcels_[static_cast<std::size_t>(at)].object.ComplexPolygon());
    return *slot;
  };
  try {
    for (int p = 0; p < static_cast<int>(parcels_.size()) && !stop_; ++p) {
      reached_ = p;
      prepared.erase(prepared.begin(), prepared.lower_bound(p));
      const host::PreparedArea& p_area = prepare(p);
      for (int q : parcels_[static_cast<std::size_t>(p)].neighbours) {
        try {
          // The whole areas meet: holes cut and every outer ring counts, so
          // a parcel in another's courtyard overlaps it only where it
          // reaches past the courtyard.
          for (const host::HostComplexPoly& piece : p_area.Overlap(prepare(q))) {
            const double area = piece.Area();
            if (area > 0.0) found_.push_back({p, q, Rounded(area, 3)});
          }
        } catch (const std::exception&) {
          failed_.emplace_back(p, q);
        }
      }
    }
  } catch (...) {
    error_ = std::current_exception();
  }
  done_ = true;
}

int OverlapCheck::Finish(std::string* last_parcel) {
  // The window stays responsive while the thread finishes.
  while (worker_.joinable() && !done_) {
    workspace_.Ui().ProcessEvents();
    std::this_thread::sleep_for(kWaitStep);
  }
  if (worker_.joinable()) worker_.join();
  const auto name = [&](int at) -> const std::string& { return parcels_[static_cast<std::size_t>(at)].object.Name(); };
  const auto drawing_index = [&](int at) { return parcels_[static_cast<std::size_t>(at)].index; };
  if (last_parcel && reached_ >= 0) *last_parcel = name(reached_);
  app::UiPort& ui = workspace_.Ui();
  for (const auto& [p, q] : failed_) ui.Log(name(p) + text::kPairSeparator + name(q));
  int rows = 0;
  if (!found_.empty()) {
    db::Statement insert = workspace_.Database().Prepare(
        std::string("INSERT INTO ") + db::table::kAKontrolList +
        " (HATATIP, PARSEL1, PARSEL1Pos, PARSEL2, PARSEL2Pos, CAKISMA) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (const Found& f : found_) {
      insert.BindAll(text::kParcelsOverlap, name(f.p), drawing_index(f.p), name(f.q), drawing_index(f.q), f.area).Run();
      ++rows;
    }
  }
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  return rows;
}

int CheckOverlaps(app::Workspace& workspace, std::string* last_parcel) {
  OverlapCheck check(workspace);
  return check.Finish(last_parcel);
}

}  // namespace kroki::checks
