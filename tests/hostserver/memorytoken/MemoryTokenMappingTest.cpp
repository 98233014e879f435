#include "hostserver/memorytoken/CMappingOfZvMemoryToken.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBufferBytes = 2048;

/// A child process that owns a heap buffer and a shared-memory file, both filled with 0x5A,
/// and reports their address and descriptor; it lives until the test ends it.
class OwnerProcess {
public:
    OwnerProcess()
    {
        int report[2];
        EXPECT_EQ(pipe(report), 0);
        m_pid = fork();
        if (m_pid == 0) {
            close(report[0]);
            static unsigned char heap[kBufferBytes];
            std::memset(heap, 0x5A, sizeof heap);
            const int fd = memfd_create("zd-owner", 0);
            ftruncate(fd, kBufferBytes);
            auto* view =
                static_cast<unsigned char*>(mmap(nullptr, kBufferBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
            std::memset(view, 0x5A, kBufferBytes);
            const std::uint64_t facts[2] = {reinterpret_cast<std::uint64_t>(heap), std::uint64_t(fd)};
            write(report[1], facts, sizeof facts);
            for (;;)
                pause();
        }
        close(report[1]);
        std::uint64_t facts[2] = {};
        EXPECT_EQ(read(report[0], facts, sizeof facts), ssize_t(sizeof facts));
        close(report[0]);
        m_heap = facts[0];
        m_fd = int(facts[1]);
    }
    ~OwnerProcess()
    {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }

    _zvmemorytoken HeapToken(int size, int offset = 0) const
    {
        _zvmemorytoken token{};
        token.base = m_heap;
        token.size = size;
        token.offset = offset;
        token.kind = 0;
        token.processId = m_pid;
        return token;
    }
    _zvmemorytoken SharedToken(int size, int offset) const
    {
        _zvmemorytoken token{};
        token.handle = std::uint64_t(m_fd);
        token.size = size;
        token.offset = offset;
        token.kind = 1;
        token.processId = m_pid;
        return token;
    }
    /// The owner's heap bytes as they are now.
    std::vector<unsigned char> HeapBytes(int size) const
    {
        std::vector<unsigned char> bytes(std::size_t(size), 0);
        _zvmemorytoken token = HeapToken(size);
        CMappingOfZvMemoryToken reader(token, 4);
        if (reader.Pointer())
            std::memcpy(bytes.data(), reader.Pointer(), bytes.size());
        return bytes;
    }

private:
    pid_t m_pid = -1;
    std::uint64_t m_heap = 0;
    int m_fd = -1;
};

} // namespace

TEST(MemoryTokenMapping, ATokenOfThisProcessPointsIntoItsOwnMemory)
{
    std::vector<unsigned char> buffer(100, 1);
    for (int kind : {0, 1, 2}) {
        _zvmemorytoken token{};
        token.base = reinterpret_cast<std::uint64_t>(buffer.data());
        token.offset = 10;
        token.size = 50;
        token.kind = kind;
        token.processId = getpid();
        CMappingOfZvMemoryToken mapping(token, 0);
        EXPECT_EQ(mapping.Pointer(), buffer.data() + 10) << kind;
        EXPECT_EQ(mapping.DataSize(), 50);
        mapping.Dispose();
        mapping.Dispose();
    }
}

TEST(MemoryTokenMapping, SharedMemoryOfAnotherProcessIsMappedFromItsStart)
{
    OwnerProcess owner;
    CMappingOfZvMemoryToken mapping(owner.SharedToken(1000, 64), 0);
    ASSERT_NE(mapping.Pointer(), nullptr);
    EXPECT_EQ(mapping.DataSize(), 1000);
    auto* data = static_cast<unsigned char*>(mapping.Pointer());
    EXPECT_EQ(data[0], 0x5A);
    EXPECT_EQ(data[999], 0x5A);
    void* pointer = nullptr;
    EXPECT_EQ(mapping.GetPointer(&pointer), 0);
    EXPECT_EQ(pointer, data);
    mapping.Dispose();
    EXPECT_EQ(mapping.Pointer(), nullptr);
    mapping.Dispose();
}

TEST(MemoryTokenMapping, PlainMemoryIsCopiedInAndBackByItsAccess)
{
    struct Case {
        std::uint32_t access;
        bool filled; ///< the copy holds the owner's bytes
        bool written; ///< `Dispose` writes the copy back
    };
    const std::vector<Case> cases = {{4, true, false}, {2, false, true}, {0, true, true}, {6, true, true}};
    unsigned char mark = 0x10;
    for (const Case& c : cases) {
        OwnerProcess owner;
        CMappingOfZvMemoryToken mapping(owner.HeapToken(256), c.access);
        auto* data = static_cast<unsigned char*>(mapping.Pointer());
        ASSERT_NE(data, nullptr) << c.access;
        if (c.filled) {
            EXPECT_EQ(data[0], 0x5A) << c.access;
        }
        std::memset(data, ++mark, 256);
        mapping.Dispose();
        EXPECT_EQ(owner.HeapBytes(256)[0], c.written ? mark : 0x5A) << c.access;
    }
}

TEST(MemoryTokenMapping, TokensThatNameNoUsableMemoryAreInvalid)
{
    OwnerProcess owner;
    std::vector<_zvmemorytoken> tokens;
    _zvmemorytoken other = owner.HeapToken(16);
    other.kind = 2;
    tokens.push_back(other);
    tokens.push_back(owner.SharedToken(kBufferBytes, 1)); // one byte past the end
    tokens.push_back(owner.SharedToken(-1, 0));
    tokens.push_back(owner.HeapToken(16, -4));
    _zvmemorytoken wrapping = owner.HeapToken(64);
    wrapping.base = ~std::uint64_t(0) - 8;
    tokens.push_back(wrapping);
    _zvmemorytoken unmapped = owner.HeapToken(64);
    unmapped.base = 16;
    tokens.push_back(unmapped);
    for (const _zvmemorytoken& token : tokens) {
        CMappingOfZvMemoryToken mapping(token, 0);
        EXPECT_EQ(mapping.DataSize(), -1);
        EXPECT_EQ(mapping.Pointer(), nullptr);
        void* pointer = &mapping;
        EXPECT_EQ(mapping.GetPointer(&pointer), kE_FAIL);
        EXPECT_EQ(pointer, nullptr);
    }
}
