// The per-block state of the sketch run: the layer list that names the
// sketch's layers, the layer sets of the selection and the role table that
// tells which texts belong to parcels, blocks and buildings.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/workspace.h"
#include "host/enum_set.h"
#include "sketch/sketch_mode.h"

namespace kroki::sketch {

// One layer of the list.
struct LayerEntry {
  std::string name;          // as the host reports it; empty for a missing fixed layer
  int colour = 0;            // the layer's colour in the project drawing
  int source_index = -1;     // index in the project drawing (−1: missing)
  int sketch_index = -1;     // index in the sketch drawing, set by PlaceSheetObjects
  double text_height = 0.0;  // YaziBoyu of the role row it came from; 0 otherwise

  friend bool operator==(const LayerEntry&, const LayerEntry&) = default;
};

// Kinds of role table entries: which area holds a text of the layer.
enum class RoleKind : int { kNone = 0, kParcel = 1, kBlock = 2, kBuilding = 3 };

struct RoleEntry {
  int layer_index = 0;  // index in the project drawing; −1 for a missing layer
  RoleKind kind = RoleKind::kNone;

  friend bool operator==(const RoleEntry&, const RoleEntry&) = default;
};

// Entries 1 to 7 are set: owner, land use, block number, registered and
// unregistered building, parcel number, old parcel number; entries 0 and
// 8 to 10 stay empty (layer 0, no kind).
inline constexpr int kRoleTableLastIndex = 10;
using RoleTable = std::array<RoleEntry, kRoleTableLastIndex + 1>;

// The highest entry index up to last_index whose layer index equals
// layer_index; −1 when none does. An empty entry matches layer 0 but has
// no kind, so callers test the kind too.
int FindRoleEntry(const RoleTable& table, int last_index, int layer_index);

// The layers of one block.
struct BlockLayers {
  std::vector<LayerEntry> entries;
  host::HostEnumSet scan_layers;       // looked at around a sheet
  host::HostEnumSet outer_layers;      // DIS_LAYER: kept also outside the sheet
  host::HostEnumSet neighbour_layers;  // KOMSU_ALAN
  RoleTable roles{};
  // The height of the block-number text: the ADANO height, or 4.0 once a
  // sheet of the block found it 0 (AddBlockNumberText).
  double block_number_height = 0.0;

  // The entry an object of the project drawing's layer `source_index`
  // takes: the last one in list order with that source index, the final
  // entry of the list (the old parcel number layer, listed for the
  // sketch's layers only) excepted. Nothing when none matches.
  const LayerEntry* EntryFor(int source_index) const;
};

// Builds the missing boundary lines of the project drawing before the
// list: "HATLAR" when missing; the building lines when BinaHat is set and
// "YAPIHATLAR" is missing ("BINAHATLAR" in the keep-coordinates mode); the
// parcel lines when ParselHat is set and "PARSELHAT" is missing. Errors
// propagate.
void BuildMissingBoundaryLines(app::Workspace& workspace, SketchMode mode);

// Once per block, on the project drawing (after BuildMissingBoundaryLines):
// the profile's role rows whose layer exists in the drawing, in ID order,
//  1. KROKI_LAYER rows: entry and scan layer;
//  2. NOKTANO rows: entry and scan layer;
//  3. DIS_LAYER rows: outer layer (no entry);
//  4. KOMSU_ALAN rows: entry and neighbour-area layer (fit mode only);
// then the fixed layers: owner and land-use layer (entries only),
// "PARSELYDK", "HATLAR", "PARSELKUME", "YAPIHATLAR" and "PARSELHAT" when
// they exist, the block layer (entries and scan layers), the block-number
// layer and last the old parcel number layer (entries only). A fixed layer
// missing from the drawing keeps its place in the list with an empty name
// and source index −1. The role table is set from the role layers'
// current indices. Errors propagate.
BlockLayers BuildLayerList(app::Workspace& workspace, SketchMode mode);

}  // namespace kroki::sketch
