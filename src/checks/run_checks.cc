#include "checks/run_checks.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <variant>

#include "checks/check_rules.h"
#include "checks/check_texts.h"
#include "checks/listed_layers.h"
#include "checks/overlaps.h"
#include "checks/parcel_points.h"
#include "db/names.h"
#include "db/queries.h"
#include "host/host_app.h"

namespace kroki::checks {
namespace {

constexpr const char* kRegen = "REGEN";

// Puts the normal cursor back and closes the host's progress indicator when
// the run ends, however it ends.
class RestoreWhenDone {
 public:
  RestoreWhenDone(app::UiPort& ui, host::HostApp& host) : ui_(ui), host_(host) {}
  ~RestoreWhenDone() {
    try {
      ui_.SetBusy(false);
      host_.ProgressEnd();
    } catch (...) {  // a destructor must not throw; the run's own outcome stands
    }
  }
  RestoreWhenDone(const RestoreWhenDone&) = delete;
  RestoreWhenDone& operator=(const RestoreWhenDone&) = delete;

 private:
  app::UiPort& ui_;
  host::HostApp& host_;
};

int RowCount(db::Database& database, const char* table) {
  const db::Value count = database.QueryValue("SELECT COUNT(*) FROM " + db::QuoteIdentifier(table));
  return static_cast<int>(std::get<std::int64_t>(count));
}

}  // namespace

ChecksResult CountCheckLists(db::Database& database) {
  ChecksResult result;
  result.area_blocks = static_cast<int>(db::ReadAlanKontrol(database).size());
  result.overlapping_rows = RowCount(database, db::table::kAKontrolList);
  result.point_error_rows = RowCount(database, db::table::kNKontrolList);
  result.listed_layer_rows = RowCount(database, db::table::kParselCakisan);
  result.parcel_points = RowCount(database, db::table::kParselNokta);
  return result;
}

ChecksResult RunChecks(app::Workspace& workspace, const ChecksOptions& options) {
  app::UiPort& ui = workspace.Ui();
  host::HostApp& host = workspace.Host();
  db::Database& database = workspace.Database();
  RestoreWhenDone restore(ui, host);
  std::string last_parcel;
  {
    // What the checks wrote before a failure stays, as the lists show it.
    db::Transaction transaction(database);
    // The overlaps are worked out on a second thread while the points are
    // checked; their rows and failed pairs follow the points check. They
    // do not depend on it: when it fails, they are still written.
    std::optional<OverlapCheck> overlaps;
    bool overlaps_written = false;
    try {
      ui.Log(text::kStart + DateTimeText());
      database.Exec("DELETE FROM " + db::QuoteIdentifier(db::table::kAKontrolList));
      ui.SetBusy(true);
      workspace.ResolveRoles();
      host.Redraw();
      host.RunCommand(kRegen);
      overlaps.emplace(workspace);
      last_parcel = overlaps->LastParcelRead();
      ui.Log(text::kPointChecksStart + DateTimeText());
      if (options.points) {
        database.Exec("DELETE FROM " + db::QuoteIdentifier(db::table::kNKontrolList));
        CheckParcelPoints(workspace);
      }
      overlaps_written = true;
      overlaps->Finish(&last_parcel);
    } catch (const std::exception& e) {
      if (overlaps && !overlaps_written) {
        try {
          overlaps->Finish();
        } catch (const std::exception& also) {
          ui.Log(text::kRunFailed + last_parcel + also.what());
        }
      }
      ui.Log(text::kRunFailed + last_parcel + e.what());
    }
    transaction.Commit();
  }
  CheckListedLayers(workspace);
  return CountCheckLists(database);
}

}  // namespace kroki::checks
