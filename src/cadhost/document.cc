/*
 * Keeps a drawing as arrays of layer and object slots whose positions are the drawing indices,
 * with an extent stored beside each object. Edits update the slots at once but only leave notes
 * for the lookup structures: objects waiting for the R-tree, and layer lists that hold stale
 * entries. The window and layer queries settle those notes under lazy_ before they answer, and
 * return ascending indices. revision_ moves with edits, while ChangedInPlace and MarkSaved tell
 * plain additions from other changes, which decides whether a save may append to the file.
 */
#include "cadhost/document.h"

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "host/errors.h"

namespace kroki::cadhost {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using host::HostError;
using host::HostObject;
using host::HostWorldType;

// LayerColor repeats the layer's own colour, so the two have to be set together, as the
// constructor and AddLayer do.
std::string DefaultLayerPropertiesXml(int colour) {
  return "<LayerProperties><LayerColor>" + std::to_string(colour) +
         "</LayerColor><LayerLineConstW>0</LayerLineConstW><LayerLineFix>0</LayerLineFix></LayerProperties>";
}

// R-tree over the objects' extents (X, Y as stored).
class Document::SpatialIndex {
 public:
  using Point = bg::model::point<double, 2, bg::cs::cartesian>;
  using Box = bg::model::box<Point>;
  using Value = std::pair<Box, int>;
  using Tree = bgi::rtree<Value, bgi::rstar<32>>;

  // Insert and Remove must build the same box for the same extent, because the tree finds an entry
  // to remove by comparing the whole value, box and index.
  static Box ToBox(const HostWorldType& w) {
    return Box(Point(w.LowerCorner().X(), w.LowerCorner().Y()), Point(w.UpperCorner().X(), w.UpperCorner().Y()));
  }

  explicit SpatialIndex(std::vector<Value> values) : tree_(values.begin(), values.end()) {}

  // Null extents are never put in the tree, so Remove skips them as well and window queries do not
  // find such objects.
  void Insert(const HostWorldType& w, int index) {
    if (!w.IsNull()) tree_.insert(Value(ToBox(w), index));
  }
  void Remove(const HostWorldType& w, int index) {
    if (!w.IsNull()) tree_.remove(Value(ToBox(w), index));
  }
  std::size_t Size() const { return tree_.size(); }
  // Appends hits in tree order, which means nothing to callers; Document::Query sorts them. Boxes
  // that only touch the window count as hits.
  void Query(const HostWorldType& window, std::vector<int>& out) const {
    const Box box = ToBox(window);
    for (auto it = tree_.qbegin(bgi::intersects(box)); it != tree_.qend(); ++it) out.push_back(it->second);
  }

 private:
  Tree tree_;
};

// Object slot 0 is a filler that stays empty, so the first object added gets index 1. Layer slot 0
// holds layer "0", which DeleteLayer refuses to remove.
Document::Document() : objects_(1), extents_(1) {
  Layer zero;
  zero.name = "0";
  zero.colour = 7;
  zero.properties_xml = DefaultLayerPropertiesXml(zero.colour);
  layers_.emplace_back(std::move(zero));
}

Document::~Document() = default;

// Objects are made anew in the copy's own store, and empty slots stay empty, so every index means
// the same in both documents. The spatial index and its waiting list are not copied: the copy
// builds its own at its first window query. The lock keeps a query on another thread from pruning
// the layer lists while they are copied.
std::unique_ptr<Document> Document::Copy() const {
  std::lock_guard lock(lazy_);
  auto copy = std::make_unique<Document>();
  copy->layers_ = layers_;
  copy->objects_.resize(objects_.size());
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i]) copy->objects_[i] = copy->store_.Make(*objects_[i]);
  }
  copy->extents_ = extents_;
  copy->layer_objects_ = layer_objects_;
  copy->layer_dirty_ = layer_dirty_;
  copy->count_ = count_;
  copy->path_ = path_;
  copy->on_disk_ = on_disk_;
  copy->current_layer_ = current_layer_;
  copy->units_ = units_;
  copy->revision_ = revision_;
  copy->unmodified_revision_ = unmodified_revision_;
  copy->read_problems_ = read_problems_;
  copy->only_added_since_save_ = only_added_since_save_;
  copy->saved_next_index_ = saved_next_index_;
  copy->saved_layer_slots_ = saved_layer_slots_;
  copy->saved_stamp_ = saved_stamp_;
  return copy;
}

