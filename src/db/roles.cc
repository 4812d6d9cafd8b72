/*
 * Connects the layers of a drawing with the role rows of a profile in LAYERINFO, where each row
 * names a layer, a text height and a set of flags. ResolveRoles turns the rows into the role
 * variables and layer sets, and BlockNames then needs the block layer it found. The other
 * functions list, synchronise, delete and edit the rows. Those that write do so inside one
 * transaction and commit as their last database step. Flag names become part of the SQL text, so
 * they come from the constants or pass through FindRoleFlag first, while values are bound.
 */
#include "db/roles.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "db/names.h"
#include "host/host_app.h"
#include "host/host_layers.h"
#include "host/numbers.h"
#include "host/object.h"

namespace kroki::db {
namespace {

using host::HostEnumSet;

// "SELECT ... FROM LAYERINFO" and friends: the table name from names.h.
std::string LayerInfo() { return table::kLayerInfo; }

// What the first row carrying a flag says.
struct RoleRowHit {
  std::string layer;
  double height = 0.0;
};

// The first row of the profile (lowest ID) whose flag is set. flag is one
// of our own column constants, never outside text.
std::optional<RoleRowHit> FirstRowWith(Database& database, std::int64_t profile_id, const char* flag) {
  // COALESCE makes a NULL flag count as not set. When several rows carry the flag, ordering by ID
  // makes the choice the same on each run.
  Statement select = database.Prepare(
      "SELECT " + QuoteIdentifier(layerinfo::kLayerName) + ", " + QuoteIdentifier(layerinfo::kYaziBoyu) + " FROM " +
      LayerInfo() + " WHERE " + QuoteIdentifier(layerinfo::kFirmaId) + " = ?1 AND COALESCE(" + QuoteIdentifier(flag) +
      ", 0) <> 0 ORDER BY " + QuoteIdentifier(layerinfo::kId) + " LIMIT 1");
  select.BindAll(profile_id);
  if (!select.Step()) return std::nullopt;
  return RoleRowHit{select.Text(0), select.Double(1)};
}

// Resolves a role with a layer name and a text height. Without a row the
// variables keep their values.
bool ResolveTextRole(Database& database, std::int64_t profile_id, const char* flag, std::string& layer,
                     double& height) {
  // Layer and height come from the same row and change together, so a new layer is not paired with
  // the height of an earlier one.
  const std::optional<RoleRowHit> hit = FirstRowWith(database, profile_id, flag);
  if (!hit) return false;
  layer = hit->layer;
  height = hit->height;
  return true;
}

// For roles that need no text height: the height in the row is ignored, and the variable stays as
// it was when no row is found.
bool ResolveLayerRole(Database& database, std::int64_t profile_id, const char* flag, std::string& layer) {
  const std::optional<RoleRowHit> hit = FirstRowWith(database, profile_id, flag);
  if (!hit) return false;
  layer = hit->layer;
  return true;
}

// The role flags that the table has (an older database may lack some).
std::vector<const char*> PresentFlags(Database& database) {
  // Keeps the order of kRoleFlags. Callers build column lists from the result, so a database with
  // fewer flag columns still gets valid SQL.
  std::vector<const char*> present;
  for (const char* flag : layerinfo::kRoleFlags) {
    if (database.HasColumn(table::kLayerInfo, flag)) present.push_back(flag);
  }
  return present;
}

// Adds a row for the layer with every flag false and height 0.
void InsertBlankRow(Database& database, const std::vector<const char*>& flags, std::int64_t profile_id,
                    const std::string& layer_name) {
  // Columns and values grow in step, one literal 0 for each flag: two flags give "?1, ?2, 0, 0,
  // 0", where the first 0 is the height. The flags passed in must exist as columns, or the INSERT
  // fails.
  std::string columns = QuoteIdentifier(layerinfo::kFirmaId) + ", " + QuoteIdentifier(layerinfo::kLayerName) + ", " +
                        QuoteIdentifier(layerinfo::kYaziBoyu);
  std::string values = "?1, ?2, 0";
  for (const char* flag : flags) {
    columns += ", " + QuoteIdentifier(flag);
    values += ", 0";
  }
  database.Prepare("INSERT INTO " + LayerInfo() + " (" + columns + ") VALUES (" + values + ")")
      .BindAll(profile_id, layer_name)
      .Run();
}

// Joins the known flags with commas for the error message in EditRoleRow.
std::string FlagList() {
  std::string list;
  for (const char* flag : layerinfo::kRoleFlags) {
    if (!list.empty()) list += ", ";
    list += flag;
  }
  return list;
}

}  // namespace

// A missing role is handled in one of three ways: a message through inform, a fallback layer, or
// silence. None of them stops the work, so the caller can get variables that still hold their
// earlier values. inform is called without a test and must be callable.
void ResolveRoles(Database& database, std::int64_t profile_id, host::HostApp& app, RoleVariables& roles,
                  const RoleMessageSink& inform) {
  namespace li = layerinfo;
  host::HostLayers& layers = app.Layers();

  if (!ResolveLayerRole(database, profile_id, li::kAdaAlan, roles.RoleBlockLayer)) inform(role_message::kNoBlockLayer);
  if (!ResolveLayerRole(database, profile_id, li::kParselAlan, roles.RoleParcelLayer)) {
    inform(role_message::kNoParcelLayer);
  }
  ResolveLayerRole(database, profile_id, li::kYapiTescilliAlan, roles.RoleRegBuildingLayer);
  ResolveLayerRole(database, profile_id, li::kYapiTescilsizAlan, roles.RoleUnregBuildingLayer);
  ResolveLayerRole(database, profile_id, li::kYapiYikikAlan, roles.RoleRuinBuildingLayer);

  // The fallback sets both layer and height, so nothing from an earlier call survives here. The
  // layer is added to the drawing as well, which means that resolving roles can change the
  // drawing.
  if (!ResolveTextRole(database, profile_id, li::kMalik, roles.RoleOwnerLayer, roles.RoleOwnerHeight)) {
    layers.AddLayer(role_layer::kParselMalik, role_layer::kFallbackColour);
    roles.RoleOwnerLayer = role_layer::kParselMalik;
    roles.RoleOwnerHeight = role_layer::kFallbackHeight;
  }
  if (!ResolveTextRole(database, profile_id, li::kNitelik, roles.RoleQualityLayer, roles.RoleQualityHeight)) {
    layers.AddLayer(role_layer::kParselNitelik, role_layer::kFallbackColour);
    roles.RoleQualityLayer = role_layer::kParselNitelik;
    roles.RoleQualityHeight = role_layer::kFallbackHeight;
  }
  if (ResolveTextRole(database, profile_id, li::kAdaNo, roles.RoleBlockNoLayer, roles.RoleBlockNoHeight)) {
    // A row added by InsertBlankRow has height 0 and keeps it when only its flag is set later, so
    // 0 is replaced by the default here. The other text roles keep a 0 as it is.
    if (roles.RoleBlockNoHeight == 0.0) roles.RoleBlockNoHeight = role_layer::kDefaultBlockNoHeight;
  } else {
    inform(role_message::kNoBlockNoLayer);
  }
  if (!ResolveTextRole(database, profile_id, li::kParselNo, roles.RoleParcelNoLayer, roles.RoleParcelNoHeight)) {
    inform(role_message::kNoParcelNoLayer);
  }
  if (!ResolveTextRole(database, profile_id, li::kEParselNo, roles.RoleOldParcelNoLayer, roles.RoleOldParcelNoHeight)) {
    inform(role_message::kNoOldParcelNoLayer);
  }
  // The result is ignored: without a row the detail text layer and height stay as they were, and
  // no message is sent.
  ResolveTextRole(database, profile_id, li::kDetayYazi, roles.RoleDetailTextLayer, roles.RoleDetailTextHeight);

  // The eight sets, rebuilt from every row whose layer the drawing has.
  struct SetFlag {
    const char* flag;
    HostEnumSet* set;
  };
  const SetFlag set_flags[] = {
      {li::kKrokiLayer, &roles.SketchLayerSet},    {li::kNoktaNo, &roles.PointNoLayerSet},
      {li::kDisLayer, &roles.OutsideLayerSet},     {li::kBalastro, &roles.BalastroLayerSet},
      {li::kDetayYazi, &roles.DetailTextLayerSet}, {li::kCepheYaz, &roles.FrontageLayerSet},
      {li::kKomsuAlan, &roles.NeighbourLayerSet},  {li::kIrtLyr, &roles.EasementLayerSet},
  };
  // The layer name is column 0 and the flags follow in the order of set_flags, so entry i is read
  // from column i + 1. The loop that reads the rows relies on this.
  std::string columns = QuoteIdentifier(li::kLayerName);
  // Each set is replaced by a new one, so that layers whose flag was cleared since an earlier call
  // do not stay in it.
  for (const SetFlag& entry : set_flags) {
    *entry.set = app.NewEnumSet();
    columns += ", " + QuoteIdentifier(entry.flag);
  }
  Statement rows = database.Prepare("SELECT " + columns + " FROM " + LayerInfo() + " WHERE " +
                                    QuoteIdentifier(li::kFirmaId) + " = ?1 ORDER BY " + QuoteIdentifier(li::kId));
  rows.BindAll(profile_id);
  while (rows.Step()) {
    // The sets hold layer indexes of this drawing, not names. A row for a layer that the drawing
    // lacks has no index and is passed over.
    const int layer = layers.IndexOf(rows.Text(0));
    if (layer < 0) continue;
    for (int i = 0; i < static_cast<int>(std::size(set_flags)); ++i) {
      // The flags are tested independently, so one layer can enter several sets, for example the
      // sketch set and the point number set.
      if (rows.Int(i + 1) != 0) set_flags[i].set->Add(layer);
    }
  }
}

// Compares without regard to ASCII case first and lets the exact bytes decide a tie, so "A1" comes
// before "a1" and only identical names count as equal. Digits compare as text: "10" comes before
// "9".
bool BlockNameLess(const std::string& a, const std::string& b) {
  const std::string lower_a = AsciiLower(a);
  const std::string lower_b = AsciiLower(b);
  if (lower_a != lower_b) return lower_a < lower_b;
  return a < b;
}

// Returns one name for each polyline on the block layer. Repeated names are kept, so the size of
// the result is the number of polylines found, not of distinct blocks.
std::vector<std::string> BlockNames(host::HostApp& app, const RoleVariables& roles) {
  // A missing layer gives the index −1, which a scan set matches to
  // nothing.
  const HostEnumSet layers{app.Layers().IndexOf(roles.RoleBlockLayer)};
  const HostEnumSet types{host::kTypePolyline};
  std::vector<std::string> names;
  host::HostScan scan = app.BeginScan(std::nullopt, layers, types);
  host::HostObject object = app.NewObjectHolder();
  while (scan.NextObject(object)) names.push_back(object.Name());
  scan.EndScan();
  std::stable_sort(names.begin(), names.end(), BlockNameLess);
  return names;
}

std::vector<RoleRow> LoadRoleRows(Database& database, std::int64_t profile_id) {
  const std::vector<const char*> flags = PresentFlags(database);
  // SELECT * with access by column name works whatever columns the table has; only the flags found
  // by PresentFlags are read from it.
  Statement select =
      database.Prepare("SELECT * FROM " + LayerInfo() + " WHERE " + QuoteIdentifier(layerinfo::kFirmaId) +
                       " = ?1 ORDER BY " + QuoteIdentifier(layerinfo::kId));
  select.BindAll(profile_id);
  std::vector<RoleRow> rows;
  while (select.Step()) {
    RoleRow row;
    row.id = select.Int(layerinfo::kId);
    row.layer_name = select.Text(layerinfo::kLayerName);
    row.yazi_boyu = select.Double(layerinfo::kYaziBoyu);
    for (const char* flag : flags) {
      // Only set flags are listed, so a row whose flags are all 0 gives an empty list.
      if (select.Int(flag) != 0) row.flags.emplace_back(flag);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Makes the rows of one profile match the drawing: layers without a row get a blank one, and rows
// whose layer is gone are deleted. Rows of layers found on both sides keep their flags and
// heights.
LayerUpdateResult UpdateRoleRows(Database& database, std::int64_t profile_id, host::HostLayers& layers) {
  LayerUpdateResult result;
  Transaction transaction(database);
  const std::vector<const char*> flags = PresentFlags(database);

  // Starts with the names in the table and grows as rows are added. insert() reports whether a
  // name is new, so a name met twice gets one row. With "ADA" in the table and "ADA" and "YOL" in
  // the drawing, only "YOL" is added. The comparison is exact, including case.
  std::set<std::string> have;
  {
    Statement names = database.Prepare("SELECT " + QuoteIdentifier(layerinfo::kLayerName) + " FROM " + LayerInfo() +
                                       " WHERE " + QuoteIdentifier(layerinfo::kFirmaId) + " = ?1");
    names.BindAll(profile_id);
    while (names.Step()) have.insert(names.Text(0));
  }
  for (int index = 0; index < layers.LayerCount(); ++index) {
    // An index below LayerCount() need not have a layer behind it, so it is tested before
    // LayerAt() is asked for the name.
    if (!layers.Exists(index)) continue;
    const std::string name = layers.LayerAt(index).Name();
    if (!have.insert(name).second) continue;
    InsertBlankRow(database, flags, profile_id, name);
    result.added.push_back(name);
  }

  // Collected first and deleted afterwards, so that rows of missing layers
  // that follow each other are all removed.
  std::vector<std::pair<std::int64_t, std::string>> missing;
  {
    // This also reads the rows just added, but their layers are in the drawing, so they stay.
    Statement rows =
        database.Prepare("SELECT " + QuoteIdentifier(layerinfo::kId) + ", " + QuoteIdentifier(layerinfo::kLayerName) +
                         " FROM " + LayerInfo() + " WHERE " + QuoteIdentifier(layerinfo::kFirmaId) + " = ?1 ORDER BY " +
                         QuoteIdentifier(layerinfo::kId));
    rows.BindAll(profile_id);
    while (rows.Step()) {
      std::string name = rows.Text(1);
      if (layers.IndexOf(name) < 0) missing.emplace_back(rows.Int(0), std::move(name));
    }
  }
  Statement remove =
      database.Prepare("DELETE FROM " + LayerInfo() + " WHERE " + QuoteIdentifier(layerinfo::kId) + " = ?1");
  for (auto& [id, name] : missing) {
    // Deletes by ID, one row at a time. If a missing layer had two rows, both go and its name
    // appears twice in result.removed.
    remove.BindAll(id).Run();
    result.removed.push_back(std::move(name));
  }
  transaction.Commit();
  return result;
}

int DeleteRoleRows(Database& database, std::int64_t profile_id) {
  Transaction transaction(database);
  database.Prepare("DELETE FROM " + LayerInfo() + " WHERE " + QuoteIdentifier(layerinfo::kFirmaId) + " = ?1")
      .BindAll(profile_id)
      .Run();
  // Read directly after the DELETE, before another statement can change the count.
  const int deleted = database.Changes();
  transaction.Commit();
  return deleted;
}

// Returns the spelling of the schema whatever the case of the input. It searches all known flags,
// including those an older table may lack, so a caller that writes must still check that the
// column exists.
std::optional<std::string> FindRoleFlag(std::string_view name) {
  const std::string wanted = AsciiLower(name);
  for (const char* flag : layerinfo::kRoleFlags) {
    if (AsciiLower(flag) == wanted) return std::string(flag);
  }
  return std::nullopt;
}

double ParseYaziBoyu(std::string_view text) {
  const std::string value(text);
  const std::optional<double> height = host::ParseDouble(text);
  if (!height) throw DbError(std::string(layerinfo::kYaziBoyu) + " takes a number, not \"" + value + "\"");
  // Must come before the range test: NaN is not <= 0, so that test alone would let it through.
  if (!std::isfinite(*height)) {
    throw DbError(std::string(layerinfo::kYaziBoyu) + " takes a finite number, not \"" + value + "\"");
  }
  // 0 is refused here although EditRoleRow accepts it, so a height parsed from text cannot be used
  // to clear the stored one.
  if (*height <= 0.0) {
    throw DbError(std::string(layerinfo::kYaziBoyu) + " takes a text height above 0, not \"" + value + "\"");
  }
  return *height;
}

// Creates the row if the layer has none, then changes only what was given: flags not named keep
// their value, and an empty yazi_boyu leaves the height alone. A row that is new starts with all
// flags 0 and height 0.
void EditRoleRow(Database& database, std::int64_t profile_id, const std::string& layer_name,
                 const std::vector<std::pair<std::string, bool>>& flags, std::optional<double> yazi_boyu) {
  // 0 is allowed because ApplyRecommendedRole passes it for roles without text, such as "block".
  // Infinity and NaN fail isfinite and are refused.
  if (yazi_boyu && !(std::isfinite(*yazi_boyu) && *yazi_boyu >= 0.0)) {
    throw DbError(std::string(layerinfo::kYaziBoyu) + " of " + layer_name +
                  " takes a finite text height not below 0, not " + host::FormatShortest(*yazi_boyu));
  }
  // Every name is checked before anything is written; the SQL then holds
  // only the schema's own spelling.
  std::vector<std::pair<std::string, bool>> checked;
  for (const auto& [name, value] : flags) {
    std::optional<std::string> flag = FindRoleFlag(name);
    if (!flag) throw DbError("\"" + name + "\" is not a layer role flag; the flags are " + FlagList());
    // A known flag can still be absent from an older table. The test runs before the transaction
    // starts, so the error leaves the row as it was.
    if (!database.HasColumn(table::kLayerInfo, *flag)) {
      throw DbError(database.Path() + ": " + table::kLayerInfo + " has no column " + *flag);
    }
    checked.emplace_back(std::move(*flag), value);
  }

  // The numbering starts at ?2 because ?1 is the new value in the UPDATE statements that share
  // this clause. The COUNT query has no such value and numbers its own from ?1.
  const std::string where = " WHERE " + QuoteIdentifier(layerinfo::kFirmaId) + " = ?2 AND " +
                            QuoteIdentifier(layerinfo::kLayerName) + " = ?3";
  Transaction transaction(database);
  Statement count =
      database.Prepare("SELECT COUNT(*) FROM " + LayerInfo() + " WHERE " + QuoteIdentifier(layerinfo::kFirmaId) +
                       " = ?1 AND " + QuoteIdentifier(layerinfo::kLayerName) + " = ?2");
  count.BindAll(profile_id, layer_name);
  count.Step();
  // Only a count of 0 adds a row. If the layer already has several, the updates below change all
  // of them, since they match by profile and name.
  if (count.Int(0) == 0) InsertBlankRow(database, PresentFlags(database), profile_id, layer_name);
  // Applied in the order given: the same flag passed first as true and then as false, even in
  // different spellings, ends as false.
  for (const auto& [flag, value] : checked) {
    database.Prepare("UPDATE " + LayerInfo() + " SET " + QuoteIdentifier(flag) + " = ?1" + where)
        .BindAll(value, profile_id, layer_name)
        .Run();
  }
  if (yazi_boyu) {
    database.Prepare("UPDATE " + LayerInfo() + " SET " + QuoteIdentifier(layerinfo::kYaziBoyu) + " = ?1" + where)
        .BindAll(*yazi_boyu, profile_id, layer_name)
        .Run();
  }
  transaction.Commit();
}

}  // namespace kroki::db
