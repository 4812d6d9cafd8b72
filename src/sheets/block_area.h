// Where a block's sheets lie: the block's objects on the sheet layers.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/workspace.h"
#include "host/enum_set.h"
#include "host/world_type.h"

namespace kroki::sheets {

// The box of the block's parcels as the last drawing read listed them
// (ParselGeo rows of the block, found again by their drawing index), grown
// by a metre. Outlines that the division makes of these parcels lie in it.
// Nothing when the block has no listed parcel in the drawing.
std::optional<host::HostWorldType> BlockArea(app::Workspace& workspace, const std::string& block);

// Which part of an object names its block: the name up to the first "/"
// (parcels, working outlines, sheet names) or the key up to the first "_"
// (sheet keys; a key without "_" names no block).
enum class BlockPart { kName, kKey };

// The objects (type 7) of "PARSELKUME" and "PARSELYDK" by the block their
// name and their key name, read by one scan of both layers. A run over
// many blocks reads it once at its start, so that each block's earlier
// outlines are found wherever they lie (an outline may have been moved,
// or its parcels deleted since) without scanning both layers per block.
class SheetLayerIndex {
 public:
  static SheetLayerIndex Read(host::HostApp& host);
  // The drawing indices listed for the block (by name or by key; they may
  // be gone or renamed since the read).
  const std::vector<int>& Of(const std::string& block) const;

 private:
  std::unordered_map<std::string, std::vector<int>> by_block_;
};

// Drawing indices, ascending, of the objects (type 7) on the layers whose
// block part equals block. With an index: the objects it lists for the
// block together with those a windowed scan of BlockArea finds (what the
// run drew since the index was read lies there), each checked as it is
// now; without one: a scan of the whole layers.
std::vector<int> BlockObjects(app::Workspace& workspace, const std::string& block, const host::HostEnumSet& layers,
                              BlockPart part, const SheetLayerIndex* index = nullptr);

}  // namespace kroki::sheets