// A slot within range can still be empty, after DeleteLayer or where slots were reserved.
bool Document::LayerExists(int index) const {
  return index >= 0 && index < LayerSlots() && layers_[static_cast<std::size_t>(index)].has_value();
}

const Layer& Document::LayerAt(int index) const {
  if (!LayerExists(index)) throw HostError("no layer at index " + std::to_string(index));
  return *layers_[static_cast<std::size_t>(index)];
}

Layer& Document::MutableLayerAt(int index) {
  if (!LayerExists(index)) throw HostError("no layer at index " + std::to_string(index));
  // A layer added since the save is written whole by the next one.
  if (index < saved_layer_slots_) ChangedInPlace();
  // Counted when the reference is handed out, before the caller writes through it, so asking for a
  // mutable layer counts as a change even if nothing is then set.
  ++revision_;
  return *layers_[static_cast<std::size_t>(index)];
}

int Document::IndexOfLayer(const std::string& name) const {
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    if (layers_[i] && layers_[i]->name == name) return static_cast<int>(i);
  }
  return -1;
}

int Document::AddLayer(const std::string& name, int colour) {
  if (name.empty()) throw HostError("a layer needs a name");
  // A name already in use gives back that layer's index, and its colour stays as it was; the
  // colour passed in is ignored.
  if (int existing = IndexOfLayer(name); existing >= 0) return existing;
  Layer layer;
  layer.name = name;
  layer.colour = colour;
  layer.properties_xml = DefaultLayerPropertiesXml(colour);
  if (LayerSlots() >= kMaxLayerSlots) throw HostError("no room for layer \"" + name + "\": the drawing has too many");
  layers_.emplace_back(std::move(layer));
  ++revision_;
  return LayerSlots() - 1;
}

void Document::DeleteLayer(int index, bool with_objects) {
  if (index == 0) throw HostError("layer 0 cannot be deleted");
  if (!LayerExists(index)) throw HostError("no layer at index " + std::to_string(index) + " to delete");
  // OnLayers returns its own vector, so Delete and Replace may alter the layer lists during the
  // loop.
  for (int i : OnLayers({index})) {
    if (with_objects) {
      Delete(i);
    } else {
      HostObject moved = Get(i);
      moved.SetLayer(0);
      Replace(i, moved);
    }
  }
  // The slot is emptied, not erased, because erasing would shift the index of every later layer
  // and break the objects that refer to them.
  layers_[static_cast<std::size_t>(index)].reset();
  if (current_layer_ == index) current_layer_ = 0;
  ChangedInPlace();
  ++revision_;
}

void Document::PutLayer(int index, Layer layer) {
  if (index < 0 || index >= kMaxLayerSlots) throw HostError("bad layer index " + std::to_string(index));
  if (index < LayerSlots() && layers_[static_cast<std::size_t>(index)]) {
    if (index == 0) {
      // Layer 0 is always there; a file may restate its attributes.
      if (layer.name != "0") throw HostError("layer 0 must be named \"0\", not \"" + layer.name + "\"");
      layers_[0] = std::move(layer);
      ChangedInPlace();
      return;
    }
    throw HostError("layer index " + std::to_string(index) + " is taken");
  }
  if (layer.name.empty()) throw HostError("a layer needs a name");
  if (IndexOfLayer(layer.name) >= 0) throw HostError("layer \"" + layer.name + "\" exists twice");
  // Slots skipped on the way stay empty: with 3 slots, putting a layer at 6 leaves 3 to 5 without
  // one.
  if (index >= LayerSlots()) layers_.resize(static_cast<std::size_t>(index) + 1);
  layers_[static_cast<std::size_t>(index)] = std::move(layer);
  ChangedInPlace();
  ++revision_;
}

void Document::ReserveLayerSlots(int slots) {
  if (slots > kMaxLayerSlots) throw HostError(std::to_string(slots) + " layer slots are more than a drawing holds");
  ChangedInPlace();
  // Only grows. With 3 slots, reserving 10 makes the next AddLayer return 10.
  if (slots > LayerSlots()) layers_.resize(static_cast<std::size_t>(slots));
}

std::vector<int> Document::LayerIndices() const {
  std::vector<int> indices;
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    if (layers_[i]) indices.push_back(static_cast<int>(i));
  }
  return indices;
}

