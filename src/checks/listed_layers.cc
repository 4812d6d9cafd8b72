/*
 * Rebuilds ParselCakisan inside one transaction, working from the database to the drawing and
 * back. The flagged layer names are read first and turned into drawing layer indices, which steer
 * an outer scan over the objects. For each object an inner scan fetches the parcels near its box,
 * and an exact intersection test decides which of them become rows.
 */
#include "checks/listed_layers.h"

#include <exception>
#include <string>
#include <vector>

#include "db/names.h"
#include "db/roles.h"
#include "host/host_app.h"

namespace kroki::checks {
namespace {

using host::HostEnumSet;
using host::HostObject;

constexpr int kObjectsBetweenEvents = 256;  // objects between window events

// Names of the layers flagged PARSELLISTE in any profile, once each.
std::vector<std::string> ListedLayerNames(db::Database& database) {
  namespace li = db::layerinfo;
  const std::string name = db::QuoteIdentifier(li::kLayerName);
  // COALESCE makes a NULL flag count as 0, so a layer whose flag was never set is not listed.
  db::Statement rows =
      database.Prepare("SELECT DISTINCT " + name + " FROM " + db::QuoteIdentifier(db::table::kLayerInfo) +
                       " WHERE COALESCE(" + db::QuoteIdentifier(li::kParselListe) + ", 0) <> 0 ORDER BY " + name);
  std::vector<std::string> names;
  while (rows.Step()) names.push_back(rows.Text(0));
  return names;
}

}  // namespace

int CheckListedLayers(app::Workspace& workspace) {
  host::HostApp& host = workspace.Host();
  db::Database& database = workspace.Database();
  db::Transaction transaction(database);
  int rows = 0;
  try {
    database.Exec("DELETE FROM " + db::QuoteIdentifier(db::table::kParselCakisan));
    const std::vector<std::string> names = ListedLayerNames(database);
    HostEnumSet listed;
    for (const std::string& name : names) {
      if (const int index = host.Layers().IndexOf(name); index >= 0) listed.Add(index);
    }
    const std::string& parcel_layer_name = workspace.Roles().RoleParcelLayer;
    // With no parcel layer the scan is skipped, but the emptied table is still committed and 0 is
    // returned.
    const int parcel_layer = parcel_layer_name.empty() ? -1 : host.Layers().IndexOf(parcel_layer_name);
    // An empty set would scan every layer.
    if (!listed.Empty() && parcel_layer >= 0) {
      db::Statement insert = database.Prepare("INSERT INTO " + db::QuoteIdentifier(db::table::kParselCakisan) +
                                              " (TABAKA, PARSEL, PARSELPos) VALUES (?1, ?2, ?3)");
      const HostEnumSet parcel_layers{parcel_layer};
      const HostEnumSet areas{host::kTypePolyline};
      int seen = 0;
      host::HostScan objects = host.BeginScan(std::nullopt, listed, HostEnumSet{});
      while (objects.Next()) {
        const HostObject& object = objects.Current();
        if (++seen % kObjectsBetweenEvents == 0) workspace.Ui().ProcessEvents();
        const std::string layer = host.Layers().LayerAt(object.LayerIndex()).Name();
        // The box only narrows the candidates; a parcel whose box meets the object's may still
        // share nothing with it. Rows are per object, so two objects of one layer touching the
        // same parcel give two rows.
        host::HostScan parcels = host.BeginScan(object.Extent(), parcel_layers, areas);
        while (parcels.Next()) {
          if (host.IntersectObjects(object, parcels.Current()).count < 1) continue;
          insert.BindAll(layer, parcels.Current().Name(), parcels.CurrentIndex()).Run();
          ++rows;
        }
      }
    }
  } catch (const std::exception&) {
    // This commits the DELETE too, so after a failure the table holds the new, partial list and
    // not the former one.
    transaction.Commit();
    throw;
  }
  transaction.Commit();
  return rows;
}

}  // namespace kroki::checks
