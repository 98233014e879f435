#pragma once

#include "hostserver/memorytoken/MemoryToken.h"

#include <cstdint>

/// Makes the buffer a token names usable in this process, and releases it again.
///
/// - The current process's own token (any kind): the pointer is `base` + `offset`; nothing is
///   owned. (Callers that take tokens from a peer check the owner first.)
/// - Kind 0: a private copy, read from the owner when `access` has the read bit (4) and written
///   back by `Dispose` when it has the write bit (2). Access 0 means both.
/// - Kind 1: the owner's shared-memory descriptor is taken into this process and mapped; the
///   data lies `offset` bytes into the mapping.
/// A token whose size or offset is negative, whose data lies past the end of its shared memory,
/// or whose address range wraps, is invalid, as is any other kind. Nothing throws for a bad token.
class CMappingOfZvMemoryToken {
public:
    CMappingOfZvMemoryToken(const _zvmemorytoken& token, std::uint32_t access);
    ~CMappingOfZvMemoryToken();
    /// Copies every field: afterwards both describe the same view or copy; dispose only one.
    CMappingOfZvMemoryToken& operator=(const CMappingOfZvMemoryToken& other);

    /// Releases what the mapping holds, writing a private copy back first when asked to.
    /// Repeated calls release nothing further.
    void Dispose();
    void Close();
    /// 0 and the pointer; `E_FAIL` (0x80004005) and null when invalid.
    std::int32_t GetPointer(void** out);
    /// The data's size; -1 when invalid.
    std::int32_t DataSize();
    void* Pointer();

private:
    _zvmemorytoken token;
    void* pointer = nullptr;
    void* view = nullptr;
    std::int64_t duplicate = -1;
    bool viewMapped = false;
    bool ownsCopy = false;
    bool invalid = true;
    bool writeBack = false;
};

constexpr std::int32_t kE_FAIL = std::int32_t(0x80004005u);
