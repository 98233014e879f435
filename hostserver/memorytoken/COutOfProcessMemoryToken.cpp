/*
 * Decides in the constructor whether a token is passed on or re-shared. reshared = 0 marks a
 * passed-on token, of which nothing is owned here; otherwise shared describes new memory that
 * Release gives up. CopyBetween moves the data through two CMappingOfZvMemoryToken objects, from
 * source to shared at first and the other way in the destructor.
 */
#include "hostserver/memorytoken/COutOfProcessMemoryToken.h"

#include "hostserver/memorytoken/CMappingOfZvMemoryToken.h"
#include "platform/ProcessMemory.h"

#include <cstring>

namespace {

constexpr std::uint32_t kWriteAccess = 2;
constexpr std::uint32_t kReadAccess = 4;
constexpr std::uint64_t kNoHandle = ~std::uint64_t(0);

using kesp::platform::ProcessMemory;

// Copies the data of one token's memory into the other's; true when both were usable.
bool CopyBetween(const _zvmemorytoken& from, const _zvmemorytoken& to)
{
    // The copy lands in the writer's buffer; for a kind 0 token of another process that is a
    // private copy, which goes to its owner in writer.Dispose().
    CMappingOfZvMemoryToken reader(from, kReadAccess);
    CMappingOfZvMemoryToken writer(to, kWriteAccess);
    const bool usable =
        reader.DataSize() >= 0 && reader.DataSize() == writer.DataSize() && reader.Pointer() && writer.Pointer();
    if (usable)
        std::memcpy(writer.Pointer(), reader.Pointer(), std::size_t(reader.DataSize()));
    writer.Dispose();
    reader.Dispose();
    return usable;
}

} // namespace

COutOfProcessMemoryToken::COutOfProcessMemoryToken(_zvmemorytoken& token, std::uint32_t accessFlags,
                                                   int receiverReaches64Bit)
    : source(token)
    , shared()
{
    if ((accessFlags & (kReadAccess | kWriteAccess)) == 0)
        accessFlags = kReadAccess | kWriteAccess;
    access = std::int32_t(accessFlags);
    const std::uint64_t address = source.base + std::uint64_t(std::int64_t(source.offset));
    // For a 32-bit receiver, a kind 0 address of 0xFFFFFFFF still passes on, while 0x100000000 is
    // re-shared.
    if (source.kind == 1 || (source.kind == 0 && (receiverReaches64Bit != 0 || address <= 0xFFFFFFFFu))) {
        shared = source;
        reshared = 0;
        failed = 0;
        return;
    }
    if (source.size < 0)
        return;
    const int fd = ProcessMemory::CreateSharedMemory(std::size_t(source.size));
    shared.handle = fd >= 0 ? std::uint64_t(fd) : kNoHandle;
    shared.size = source.size;
    shared.capacity = source.size;
    shared.offset = 0;
    shared.kind = 1;
    // Naming this process lets CMappingOfZvMemoryToken use shared.base directly instead of taking
    // and mapping the descriptor again.
    shared.processId = ProcessMemory::CurrentProcessId();
    if (fd >= 0) {
        void* view = ProcessMemory::Map(fd, std::size_t(source.size), kReadAccess | kWriteAccess);
        shared.base = reinterpret_cast<std::uint64_t>(view);
        if (!view) {
            ProcessMemory::CloseDescriptor(fd);
            shared.handle = kNoHandle;
        }
    }
    if (accessFlags & kReadAccess) {
        if (shared.base != 0 && CopyBetween(source, shared))
            failed = 0;
    } else {
        failed = 0;
    }
    if (failed)
        Release();
}

COutOfProcessMemoryToken::~COutOfProcessMemoryToken()
{
    if (reshared == 0 || failed)
        return;
    // Must precede Release, which unmaps the view this copy reads from.
    if (std::uint32_t(access) & kWriteAccess)
        failed = CopyBetween(shared, source) ? 0 : 1;
    Release();
}

// Call at most once per object: the reset leaves handle 0, which is not kNoHandle, so a second
// call would close descriptor 0. Hence the destructor's early return when failed is set.
void COutOfProcessMemoryToken::Release()
{
    if (shared.base)
        ProcessMemory::Unmap(reinterpret_cast<void*>(shared.base), std::size_t(shared.size));
    if (shared.handle != kNoHandle)
        ProcessMemory::CloseDescriptor(int(shared.handle));
    shared = _zvmemorytoken();
}

// A receiver must take a re-shared descriptor while this object lives, as the destructor closes
// it.
std::int32_t COutOfProcessMemoryToken::GetMemoryToken(_zvmemorytoken& out)
{
    if (failed)
        return kE_FAIL;
    out = shared;
    return 0;
}
