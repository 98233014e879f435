/*
 * Turns a token into a pointer usable here by one of three routes: the address itself for this
 * process's own tokens, a heap copy for kind 0, a mapping for kind 1. The object starts out
 * invalid, and a route clears that flag once its pointer is ready, so an early return leaves
 * accessors that report failure. Dispose undoes the route taken, guided by viewMapped and
 * ownsCopy.
 */
#include "hostserver/memorytoken/CMappingOfZvMemoryToken.h"

#include "platform/ProcessMemory.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace {

constexpr std::uint32_t kWriteAccess = 2;
constexpr std::uint32_t kReadAccess = 4;

using kesp::platform::ProcessMemory;

// True when [base + offset, base + offset + size) lies in the 64-bit address space.
bool AddressRangeFits(const _zvmemorytoken& token)
{
    // Both casts rely on the constructor having refused negative fields. Unsigned sums wrap: base
    // 0xFFFFFFFFFFFFFFF0 with offset 0x20 gives start 0x10, below base, so the token is refused.
    const std::uint64_t start = token.base + std::uint64_t(token.offset);
    if (start < token.base)
        return false;
    return start + std::uint64_t(token.size) >= start;
}

} // namespace

CMappingOfZvMemoryToken::CMappingOfZvMemoryToken(const _zvmemorytoken& source, std::uint32_t access)
    : token(source)
{
    // Tested before the size and offset checks, so here a negative offset counts backwards: base
    // 4096 with offset -16 gives 4080.
    if (token.processId == ProcessMemory::CurrentProcessId()) {
        pointer = reinterpret_cast<void*>(token.base + std::uint64_t(std::int64_t(token.offset)));
        invalid = false;
        return;
    }
    if ((access & (kReadAccess | kWriteAccess)) == 0)
        access = kReadAccess | kWriteAccess;
    if (token.size < 0 || token.offset < 0)
        return;

    if (token.kind == 0) {
        if (!AddressRangeFits(token))
            return;
        const std::uint64_t address = token.base + std::uint64_t(token.offset);
        // One byte for an empty buffer, since malloc(0) may return null and would look like a
        // failed allocation.
        void* copy = std::malloc(token.size > 0 ? std::size_t(token.size) : 1);
        if (!copy)
            throw std::bad_alloc();
        if ((access & kReadAccess) && !ProcessMemory::Read(token.processId, address, copy, std::size_t(token.size))) {
            std::free(copy);
            return;
        }
        pointer = copy;
        ownsCopy = true;
        writeBack = (access & kWriteAccess) != 0;
        invalid = false;
        return;
    }
    if (token.kind == 1) {
        // The cast to int would cut a larger handle down to some other descriptor's number:
        // 0x100000003 would become 3.
        if (token.handle > std::uint64_t(std::numeric_limits<int>::max()))
            return;
        const int fd = ProcessMemory::TakeDescriptor(token.processId, int(token.handle));
        if (fd < 0)
            return;
        duplicate = fd;
        const std::int64_t length = std::int64_t(token.size) + std::int64_t(token.offset);
        // The data must lie inside the shared memory: a view past its end faults on first touch.
        if (length == 0 || length > ProcessMemory::DescriptorSize(fd)) {
            ProcessMemory::CloseDescriptor(fd);
            duplicate = -1;
            return;
        }
        // Mapped from the start of the shared memory, so offset needs no page alignment: offset
        // 100 and size 50 map 150 bytes, with the data at byte 100.
        view = ProcessMemory::Map(fd, std::size_t(length), access);
        if (!view) {
            ProcessMemory::CloseDescriptor(fd);
            duplicate = -1;
            return;
        }
        pointer = static_cast<char*>(view) + token.offset;
        viewMapped = true;
        invalid = false;
    }
}

CMappingOfZvMemoryToken::~CMappingOfZvMemoryToken() { Dispose(); }

CMappingOfZvMemoryToken& CMappingOfZvMemoryToken::operator=(const CMappingOfZvMemoryToken& other) = default;

// Leaves invalid as it was: once a valid mapping is disposed, GetPointer returns 0 with a null
// pointer and DataSize still gives the size.
void CMappingOfZvMemoryToken::Dispose()
{
    if (invalid) {
        pointer = nullptr;
        return;
    }
    if (viewMapped) {
        ProcessMemory::Unmap(view, std::size_t(std::int64_t(token.size) + token.offset));
        ProcessMemory::CloseDescriptor(int(duplicate));
        duplicate = -1;
        view = nullptr;
        viewMapped = false;
    } else if (ownsCopy && pointer) {
        if (writeBack)
            ProcessMemory::Write(token.processId, token.base + std::uint64_t(token.offset), pointer,
                                 std::size_t(token.size));
        std::free(pointer);
        ownsCopy = false;
    }
    pointer = nullptr;
}

void CMappingOfZvMemoryToken::Close() { Dispose(); }

std::int32_t CMappingOfZvMemoryToken::GetPointer(void** out)
{
    if (invalid) {
        *out = nullptr;
        return kE_FAIL;
    }
    *out = pointer;
    return 0;
}

std::int32_t CMappingOfZvMemoryToken::DataSize() { return invalid ? -1 : token.size; }

void* CMappingOfZvMemoryToken::Pointer() { return invalid ? nullptr : pointer; }
