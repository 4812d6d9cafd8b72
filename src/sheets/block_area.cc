/*
 * Finds the polylines that belong to one block, either by scanning whole layers or with the help
 * of an index read earlier. BlockObjects brings the parts together: given an index, it scans the
 * window that BlockArea builds from the block's parcel rows, then rereads the objects
 * SheetLayerIndex lists for the block, and returns both finds as one sorted list. Drawing indices
 * can go stale between a read and their use, so an object that can no longer be read is skipped
 * and does not end the search.
 */
#include "sheets/block_area.h"

#include <algorithm>
#include <exception>
#include <string>

#include "db/names.h"
#include "host/host_app.h"
#include "sheets/sheet_layers.h"
#include "sheets/sheet_names.h"

namespace kroki::sheets {

namespace {

const host::HostEnumSet kAreas{host::kTypePolyline};

// The block an object names by the given part; nothing for a key
// without "_".
std::optional<std::string> BlockNamed(const host::HostObject& object, BlockPart part) {
  if (part == BlockPart::kName) return BlockOfName(object.Name());
  const std::string& key = object.GisKey();
  if (key.find('_') == std::string::npos) return std::nullopt;
  return BlockOfKey(key);
}

}  // namespace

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
      continue;  // the parcel is gone since the read
    }
  }
  // Tested before the margin is added, so that a block without a readable parcel gives nothing and
  // not a box made of margins.
  if (area.IsNull()) return std::nullopt;
  area.Grow(kMargin, kMargin);
  return area;
}

SheetLayerIndex SheetLayerIndex::Read(host::HostApp& host) {
  SheetLayerIndex index;
  const host::HostEnumSet layers{host.Layers().IndexOf(kSheetLayer), host.Layers().IndexOf(kWorkLayer)};
  host::HostScan scan = host.BeginScan(std::nullopt, layers, kAreas);
  while (scan.Next()) {
    const host::HostObject& object = scan.Current();
    const std::string by_name = BlockOfName(object.Name());
    index.by_block_[by_name].push_back(scan.CurrentIndex());
    // An object whose name and key point to different blocks is listed under both: name 10/5 with
    // key 12_3 is found for 10 and for 12. When they agree it is listed once.
    if (const std::optional<std::string> by_key = BlockNamed(object, BlockPart::kKey); by_key && *by_key != by_name) {
      index.by_block_[*by_key].push_back(scan.CurrentIndex());
    }
  }
  return index;
}

const std::vector<int>& SheetLayerIndex::Of(const std::string& block) const {
  // Static, because the function returns a reference that must outlive the call. The other branch
  // refers into the index, so that reference lasts only as long as the index does.
  static const std::vector<int> kNone;
  const auto found = by_block_.find(block);
  return found == by_block_.end() ? kNone : found->second;
}

std::vector<int> BlockObjects(app::Workspace& workspace, const std::string& block, const host::HostEnumSet& layers,
                              BlockPart part, const SheetLayerIndex* index) {
  host::HostApp& host = workspace.Host();
  std::vector<int> found;
  const auto take = [&](int i, const host::HostObject& object) {
    // An empty optional never equals a string, so an object whose key names no block drops out
    // here.
    if (BlockNamed(object, part) == block) found.push_back(i);
  };
  if (!index) {
    host::HostScan scan = host.BeginScan(std::nullopt, layers, kAreas);
    while (scan.Next()) take(scan.CurrentIndex(), scan.Current());
    return found;
  }
  if (const std::optional<host::HostWorldType> area = BlockArea(workspace, block)) {
    host::HostScan scan = host.BeginScan(*area, layers, kAreas);
    while (scan.Next()) take(scan.CurrentIndex(), scan.Current());
  }
  for (int i : index->Of(block)) {
    host::HostObject object;
    try {
      object = host.ReadObject(i);
    } catch (const std::exception&) {
      continue;  // deleted since the index was read
    }
    // The index covers both sheet layers whatever the caller asked for, so the wanted layers are
    // tested here; take then compares the block part as it is now.
    if (layers.Matches(object.LayerIndex()) && object.TypeCode() == host::kTypePolyline) take(i, object);
  }
  // An outline inside the window that the index also lists is found twice. Sorting puts the pair
  // side by side for unique: 4, 9 from the window and 9, 2 from the index give 2, 4, 9.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace kroki::sheets
