/*
 * A job that spins until this thread sets a flag shows that the starting call returns while the
 * job still runs, and that its future becomes ready after it.
 */
#include "qvtl/thread/QvOwnThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using qvtl::thread::StartOnOwnThread;

TEST(QvOwnThread, TheJobRunsOnAnotherThreadAndItsFutureTellsWhenItIsDone)
{
    std::atomic<bool> release{false};
    std::atomic<bool> done{false};
    std::thread::id ran;
    std::future<void> job = StartOnOwnThread([&] {
        ran = std::this_thread::get_id();
        while (!release)
            std::this_thread::yield();
        done = true;
    });
    ASSERT_TRUE(job.valid());
    // The job waits for this thread, so it cannot have run here.
    EXPECT_EQ(job.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    release = true;
    // get() waits for the job to end, so done and the plain variable ran can be read afterwards
    // without a race.
    job.get();
    EXPECT_TRUE(done);
    EXPECT_NE(ran, std::this_thread::get_id());
}
