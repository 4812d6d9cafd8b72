#include "checks/overlaps.h"

#include <exception>

#include "checks/check_rules.h"
#include "checks/check_texts.h"
#include "db/names.h"
#include "host/host_app.h"

namespace kroki::checks {
namespace {

using host::HostEnumSet;
using host::HostObject;

constexpr int kEventsEvery = 256;  // parcels between window events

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
  // Nothing in the drawing changes during this check, so the scans' current
  // objects are looked at in place.
  host::HostScan scan = host.BeginScan(std::nullopt, layers, areas);
  while (scan.Next()) {
    const HostObject& p = scan.Current();
    const int p_index = scan.CurrentIndex();
    if (last_parcel) *last_parcel = p.Name();
    if (++seen % kEventsEvery == 0) ui.ProcessEvents();
    const host::HostComplexPoly& p_area = p.ComplexPolygon();
    host::HostScan neighbours = host.BeginScan(p.Extent(), layers, areas);
    while (neighbours.Next()) {
      const int q_index = neighbours.CurrentIndex();
      if (q_index <= p_index) continue;
      const HostObject& q = neighbours.Current();
      try {
        // The whole areas meet: holes cut and every outer ring counts, so
        // a parcel in another's courtyard overlaps it only where it
        // reaches past the courtyard.
        for (const host::HostComplexPoly& piece : p_area.Intersect(q.ComplexPolygon())) {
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
