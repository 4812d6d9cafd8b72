#include "sheets/block_area.h"

#include <exception>
#include <string>

#include "db/names.h"
#include "host/host_app.h"

namespace kroki::sheets {

std::optional<host::HostWorldType> BlockArea(app::Workspace& workspace, const std::string& block) {
  constexpr double kMargin = 1.0;  // metres
  host::HostApp& app = workspace.Host();
  host::HostWorldType area;
  db::Statement parcels =
      workspace.Database().Prepare(std::string("SELECT OBJPOS FROM ") + db::table::kParselGeo + " WHERE ADA = ?1");
  parcels.BindAll(block);
  while (parcels.Step()) {
    if (parcels.IsNull(0)) continue;
    const int index = static_cast<int>(parcels.Int(0));
    try {
      area.Include(app.ReadObject(index).Extent());
    } catch (const std::exception&) {
      return std::nullopt;  // the drawing changed since the read: look everywhere
    }
  }
  if (area.IsNull()) return std::nullopt;
  area.Grow(kMargin, kMargin);
  return area;
}

}  // namespace kroki::sheets
