/*
 * Keeps two in-memory maps in step with the polylines of one drawing layer: names_ leads from a
 * drawing index to its name, by_name_ from a name to the ordered set of its indices. LoadLayer
 * fills both from a scan, while Add and Delete change the drawing first and then both maps. The
 * lookups answer from the maps; of them, FindWithin also reads the drawing, for extents.
 */
#include "sheets/work_outlines.h"

#include "sheets/sheet_names.h"

namespace kroki::sheets {

// For "Ş1" (three bytes) the prefixes hold 0, 2 and 3 bytes, so the loop stops at 2; an empty text
// gives 0.
std::size_t Utf8Length(const std::string& text) {
  // FirstCharacters(text, n) gives all of text exactly when n reaches its
  // length; the search is short, as block numbers are.
  std::size_t length = 0;
  while (FirstCharacters(text, length).size() < text.size()) ++length;
  return length;
}

void WorkOutlines::LoadLayer() {
  host::HostScan scan =
      host_.BeginScan(std::nullopt, host::HostEnumSet{layer_}, host::HostEnumSet{host::kTypePolyline});
  while (scan.Next()) {
    const int index = scan.CurrentIndex();
    const std::string& name = scan.Current().Name();
    names_[index] = name;
    by_name_[name].insert(index);
  }
}

int WorkOutlines::Add(const std::string& name, int line_type, const host::HostPolyline& ring) {
  const int index = host_.AddObject(host_.MakePolylineObject(name, 1, layer_, line_type, 0.0, ring));
  names_[index] = name;
  by_name_[name].insert(index);
  return index;
}

void WorkOutlines::Delete(int index) {
  host_.DeleteObject(index);
  const auto found = names_.find(index);
  // An unrecorded index has still been deleted from the drawing by now; only the maps stay as they
  // are.
  if (found == names_.end()) return;
  const auto same_name = by_name_.find(found->second);
  if (same_name != by_name_.end()) {
    same_name->second.erase(index);
    if (same_name->second.empty()) by_name_.erase(same_name);
  }
  // Goes last, because the lookup in by_name_ above reads the name through found.
  names_.erase(found);
}

std::optional<int> WorkOutlines::Find(const std::string& name) const {
  const auto found = by_name_.find(name);
  if (found == by_name_.end() || found->second.empty()) return std::nullopt;
  return *found->second.begin();
}

std::optional<int> WorkOutlines::FindWithin(const std::string& name, const host::HostWorldType& window) const {
  const auto found = by_name_.find(name);
  if (found == by_name_.end()) return std::nullopt;
  // The set is ascending, so the first hit is the lowest index.
  for (int index : found->second) {
    if (host_.ReadObject(index).Extent().Intersects(window)) return index;
  }
  return std::nullopt;
}

std::vector<int> WorkOutlines::OfBlock(const std::string& block) const {
  std::vector<int> indices;
  for (const auto& [index, name] : names_) {
    // Block "101" takes "101/7" but not "1010/2", as the whole block part is compared.
    if (BlockOfName(name) == block) indices.push_back(index);
  }
  return indices;
}

std::vector<int> WorkOutlines::All() const {
  std::vector<int> indices;
  indices.reserve(names_.size());
  for (const auto& entry : names_) indices.push_back(entry.first);
  return indices;
}

}  // namespace kroki::sheets
