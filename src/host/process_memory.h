// KeepFreedMemory: how the process allocator treats large blocks.
#pragma once

namespace kroki::host {

// Large drawings make and drop buffers of tens of megabytes many times (the
// coordinates of a long outline, a geometry engine's copy of it, a
// statement's rows). By default each such block is mapped from the system
// and unmapped again when freed, and every use pays the page faults anew;
// a check of a parcel of a million vertices spent a fifth of its time
// there. This keeps blocks up to 32 MB in the heap and freed memory up to
// 256 MB with the process, to be used again. Call once at start-up, before
// any thread is started. Does nothing where the allocator has no such
// settings.
void KeepFreedMemory();

}  // namespace kroki::host