// Add, PutObject and Replace call this before they change anything, so a refused object leaves the
// document as it was.
void Document::CheckObject(const HostObject& object) const {
  if (!host::IsKnownTypeCode(object.TypeCode())) {
    throw HostError("unknown object type code " + std::to_string(object.TypeCode()));
  }
  if (!LayerExists(object.LayerIndex())) {
    throw HostError("no layer at index " + std::to_string(object.LayerIndex()) + " for the object");
  }
}

int Document::Add(HostObject object) {
  CheckObject(object);
  const int index = NextIndex();
  // The layer and the extent are read here, before the object is moved into the store. No
  // ChangedInPlace call follows, unlike in Replace and Delete: an added object can still be
  // appended to the saved file.
  NoteOnLayer(object.LayerIndex(), index);
  extents_.push_back(object.Extent());
  objects_.push_back(store_.Make(std::move(object)));
  ++count_;
  ++revision_;
  // Without a tree nothing needs noting, since the first build walks all the slots anyway.
  if (index_) unindexed_.push_back(index);
  return index;
}

void Document::PutObject(int index, HostObject object) {
  CheckObject(object);
  // Indices must come in ascending order, though gaps are allowed: with 5 as the next index,
  // putting an object at 8 leaves 5 to 7 empty for good.
  if (index < NextIndex()) {
    throw HostError("drawing index " + std::to_string(index) + " is taken or below an index given before");
  }
  objects_.resize(static_cast<std::size_t>(index));
  extents_.resize(static_cast<std::size_t>(index));
  NoteOnLayer(object.LayerIndex(), index);
  extents_.push_back(object.Extent());
  objects_.push_back(store_.Make(std::move(object)));
  ++count_;
  ChangedInPlace();
  ++revision_;
  if (index_) unindexed_.push_back(index);
}

// The argument is the number of objects still to come, not the total.
void Document::Reserve(std::size_t objects) {
  objects_.reserve(objects_.size() + objects);
  extents_.reserve(extents_.size() + objects);
}

void Document::ReserveIndicesBelow(int next) {
  ChangedInPlace();
  // The skipped slots stay empty, so if the next index was 5 and 20 is asked for, the next Add
  // returns 20. A lower value never shrinks the arrays.
  if (next > NextIndex()) {
    objects_.resize(static_cast<std::size_t>(next));
    extents_.resize(static_cast<std::size_t>(next));
  }
}

// Sets the line between saved and new: after a save with next index 101, object 101 and later ones
// are additions, and so are layers from saved_layer_slots_ on. Call it once the file is written,
// as the save does.
void Document::MarkSaved() {
  only_added_since_save_ = true;
  saved_next_index_ = NextIndex();
  saved_layer_slots_ = LayerSlots();
}

bool Document::Exists(int index) const {
  return index > 0 && index < NextIndex() && objects_[static_cast<std::size_t>(index)] != nullptr;
}

// The reference is to the stored object itself. Replace assigns into that same object, so the
// reference then shows the new contents; Delete ends it.
const HostObject& Document::Get(int index) const {
  if (!Exists(index)) throw HostError("no object at drawing index " + std::to_string(index));
  return *objects_[static_cast<std::size_t>(index)];
}

void Document::Replace(int index, const HostObject& object) {
  if (!Exists(index)) throw HostError("no object at drawing index " + std::to_string(index) + " to replace");
  CheckObject(object);
  const auto slot = static_cast<std::size_t>(index);
  // Must run while the slot still holds the old object, whose layer is needed here. The old
  // layer's list keeps its stale entry until OnLayers prunes it.
  if (objects_[slot]->LayerIndex() != object.LayerIndex()) {
    MarkLayerDirty(objects_[slot]->LayerIndex());
    NoteOnLayer(object.LayerIndex(), index);
  }
  HostWorldType extent = object.Extent();
  // A change of name, key, tag or colour leaves the spatial index alone.
  if (index_ && !(extent == extents_[slot])) {
    // The object may itself still be waiting for the tree, and Remove would then miss it. Waiting
    // objects go in with the extents stored so far, so extents_ may only be overwritten after the
    // Remove.
    IndexAdded();
    index_->Remove(extents_[slot], index);
    index_->Insert(extent, index);
  }
  *objects_[slot] = object;
  extents_[slot] = extent;
  ChangedInPlace();
  ++revision_;
}

