#include "cadhost/object_store.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kroki::cadhost {
namespace {

using host::HostObject;

// Slabs grow from a few objects (a template or a sketch holds hundreds)
// by doubling, up to this many bytes.
constexpr std::size_t kFirstSlabObjects = 32;
constexpr std::size_t kLargestSlabBytes = std::size_t{8} << 20;
// Slabs from this size are aligned to (and asked to be backed by) the
// system's huge pages.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

ObjectStore::~ObjectStore() {
  for (const Slab& slab : slabs_) {
    if (slab.aligned) {
      std::free(slab.memory);
    } else {
      ::operator delete (slab.memory, std::align_val_t{alignof(HostObject)});
    }
  }
}

void ObjectStore::AddSlab() {
  const std::size_t most = kLargestSlabBytes / sizeof(HostObject);
  slab_objects_ = slab_objects_ == 0 ? kFirstSlabObjects : std::min(slab_objects_ * 2, most);
  std::size_t bytes = slab_objects_ * sizeof(HostObject);
  Slab slab{nullptr, false};
  if (bytes >= kHugePage) {
    bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    slab.memory = std::aligned_alloc(kHugePage, bytes);
    if (!slab.memory) throw std::bad_alloc();
    slab.aligned = true;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Advice only: where the system has no huge pages for the asking,
    // the slab is made of ordinary pages.
    madvise(slab.memory, bytes, MADV_HUGEPAGE);
#endif
  } else {
    slab.memory = ::operator new (bytes, std::align_val_t{alignof(HostObject)});
  }
  slabs_.push_back(slab);
  next_ = static_cast<std::byte*>(slab.memory);
  left_ = bytes / sizeof(HostObject);
}

ObjectStore::Ptr ObjectStore::Make(HostObject object) {
  if (left_ == 0) AddSlab();
  HostObject* made = new (next_) HostObject(std::move(object));
  next_ += sizeof(HostObject);
  --left_;
  return Ptr(made);
}

}  // namespace kroki::cadhost
