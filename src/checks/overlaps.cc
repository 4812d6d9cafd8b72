#include "checks/overlaps.h"

#include <exception>
#include <map>
#include <memory>

#include "checks/check_rules.h"
#include "checks/check_texts.h"
#include "db/names.h"
#include "host/host_app.h"
#include "host/prepared_area.h"

namespace kroki::checks {
namespace {

using host::HostEnumSet;
using host::HostObject;

constexpr int kParcelsBetweenEvents = 256;  // parcels between window events

}  // namespace

int CheckOverlaps(app::Workspace& workspace, std::string* last_parcel) {
  host::HostApp& host = workspace.Host();
  app::UiPort& ui = workspace.Ui();
  const std::string& parcel_layer_name = workspace.Roles().RoleParcelLayer;
  const int parcel_layer = parcel_layer_name.empty() ? -1 : host.Layers().IndexOf(parcel_layer_name);
  if (parcel_layer < 0) return 0;

  db::Statement insert = workspace.Database().Prepare(
      std::string("INSERT INTO ") + db::table::kAKontrolList +
      " (HATATIP, PARSEL1, PARSEL1Pos, PARSEL2, PARSEL2Pos, CAKISMA) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  const HostEnumSet layers{parcel_layer};
  const HostEnumSet areas{host::kTypePolyline};
  int rows = 0;
  int seen = 0;
  // Each parcel is made into the geometry engine's form once, not once per
  // pair: a parcel of a million vertices costs far more to make (and to
  // check valid) than its common part with a small neighbour. A parcel met
  // as a neighbour is kept until the scan, in ascending drawing index,
  // reaches it as the parcel examined; after that no pair needs it.
  std::map<int, std::unique_ptr<host::PreparedArea>> prepared;
  const auto prepare = [&](int index, const HostObject& parcel) -> const host::PreparedArea& {
    std::unique_ptr<host::PreparedArea>& slot = prepared[index];
    if (!slot) slot = std::make_unique<host::PreparedArea>(parcel.ComplexPolygon());
    return *slot;
  };
  // Nothing in the drawing changes during this check, so the scans' current
  // objects are looked at in place.
  host::HostScan scan = host.BeginScan(std::nullopt, layers, areas);
  while (scan.Next()) {
    const HostObject& p = scan.Current();
    const int p_index = scan.CurrentIndex();
    if (last_parcel) *last_parcel = p.Name();
    if (++seen % kParcelsBetweenEvents == 0) ui.ProcessEvents();
    prepared.erase(prepared.begin(), prepared.lower_bound(p_index));
    const host::PreparedArea& p_area = prepare(p_index, p);
    host::HostScan neighbours = host.BeginScan(p.Extent(), layers, areas);
    while (neighbours.Next()) {
      const int q_index = neighbours.CurrentIndex();
      if (q_index <= p_index) continue;
      const HostObject& q = neighbours.Current();
      try {
        // The whole areas meet: holes cut and every outer ring counts, so
        // a parcel in another's courtyard overlaps it only where it
        // reaches past the courtyard.
        for (const host::HostComplexPoly& piece : p_area.Overlap(prepare(q_index, q))) {
          const double area = piece.Area();
          if (!(area > 0.0)) continue;
          insert.BindAll(text::kParcelsOverlap, p.Name(), p_index, q.Name(), q_index, Rounded(area, 3)).Run();
          ++rows;
        }
      } catch (const std::exception&) {
        ui.Log(p.Name() + text::kPairSeparator + q.Name());
      }
    }
  }
  return rows;
}

}  // namespace kroki::checks
