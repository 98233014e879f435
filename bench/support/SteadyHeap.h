#pragma once

// A heap that keeps its pages between the rounds of a benchmark.
//
// By default the C library gives the top of the heap back to the system when a large block there
// is freed, and takes it again (one page fault a page) on the next round's allocations, unless
// something still held above it stops the trim; it also raises its direct-mapping threshold as
// large blocks come and go. Whether a round pays for the pages again then depends on what the
// benchmarks before it left on the heap, not on its own work. Fixing both thresholds makes a
// round's figure the same whatever ran before it in the program.

#include <malloc.h>

namespace zdbench {

inline void KeepHeapPages()
{
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        return true;
    }();
    (void)kept;
}

} // namespace zdbench
