// Document: one drawing held by the embedded host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cadhost/file_fingerprint.h"
#include "cadhost/object_store.h"
#include "host/drawing_units.h"
#include "host/host_app.h"
#include "host/object.h"
#include "host/world_type.h"

namespace kroki::cadhost {

// A layer of a document. properties_xml is the layer's property document
// (see host::HostLayer).
struct Layer {
  std::string name;
  int colour = 7;
  bool on = true;
  bool locked = false;
  std::string properties_xml;

  friend bool operator==(const Layer&, const Layer&) = default;
};

// Layer indices stay below this (a slot costs memory whether or not its
// layer still exists); readers refuse files that need more.
inline constexpr int kMaxLayerSlots = 1 << 20;

// The property document of a new layer of the given colour.
std::string DefaultLayerPropertiesXml(int colour);

// Layers and objects of one drawing, with a spatial index over the objects'
// extents. Drawing indices start at 1, grow by one per added object and are
// never reused; layer indices start at 0 (layer "0", always there) and are
// never reused either. Calls with an empty index throw host::HostError
// naming it.
class Document final : public host::HostDrawing {
 public:
  Document();
  ~Document() override;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // A copy of everything the document holds (layers, objects at their
  // drawing indices, the state below), for work on another thread that
  // must not touch this one. The copy makes its spatial index when first
  // asked.
  std::unique_ptr<Document> Copy() const;

  // --- Layers ---
  int LayerSlots() const { return static_cast<int>(layers_.size()); }
  bool LayerExists(int index) const;
  const Layer& LayerAt(int index) const;
  Layer& MutableLayerAt(int index);
  int IndexOfLayer(const std::string& name) const;
  // Adds a layer, or returns the index of the existing one of that name.
  int AddLayer(const std::string& name, int colour);
  // Removes a layer; layer 0 cannot be removed. Its objects go with it when
  // with_objects is true, and move to layer 0 (keeping their drawing
  // indices) otherwise.
  void DeleteLayer(int index, bool with_objects = true);
  // For file readers: puts a layer at a given index (slots in between stay
  // empty). Throws when the index is taken or not below kMaxLayerSlots, or
  // the name is taken.
  void PutLayer(int index, Layer layer);
  // For file readers: keeps layer indices below slots unused after an open
  // (indices of layers deleted before a save are not given again). Throws
  // beyond kMaxLayerSlots.
  void ReserveLayerSlots(int slots);
  // Indices of the existing layers, ascending.
  std::vector<int> LayerIndices() const;

  // --- Objects ---
  // Checks the layer and type; returns the new drawing index.
  int Add(host::HostObject object);
  // For file readers: puts an object at a given drawing index, which must
  // be empty and not below an index given before.
  void PutObject(int index, host::HostObject object);
  bool Exists(int index) const;
  const host::HostObject& Get(int index) const;
  void Replace(int index, const host::HostObject& object);
  void Delete(int index);
  std::size_t ObjectCount() const { return count_; }
  // The index the next Add will give.
  int NextIndex() const { return static_cast<int>(objects_.size()); }
  // Makes room for this many more objects (readers that know the count
  // avoid growing the store step by step).
  void Reserve(std::size_t objects);
  // For file readers: makes the next index at least next (indices of
  // objects deleted before a save stay unused after an open).
  void ReserveIndicesBelow(int next);
  // Visits the objects in ascending drawing index.
  void ForEach(const std::function<void(int, const host::HostObject&)>& visit) const;
  // Drawing indices, ascending, of the objects whose extent touches window.
  std::vector<int> Query(const host::HostWorldType& window) const;
  // Those of Query(window) that lie on the given layers. When the index
  // has yet to take in more objects than the layers hold (a check that
  // added a million error circles, then asks for the points near a
  // block), the layers' objects are looked at instead, and the index is
  // left to be brought up to date by a query that needs it.
  std::vector<int> Query(const host::HostWorldType& window, const std::vector<int>& layers) const;
  // Drawing indices of all objects, ascending.
  std::vector<int> AllIndices() const;
  // Drawing indices, ascending, of the objects on the given layers (indices
  // of missing layers match nothing). Costs the objects of those layers,
  // not the drawing.
  std::vector<int> OnLayers(const std::vector<int>& layers) const;
  // The box of all objects (null when there are none).
  host::HostWorldType Extent() const;

