/*
 * Prepares the layer tables one block of the sketch works with. BuildMissingBoundaryLines has to
 * run first, because BuildLayerList records the layer indices it finds in the project drawing at
 * that moment. Entries are appended in a fixed order that carries meaning: EntryFor lets a later
 * entry win over an earlier one and passes over the final one. FindRoleEntry likewise searches the
 * role table from the top down.
 */
#include "sketch/layer_list.h"

#include <string>

#include "db/names.h"
#include "db/roles.h"
#include "host/host_app.h"
#include "sheets/sheet_layers.h"
#include "sketch/boundary_lines.h"
#include "sketch/sketch_layers.h"
#include "sketch/sketch_names.h"

namespace kroki::sketch {

using host::HostLayers;

// When two roles share a layer the higher entry wins: if the parcel number (6) and old parcel
// number (7) are on the same layer, a search from 10 gives 7, and one from 6 gives 6. A negative
// last_index gives −1.
int FindRoleEntry(const RoleTable& table, int last_index, int layer_index) {
  if (last_index > kRoleTableLastIndex) last_index = kRoleTableLastIndex;
  for (int i = last_index; i >= 0; --i) {
    if (table[static_cast<std::size_t>(i)].layer_index == layer_index) return i;
  }
  return -1;
}

const LayerEntry* BlockLayers::EntryFor(int source_index) const {
  const LayerEntry* found = nullptr;
  // Writing i + 1 < size, not i < size − 1, keeps an empty list from wrapping around. There is no
  // early exit, since the last match counts.
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
    if (entries[i].source_index == source_index) found = &entries[i];
  }
  return found;
}

void BuildMissingBoundaryLines(app::Workspace& workspace, SketchMode mode) {
  HostLayers& layers = workspace.Host().Layers();
  const db::Profile& profile = workspace.Profile();
  if (layers.IndexOf(kBlockLinesLayer) < 0) BuildBoundaryLines(workspace, kBlockLines);
  // The mode only changes which layer's absence triggers the build; the call that builds the lines
  // is the same.
  const char* building_check = mode == SketchMode::kFit ? kBuildingLinesLayer : kBuildingLinesCheckLayer;
  if (layers.IndexOf(building_check) < 0 && profile.Flag(setting::kBinaHat)) {
    BuildBoundaryLines(workspace, kBuildingLines);
  }
  if (layers.IndexOf(kParcelLinesLayer) < 0 && profile.Flag(setting::kParselHat)) {
    BuildBoundaryLines(workspace, kParcelLines);
  }
}

namespace {

// Appends an entry for a layer that exists; a missing one keeps its place
// with no name and index −1.
LayerEntry EntryOf(HostLayers& layers, const std::string& name, double text_height) {
  // An empty role name counts as a missing layer and is not looked up.
  const int index = name.empty() ? -1 : layers.IndexOf(name);
  if (index < 0) return LayerEntry{};
  host::HostLayer& layer = layers.LayerAt(index);
  return LayerEntry{layer.Name(), layer.Colour(), index, -1, text_height};
}

// The profile's rows with the role flag set, whose layer exists, by ID.
void AddRoleRows(app::Workspace& workspace, const char* flag, BlockLayers& block, bool entry,
                 host::HostEnumSet* joins) {
  HostLayers& layers = workspace.Host().Layers();
  // The flag is a column name, which cannot be bound as a parameter, so it is quoted into the
  // statement; the profile's ID is bound.
  db::Statement rows = workspace.Database().Prepare(std::string("SELECT ") + db::layerinfo::kLayerName + ", " +
                                                    db::layerinfo::kYaziBoyu + " FROM " + db::table::kLayerInfo +
                                                    " WHERE " + db::layerinfo::kFirmaId + " = ?1 AND " +
                                                    db::QuoteIdentifier(flag) + " <> 0 ORDER BY " + db::layerinfo::kId);
  rows.BindAll(workspace.ProfileId());
  while (rows.Step()) {
    const std::string name = rows.Text(0);
    const int index = layers.IndexOf(name);
    // Unlike a missing fixed layer, a role row without its layer leaves no placeholder in the
    // list.
    if (index < 0) continue;
    if (entry) block.entries.push_back(EntryOf(layers, name, rows.IsNull(1) ? 0.0 : rows.Double(1)));
    if (joins != nullptr) joins->Add(index);
  }
}

}  // namespace

BlockLayers BuildLayerList(app::Workspace& workspace, SketchMode mode) {
  HostLayers& layers = workspace.Host().Layers();
  const db::RoleVariables& roles = workspace.Roles();
  BlockLayers block;
  block.block_number_height = roles.RoleBlockNoHeight;

  // A layer flagged both KROKI_LAYER and NOKTANO gets two entries, and EntryFor returns the later
  // one, with the NOKTANO row's height. A scanned fixed layer that also has a role row likewise
  // ends up with height 0.
  AddRoleRows(workspace, db::layerinfo::kKrokiLayer, block, true, &block.scan_layers);
  AddRoleRows(workspace, db::layerinfo::kNoktaNo, block, true, &block.scan_layers);
  AddRoleRows(workspace, db::layerinfo::kDisLayer, block, false, &block.outer_layers);
  if (mode == SketchMode::kFit) AddRoleRows(workspace, db::layerinfo::kKomsuAlan, block, true, &block.neighbour_layers);

  const auto entry_only = [&](const std::string& name) { block.entries.push_back(EntryOf(layers, name, 0.0)); };
  const auto scanned = [&](const std::string& name) {
    LayerEntry entry = EntryOf(layers, name, 0.0);
    // A missing layer stays out of the scan set, but its empty entry is still appended.
    if (entry.source_index >= 0) block.scan_layers.Add(entry.source_index);
    block.entries.push_back(std::move(entry));
  };
  const auto scanned_when_present = [&](const std::string& name) {
    if (layers.IndexOf(name) > 0) scanned(name);
  };
  entry_only(roles.RoleOwnerLayer);
  entry_only(roles.RoleQualityLayer);
  scanned(sheets::kWorkLayer);
  scanned(kBlockLinesLayer);
  scanned(sheets::kSheetLayer);
  scanned_when_present(kBuildingLinesLayer);
  scanned_when_present(kParcelLinesLayer);
  scanned(roles.RoleBlockLayer);
  entry_only(roles.RoleBlockNoLayer);
  // Must stay the last entry added: EntryFor skips whatever stands at the end, so anything
  // appended after it would be skipped instead and this one would start to match.
  entry_only(roles.RoleOldParcelNoLayer);

  const auto index_of = [&](const std::string& name) { return name.empty() ? -1 : layers.IndexOf(name); };
  // A role without a layer holds −1, so a search for an existing layer's index does not hit it.
  block.roles[1] = {index_of(roles.RoleOwnerLayer), RoleKind::kParcel};
  block.roles[2] = {index_of(roles.RoleQualityLayer), RoleKind::kParcel};
  block.roles[3] = {index_of(roles.RoleBlockNoLayer), RoleKind::kBlock};
  block.roles[4] = {index_of(roles.RoleRegBuildingLayer), RoleKind::kBuilding};
  block.roles[5] = {index_of(roles.RoleUnregBuildingLayer), RoleKind::kBuilding};
  block.roles[6] = {index_of(roles.RoleParcelNoLayer), RoleKind::kParcel};
  block.roles[7] = {index_of(roles.RoleOldParcelNoLayer), RoleKind::kParcel};
  return block;
}

}  // namespace kroki::sketch