void Document::Delete(int index) {
  if (!Exists(index)) throw HostError("no object at drawing index " + std::to_string(index) + " to delete");
  const auto slot = static_cast<std::size_t>(index);
  if (index_) {
    IndexAdded();
    index_->Remove(extents_[slot], index);
  }
  // Read the layer before the reset below destroys the object.
  MarkLayerDirty(objects_[slot]->LayerIndex());
  objects_[slot].reset();  // the slot stays, empty: indices are never reused
  extents_[slot] = HostWorldType();
  --count_;
  ChangedInPlace();
  ++revision_;
}

void Document::ForEach(const std::function<void(int, const HostObject&)>& visit) const {
  for (std::size_t i = 1; i < objects_.size(); ++i) {
    if (objects_[i]) visit(static_cast<int>(i), *objects_[i]);
  }
}

void Document::IndexAdded() const {
  if (unindexed_.empty()) return;
  // With 1000 entries in the tree, 1000 waiting objects cause a rebuild, while 999 are inserted
  // one by one.
  if (unindexed_.size() >= index_->Size()) {
    // As many new as indexed: one packed build costs less than inserting
    // them all, and gives a better tree.
    index_.reset();
    // Must be empty before EnsureIndex, which builds from all the slots: anything left here would
    // be inserted a second time later.
    unindexed_.clear();
    EnsureIndex();
    return;
  }
  for (int i : unindexed_) {
    if (Exists(i)) index_->Insert(extents_[static_cast<std::size_t>(i)], i);
  }
  unindexed_.clear();
}

// Changes the cached tree although it is const, so callers hold lazy_. Edits do not take that lock
// and need the document to themselves.
void Document::EnsureIndex() const {
  if (index_) {
    IndexAdded();
    return;
  }
  std::vector<SpatialIndex::Value> values;
  values.reserve(count_);
  for (std::size_t i = 1; i < objects_.size(); ++i) {
    if (objects_[i] && !extents_[i].IsNull())
      values.emplace_back(SpatialIndex::ToBox(extents_[i]), static_cast<int>(i));
  }
  // The packing constructor builds a balanced tree in one pass.
  index_ = std::make_unique<SpatialIndex>(std::move(values));
}

// Compares extents only: a diagonal line whose box meets the window is returned even if the line
// itself passes outside it.
std::vector<int> Document::Query(const HostWorldType& window) const {
  std::vector<int> found;
  if (window.IsNull()) return found;
  std::lock_guard lock(lazy_);
  EnsureIndex();
  index_->Query(window, found);
  std::sort(found.begin(), found.end());
  // The scan that asked will read every object found, each on a page of
  // its own in a large drawing: ask the memory for them all at once, so
  // that the waits overlap instead of adding up.
  for (int i : found) __builtin_prefetch(objects_[static_cast<std::size_t>(i)].get());
  // A second pass, because finding the vertex buffers means reading the object, which the first
  // pass has by now requested.
  for (int i : found) {
    const HostObject* object = objects_[static_cast<std::size_t>(i)].get();
    if (!object) continue;
    const char* p = reinterpret_cast<const char*>(object);
    // Starts at 64 since the object's first cache line was requested above.
    for (std::size_t line = 64; line < sizeof(HostObject); line += 64) __builtin_prefetch(p + line);
    for (const host::HostPolyline& ring : object->ComplexPolygon().OuterRings()) {
      __builtin_prefetch(ring.Vertices().data());
    }
  }
  return found;
}

std::vector<int> Document::Query(const HostWorldType& window, const std::vector<int>& layers) const {
  // Query(window) and OnLayers lock lazy_ again on this thread, so it has to be a recursive mutex.
  std::lock_guard lock(lazy_);
  // Without an index it is made: many queries follow the first.
  const std::size_t pending = index_ ? unindexed_.size() : 0;
  // An estimate of the work, as the lists may still count objects that were deleted or moved away.
  std::size_t on_layers = 0;
  for (int layer : layers) {
    if (layer >= 0 && static_cast<std::size_t>(layer) < layer_objects_.size()) {
      on_layers += layer_objects_[static_cast<std::size_t>(layer)].size();
    }
  }
  std::vector<int> found;
  // Picks the cheaper way. With 200 objects on the layers and 50000 waiting for the tree, it tests
  // the 200 extents and leaves the tree alone. With no tree, pending is 0, so this branch is taken
  // and builds one. A null window also comes here, where Query returns nothing.
  if (on_layers >= pending || window.IsNull()) {
    found = Query(window);
    std::erase_if(found, [&](int i) {
      const HostObject* object = objects_[static_cast<std::size_t>(i)].get();
      return !object || std::find(layers.begin(), layers.end(), object->LayerIndex()) == layers.end();
    });
  } else {
    found = OnLayers(layers);
    std::erase_if(found, [&](int i) { return !extents_[static_cast<std::size_t>(i)].Intersects(window); });
  }
  return found;
}