  // --- Document state ---
  // The file the document was read from or last saved to ("" when untitled).
  const std::string& Path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }
  // What the file at Path() held when the document was read from it or
  // saved to it (nothing for a document never read from its file): a save
  // over the file refuses when the file no longer holds it.
  const std::optional<FileFingerprint>& OnDisk() const { return on_disk_; }
  void SetOnDisk(std::optional<FileFingerprint> state) { on_disk_ = state; }
  int CurrentLayer() const { return current_layer_; }
  void SetCurrentLayer(int layer);
  // What a unit of the coordinates stands for: metres unless set (the
  // sketch run and the default template set millimetres). Files keep it.
  host::DrawingUnits Units() const { return units_; }
  void SetUnits(host::DrawingUnits units) { units_ = units; }
  // Bumped by every change; lets views and callers see that it changed.
  std::uint64_t Revision() const { return revision_; }
  // Whether the document changed since it was read, made, or saved to its
  // own file (MarkUnmodified).
  bool Modified() const { return revision_ != unmodified_revision_; }
  void MarkUnmodified() { unmodified_revision_ = revision_; }
  // What the reader of the file could not take in: one line per object or
  // layer left out, naming the file, the place in it and why (empty after
  // a clean read). Front ends show them; the rest of the drawing is read.
  const std::vector<std::string>& ReadProblems() const { return read_problems_; }
  void AddReadProblem(std::string problem) { read_problems_.push_back(std::move(problem)); }

  // --- What a save has to write ---
  // Notes that the whole document has just been written to its file: from
  // now on, as long as every change only adds objects and layers (and sets
  // the current layer or the units), a save may append what was added
  // instead of writing the whole file again. Any other change (an object
  // replaced or deleted, a layer changed or deleted) ends that until the
  // next MarkSaved.
  void MarkSaved();
  // True when every change since MarkSaved only added: the objects from
  // SavedNextIndex() on and the layers from SavedLayerSlots() on are what
  // the file lacks.
  bool OnlyAddedSinceSave() const { return only_added_since_save_; }
  int SavedNextIndex() const { return saved_next_index_; }
  int SavedLayerSlots() const { return saved_layer_slots_; }
  // The stamp of the document's file right after it was last written by
  // this host (nothing when it never was): a save that finds the file
  // with another stamp writes it whole, after checking its fingerprint.
  const std::optional<FileStamp>& SavedStamp() const { return saved_stamp_; }
  void SetSavedStamp(std::optional<FileStamp> stamp) { saved_stamp_ = stamp; }

 private:
  class SpatialIndex;
  void CheckObject(const host::HostObject& object) const;
  void NoteOnLayer(int layer, int index);
  void MarkLayerDirty(int layer);
  // A change that a save cannot write by appending.
  void ChangedInPlace() { only_added_since_save_ = false; }
  void EnsureIndex() const;
  // Puts the objects added since the index was last brought up to date
  // into it.
  void IndexAdded() const;

  std::vector<std::optional<Layer>> layers_;
  ObjectStore store_;  // before objects_, which it outlives
  // One slot per drawing index ever given; deleted objects leave an empty
  // slot. Slot 0 is unused.
  std::vector<ObjectStore::Ptr> objects_;
  std::vector<host::HostWorldType> extents_;  // parallel to objects_
  // Drawing indices per layer slot, ascending; may hold indices of objects
  // deleted or moved away since (filtered and pruned when read).
  mutable std::vector<std::vector<int>> layer_objects_;
  // Per layer slot: true when an object left the layer (deleted or moved)
  // since its list was last pruned.
  mutable std::vector<bool> layer_dirty_;
  std::size_t count_ = 0;
  std::string path_;
  std::optional<FileFingerprint> on_disk_;
  int current_layer_ = 0;
  host::DrawingUnits units_ = host::DrawingUnits::kMetres;
  std::uint64_t revision_ = 0;
  std::uint64_t unmodified_revision_ = 0;
  std::vector<std::string> read_problems_;
  bool only_added_since_save_ = false;
  int saved_next_index_ = 0;
  int saved_layer_slots_ = 0;
  std::optional<FileStamp> saved_stamp_;
  // Held by the reads that bring the index and the layer lists up to
  // date (Query, OnLayers, Copy): a document that nothing changes any more
  // may be read on several threads at once (a sketch rendered to its PDF
  // while it is drawn into the book).
  mutable std::recursive_mutex lazy_;
  mutable std::unique_ptr<SpatialIndex> index_;  // built on first query
  // Drawing indices added since the index was last brought up to date:
  // the next query (or change of an extent) puts them in, one by one when
  // they are few, by building the index anew when they are as many as it
  // holds (a check adding a million overlapping circles would otherwise
  // spend most of its time choosing where each goes).
  mutable std::vector<int> unindexed_;
};

}  // namespace kroki::cadhost
