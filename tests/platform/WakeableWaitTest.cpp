#include "platform/WakeableWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

using kesp::platform::WakeableWait;

namespace {

// Long enough that a wait that is not ended by what the case does fails the case by its outcome
// rather than by passing.
constexpr int kLongMs = 60000;

class WaitOnSocketPair : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_ends), 0); }
    void TearDown() override
    {
        for (int& end : m_ends) {
            if (end >= 0)
                close(end);
            end = -1;
        }
    }
    int m_ends[2] = {-1, -1};
};

TEST_F(WaitOnSocketPair, AWakeFromAnotherThreadEndsTheWaitAtOnceAndIsTakenAway)
{
    WakeableWait wait;
    ASSERT_TRUE(wait.CanWake());
    std::thread waker([&wait] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        wait.Wake();
    });
    EXPECT_EQ(wait.Wait(m_ends[0], kLongMs), WakeableWait::Woken);
    waker.join();
    // The wake-up was used: nothing ends the next wait before its time.
    EXPECT_EQ(wait.Wait(m_ends[0], 20), WakeableWait::TimedOut);
}

TEST_F(WaitOnSocketPair, WakesBeforeTheWaitCountAsOne)
{
    WakeableWait wait;
    wait.Wake();
    wait.Wake();
    EXPECT_EQ(wait.Wait(m_ends[0], kLongMs), WakeableWait::Woken);
    EXPECT_EQ(wait.Wait(m_ends[0], 20), WakeableWait::TimedOut);
}

TEST_F(WaitOnSocketPair, BytesOrAClosedPeerMakeTheDescriptorReadableUntilTheyAreRead)
{
    WakeableWait wait;
    const char byte = 'x';
    ASSERT_EQ(write(m_ends[1], &byte, 1), 1);
    EXPECT_EQ(wait.Wait(m_ends[0], kLongMs), WakeableWait::Readable);
    // Still there: the wait reads nothing itself.
    EXPECT_EQ(wait.Wait(m_ends[0], kLongMs), WakeableWait::Readable);
    char got = 0;
    ASSERT_EQ(read(m_ends[0], &got, 1), 1);
    EXPECT_EQ(wait.Wait(m_ends[0], 20), WakeableWait::TimedOut);
    // Bytes and a wake together are both reported.
    ASSERT_EQ(write(m_ends[1], &byte, 1), 1);
    wait.Wake();
    EXPECT_EQ(wait.Wait(m_ends[0], kLongMs), WakeableWait::Readable | WakeableWait::Woken);
    ASSERT_EQ(read(m_ends[0], &got, 1), 1);
    close(m_ends[1]);
    m_ends[1] = -1;
    EXPECT_EQ(wait.Wait(m_ends[0], kLongMs), WakeableWait::Readable);
}

} // namespace