void Document::MarkLayerDirty(int layer) {
  if (layer < 0) return;
  if (static_cast<std::size_t>(layer) >= layer_dirty_.size()) layer_dirty_.resize(static_cast<std::size_t>(layer) + 1);
  layer_dirty_[static_cast<std::size_t>(layer)] = true;
}

void Document::NoteOnLayer(int layer, int index) {
  if (layer < 0) return;
  if (static_cast<std::size_t>(layer) >= layer_objects_.size())
    layer_objects_.resize(static_cast<std::size_t>(layer) + 1);
  // An object moved away and back before a prune is listed twice. Both insertions put the copies
  // side by side, and the layer is still marked dirty from the move away, so OnLayers drops the
  // second one.
  std::vector<int>& list = layer_objects_[static_cast<std::size_t>(layer)];
  // Indices grow, so the list stays ascending but for objects moved here
  // from another layer.
  if (!list.empty() && list.back() > index) {
    // Moving object 6 to a layer that lists 4 and 9 gives 4, 6, 9.
    list.insert(std::lower_bound(list.begin(), list.end(), index), index);
  } else {
    list.push_back(index);
  }
}

std::vector<int> Document::OnLayers(const std::vector<int>& layers) const {
  // Pruning rewrites the layer lists from a const method, so two readers must not do it at once.
  std::lock_guard lock(lazy_);
  std::vector<int> found;
  std::vector<int> live;
  std::vector<int> merged;
  for (int layer : layers) {
    if (layer < 0 || static_cast<std::size_t>(layer) >= layer_objects_.size()) continue;
    std::vector<int>& list = layer_objects_[static_cast<std::size_t>(layer)];
    live.clear();
    if (static_cast<std::size_t>(layer) < layer_dirty_.size() && layer_dirty_[static_cast<std::size_t>(layer)]) {
      // Prune what was deleted or moved away since the last look.
      live.reserve(list.size());
      for (int i : list) {
        if (Exists(i) && objects_[static_cast<std::size_t>(i)]->LayerIndex() == layer &&
            (live.empty() || live.back() != i)) {
          live.push_back(i);
        }
      }
      list = live;
      layer_dirty_[static_cast<std::size_t>(layer)] = false;
    } else {
      live = list;
    }
    // Nothing to merge with yet, whether this is the first layer or the earlier ones were empty.
    if (found.empty()) {
      found.swap(live);
    } else {
      // Each list is ascending: merging keeps the result ascending in
      // linear time. A layer named twice adds nothing twice.
      merged.clear();
      merged.reserve(found.size() + live.size());
      // Lists 1, 5 and 3, 5 give 1, 3, 5.
      std::set_union(found.begin(), found.end(), live.begin(), live.end(), std::back_inserter(merged));
      found.swap(merged);
    }
  }
  return found;
}

std::vector<int> Document::AllIndices() const {
  std::vector<int> indices;
  indices.reserve(count_);
  for (std::size_t i = 1; i < objects_.size(); ++i) {
    if (objects_[i]) indices.push_back(static_cast<int>(i));
  }
  return indices;
}

// Adds up the stored extents on each call without reading any geometry, so extents_ must be kept
// in step by every edit.
HostWorldType Document::Extent() const {
  HostWorldType box;
  for (std::size_t i = 1; i < objects_.size(); ++i) {
    if (objects_[i]) box.Include(extents_[i]);
  }
  return box;
}

void Document::SetCurrentLayer(int layer) {
  // Empty slots are refused too, and the current layer then stays as it was.
  if (!LayerExists(layer)) throw HostError("no layer at index " + std::to_string(layer) + " to make current");
  current_layer_ = layer;
}

}  // namespace kroki::cadhost
