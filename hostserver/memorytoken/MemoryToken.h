#pragma once

#include <cstdint>

// The record that names a buffer of the host's: 40 bytes, packed, little-endian.
//   0 handle (8)    the owner's memfd number (kind 1)
//   8 base (8)      the buffer's address in the owner's process (kind 0)
//  16 size (4)      bytes of data
//  20 capacity (4)  bytes of the mapping; not read by the server
//  24 offset (4)    the data's offset from base (kind 0) or from the mapping's start (kind 1)
//  28 reserved (4)
//  32 kind (4)      0 the owner's process memory, 1 a shared mapping
//  36 processId (4) the owner process
#pragma pack(push, 1)
struct _zvmemorytoken {
    std::uint64_t handle;
    std::uint64_t base;
    std::int32_t size;
    std::int32_t capacity;
    std::int32_t offset;
    std::int32_t reserved;
    std::int32_t kind;
    std::int32_t processId;
};
#pragma pack(pop)

static_assert(sizeof(_zvmemorytoken) == 40, "memory token");
