#pragma once

#include "platform/LargeBlocks.h"

#include <cstddef>
#include <new>

namespace qvtl {

/// The allocator of a hash table's slot array: arrays of 2 MiB and more come from
/// `platform::LargeBlocks` (their own mapping, offered huge pages), smaller ones from the heap.
template <typename T>
class LargeTableAllocator {
public:
    using value_type = T;
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "a slot is aligned as the heap aligns");

    LargeTableAllocator() noexcept = default;
    template <typename U>
    LargeTableAllocator(const LargeTableAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(kesp::platform::LargeBlocks::Allocate(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept
    {
        kesp::platform::LargeBlocks::Free(block, count * sizeof(T));
    }

    friend bool operator==(const LargeTableAllocator&, const LargeTableAllocator&) noexcept { return true; }
    friend bool operator!=(const LargeTableAllocator&, const LargeTableAllocator&) noexcept { return false; }
};

} // namespace qvtl
