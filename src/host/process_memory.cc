#include "host/process_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kroki::host {

void KeepFreedMemory() {
#if defined(__GLIBC__)
  // 32 MB is the largest mapping threshold the allocator takes.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
  mallopt(M_TOP_PAD, 64 * 1024 * 1024);
#endif
}

}  // namespace kroki::host
