#pragma once

#include <cstddef>

namespace kesp::platform {

/// Memory for large arrays read at random places (the slot arrays of big hash tables). A block
/// of at least `kLargeBlockBytes` is mapped on its own, aligned to 2 MiB and offered to the
/// kernel for transparent huge pages: with 4 KiB pages every look-up in a table of tens of
/// megabytes also misses the processor's address translation cache. Smaller blocks come from
/// the heap.
class LargeBlocks {
public:
    static constexpr std::size_t kLargeBlockBytes = std::size_t(2) << 20;

    /// A block of `bytes`, aligned for any type; throws std::bad_alloc when there is no memory.
    static void* Allocate(std::size_t bytes);
    /// Gives back a block `Allocate` gave for the same number of bytes.
    static void Free(void* block, std::size_t bytes) noexcept;
};

} // namespace kesp::platform
