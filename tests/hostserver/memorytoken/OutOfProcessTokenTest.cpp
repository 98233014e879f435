#include "hostserver/memorytoken/CMappingOfZvMemoryToken.h"
#include "hostserver/memorytoken/COutOfProcessMemoryToken.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

_zvmemorytoken HeapToken(std::vector<unsigned char>& buffer)
{
    _zvmemorytoken token{};
    token.base = reinterpret_cast<std::uint64_t>(buffer.data());
    token.size = int(buffer.size());
    token.capacity = token.size;
    token.kind = 0;
    token.processId = getpid();
    return token;
}

} // namespace

TEST(OutOfProcessToken, MemoryAboveFourGigabytesIsResharedForAThirtyTwoBitReceiver)
{
    std::vector<unsigned char> buffer(4096, 0x33);
    _zvmemorytoken token = HeapToken(buffer);
    ASSERT_GT(token.base, 0xFFFFFFFFu) << "the heap of this system lies above 4 GiB";
    {
        COutOfProcessMemoryToken outOfProcess(token, 0, 0);
        _zvmemorytoken handed{};
        ASSERT_EQ(outOfProcess.GetMemoryToken(handed), 0);
        EXPECT_EQ(handed.kind, 1);
        EXPECT_EQ(handed.offset, 0);
        EXPECT_EQ(handed.size, 4096);
        EXPECT_EQ(handed.capacity, 4096);
        EXPECT_EQ(handed.processId, getpid());
        CMappingOfZvMemoryToken view(handed, 0);
        auto* data = static_cast<unsigned char*>(view.Pointer());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data[4095], 0x33);
        std::memset(data, 0x44, 4096);
        EXPECT_EQ(buffer[0], 0x33); // not yet: the copy goes back at the end
    }
    EXPECT_EQ(buffer[0], 0x44);
    EXPECT_EQ(buffer[4095], 0x44);
}

TEST(OutOfProcessToken, ASixtyFourBitReceiverAndSharedMemoryGetTheTokenUnchanged)
{
    std::vector<unsigned char> buffer(64, 1);
    _zvmemorytoken plain = HeapToken(buffer);
    _zvmemorytoken sharedToken = plain;
    sharedToken.kind = 1;
    sharedToken.handle = 7;
    for (_zvmemorytoken* token : {&plain, &sharedToken}) {
        COutOfProcessMemoryToken outOfProcess(*token, 6, token == &plain ? 1 : 0);
        _zvmemorytoken handed{};
        ASSERT_EQ(outOfProcess.GetMemoryToken(handed), 0);
        EXPECT_EQ(std::memcmp(&handed, token, sizeof handed), 0);
    }
}

TEST(OutOfProcessToken, ACopyThatCannotBeReadFails)
{
    _zvmemorytoken token{};
    token.base = 0x100000000ull;
    token.size = 64;
    token.kind = 0;
    token.processId = 1; // another process, not readable at that address
    COutOfProcessMemoryToken outOfProcess(token, 4, 0);
    _zvmemorytoken handed{};
    handed.size = 99;
    EXPECT_EQ(outOfProcess.GetMemoryToken(handed), kE_FAIL);
    EXPECT_EQ(handed.size, 99);
}
