#pragma once

#include "hostserver/memorytoken/MemoryToken.h"

#include <cstdint>

/// Turns a token into one another process can map: a shared-memory token, and a plain-memory
/// token the receiver can reach, pass on unchanged; a plain-memory token above the first 4 GiB,
/// for a receiver that reaches only 32-bit addresses, is re-shared as new shared memory of this
/// process, the data copied in (access with read, 4) and, at destruction, back (access with
/// write, 2). Access 0 means both.
class COutOfProcessMemoryToken {
public:
    COutOfProcessMemoryToken(_zvmemorytoken& token, std::uint32_t access, int receiverReaches64Bit);
    ~COutOfProcessMemoryToken();
    COutOfProcessMemoryToken& operator=(const COutOfProcessMemoryToken& other) = default;

    /// 0 and the token to hand on; `E_FAIL` (0x80004005), `out` unchanged, when there is none.
    std::int32_t GetMemoryToken(_zvmemorytoken& out);

private:
    void Release();

    _zvmemorytoken source;
    _zvmemorytoken shared;
    std::int32_t reshared = 1;
    std::int32_t failed = 1;
    std::int32_t access = 0;
};
