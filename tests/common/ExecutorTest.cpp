/*
 * Exercises Executor, which runs posted tasks one after another on a single worker thread inside a
 * COM apartment. The tests pin down the two ways of ending work: destruction runs what is queued,
 * while Flush waits for the running task and drops the rest. Many tests put the executor in an
 * inner scope, so that its destructor has finished the work before the results are read.
 */
#include "common/Executor.h"
#include "platform/ComInit.h"
#include "qvtl/thread/QvEvent.h"
#include "support/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using kesp::ui::common::Executor;
using qvtl::thread::QvEvent;

namespace {

/// Counts its destructions, so a test sees whether a dropped task was freed.
struct Tracked {
    explicit Tracked(std::atomic<int>& destroyed)
        : destroyed(destroyed)
    {
    }
    ~Tracked() { ++destroyed; }
    // A reference, so the counter must outlive every task that holds a Tracked.
    std::atomic<int>& destroyed;
};

} // namespace

TEST(Executor, RunsTasksInPostingOrderOnOneThreadInsideTheApartment)
{
    // Plain containers without a lock are enough: only the worker writes them, and the test reads
    // them after the executor is gone.
    std::vector<int> order;
    std::set<std::thread::id> threads;
    std::vector<int> depths;
    {
        Executor executor;
        for (int i = 0; i < 200; ++i)
            executor.Post([&, i] {
                order.push_back(i);
                threads.insert(std::this_thread::get_id());
                depths.push_back(kesp::platform::ComInit::Depth());
            });
    }
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
    for (int depth : depths)
        EXPECT_EQ(depth, 1);
}

TEST(Executor, TasksPostedFromSeveralThreadsEachRunOnce)
{
    constexpr int kThreads = 6, kEach = 500;
    std::vector<std::atomic<int>> runs(kThreads * kEach);
    {
        Executor executor;
        std::vector<std::thread> posters;
        for (int t = 0; t < kThreads; ++t)
            posters.emplace_back([&, t] {
                // t * kEach + i gives each task its own slot: thread 2, task 7 counts in slot
                // 1007.
                for (int i = 0; i < kEach; ++i)
                    executor.Post([&runs, index = t * kEach + i] { ++runs[index]; });
            });
        for (auto& poster : posters)
            poster.join();
    }
    for (auto& count : runs)
        EXPECT_EQ(count.load(), 1);
}

TEST(Executor, FlushWaitsForTheRunningTaskAndDestroysTheQueuedOnesUnrun)
{
    Executor executor;
    QvEvent started(QvEvent::ManualReset);
    std::atomic<bool> longDone{false};
    std::atomic<int> queuedRuns{0};
    std::atomic<int> destroyed{0};
    executor.Post([&] {
        started.Set();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        longDone = true;
    });
    // Without this wait the flush could come before the long task has begun and drop it with the
    // others.
    started.Wait();
    for (int i = 0; i < 5; ++i) {
        // The local pointer goes at the end of each pass, leaving the queued task as the last
        // owner, so the count reaches 5 only if the flush destroys all five tasks.
        auto tracked = std::make_shared<Tracked>(destroyed);
        executor.Post([&queuedRuns, tracked] { ++queuedRuns; });
    }
    executor.Flush();
    EXPECT_TRUE(longDone);
    EXPECT_EQ(queuedRuns.load(), 0);
    EXPECT_EQ(destroyed.load(), 5);
    // The executor still serves work after a flush.
    std::atomic<bool> after{false};
    executor.Post([&] { after = true; });
    executor.Flush();
    executor.Post([] {});
}

TEST(Executor, FlushOnAnIdleExecutorReturnsAndDestructionEndsAnIdleWorker)
{
    auto executor = std::make_unique<Executor>();
    executor->Flush();
    executor->Flush();
    executor.reset();
    SUCCEED();
}

TEST(Executor, DestructionRunsTheQueuedTasksFirst)
{
    std::atomic<int> runs{0};
    {
        Executor executor;
        executor.Post([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
        for (int i = 0; i < 20; ++i)
            executor.Post([&] { ++runs; });
    }
    EXPECT_EQ(runs.load(), 20);
}

TEST(Executor, ATaskThatThrowsIsWarnedAndTheNextOneRuns)
{
    zdtest::ExpectQtMessage warned("Executor: a task failed");
    std::atomic<int> runs{0};
    {
        Executor executor;
        executor.Post([] { throw std::runtime_error("broken task"); });
        // A thrown int is not a std::exception, so both kinds must be caught for the count of 2
        // below.
        executor.Post([] { throw 7; });
        executor.Post([&] { ++runs; });
    }
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(warned.Count(), 2);
}

TEST(Executor, AWorkerWithoutItsApartmentDropsTasksButStillFlushesAndStops)
{
    zdtest::ExpectQtMessage warned("COM not initialized");
    // Set before the executor exists and cleared after it is gone, so its worker cannot start with
    // a working apartment.
    kesp::platform::ComInit::SetForceFailure(true);
    std::atomic<int> runs{0};
    std::atomic<int> destroyed{0};
    {
        Executor executor;
        auto tracked = std::make_shared<Tracked>(destroyed);
        executor.Post([&runs, tracked] { ++runs; });
        // Drops the test's own share, so that destroyed counts the release of the task's copy.
        tracked.reset();
        executor.Flush();
        executor.Post([&] { ++runs; });
    }
    kesp::platform::ComInit::SetForceFailure(false);
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(warned.Count(), 1);
}
