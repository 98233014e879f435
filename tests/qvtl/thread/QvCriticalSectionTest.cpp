/*
 * Checks that the critical section is re-entrant and excludes other threads until every Lock is
 * matched, and that the two event modes differ in whether a successful wait consumes the signal.
 */
#include "qvtl/thread/QvCriticalSection.h"
#include "qvtl/thread/QvEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using qvtl::thread::QvCriticalSection;
using qvtl::thread::QvEvent;

TEST(QvCriticalSection, TheHolderTakesItAgainAndOthersWaitForBothReleases)
{
    QvCriticalSection lock;
    lock.Lock();
    lock.Lock(); // re-entrant: does not block
    std::atomic<bool> taken{false};
    std::thread other([&] {
        lock.Lock();
        taken = true;
        lock.Unlock();
    });
    // If the other thread is slow to start, `taken` is still false, so a busy machine cannot cause
    // a false failure here.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(taken);
    lock.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(taken) << "one release of two must still hold it";
    lock.Unlock();
    other.join();
    EXPECT_TRUE(taken);
}

TEST(QvEvent, AutoResetLetsOneWaitThroughPerSetManualStaysSet)
{
    QvEvent automatic(QvEvent::AutoReset);
    EXPECT_FALSE(automatic.Poll());
    automatic.Set();
    EXPECT_TRUE(automatic.Poll());
    EXPECT_FALSE(automatic.Poll());

    QvEvent manual(QvEvent::ManualReset);
    manual.Set();
    EXPECT_TRUE(manual.Poll());
    EXPECT_TRUE(manual.Poll());
    // Returns at once, because the manual event is still set after two polls.
    manual.Wait();
    manual.Reset();
    EXPECT_FALSE(manual.Poll());

    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        automatic.Set();
    });
    automatic.Wait();
    setter.join();
    // The Wait above used up the setter's signal.
    EXPECT_FALSE(automatic.Poll());
}
