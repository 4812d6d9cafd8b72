// ObjectStore: where a drawing's objects live.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "host/object.h"

namespace kroki::cadhost {

// Makes a document's objects in slabs of many, instead of one allocation
// each. A check can add a million error circles to a drawing; one by one,
// every object's memory is faulted in page by page, which on a virtual
// machine cost more than the rest of adding them. Large slabs ask the
// system for huge pages where it gives them on request. An object's
// memory is given back with its slab, when the store goes: a deleted
// object's slot is not used again (a drawing deletes few of its objects).
class ObjectStore {
 public:
  // Ends an object's life; its memory stays with the slab.
  struct Destroy {
    void operator()(host::HostObject* object) const { object->~HostObject(); }
  };
  using Ptr = std::unique_ptr<host::HostObject, Destroy>;

  ObjectStore() = default;
  ~ObjectStore();
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;

  // The store must outlive what it made.
  Ptr Make(host::HostObject object);

 private:
  struct Slab {
    void* memory;
    bool aligned;  // from the aligned allocator
  };
  void AddSlab();

  std::vector<Slab> slabs_;
  std::size_t slab_objects_ = 0;  // objects the last slab holds
  std::byte* next_ = nullptr;
  std::size_t left_ = 0;  // objects still free in the last slab
};

}  // namespace kroki::cadhost
