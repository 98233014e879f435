/*
 * Checks the life of a ComThreadPool, from the choice of its thread count to its destruction.
 * Enqueue puts a job in a queue, starts workers when they are first needed and returns a future
 * that carries the job's result or exception. The thread count can be changed only until the
 * workers run, and destroying the pool first finishes what is queued. Each worker enters a COM
 * apartment before it runs jobs; if that fails, the futures receive an error instead.
 */
#include "common/ComThreadPool.h"

#include "platform/ComInit.h"

#include "support/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using kesp::ui::common::ComThreadPool;

namespace {

// Clears the hook when the test ends, even by a failed assertion. The hook is static and its
// lambda refers to a local row, so it must not outlive the test.
struct HookGuard {
    ~HookGuard() { ComThreadPool::SetHardwareConcurrencyHook({}); }
};

} // namespace

TEST(ComThreadPool, ThreadCountFromTheReportedConcurrency)
{
    HookGuard guard;
    // A reported 0 means that the concurrency is unknown, and the pool then takes four threads.
    // Other values are used as they are.
    const struct {
        unsigned reported;
        std::size_t count;
    } rows[] = {{0, 4}, {1, 1}, {3, 3}, {64, 64}};
    for (const auto& row : rows) {
        ComThreadPool::SetHardwareConcurrencyHook([&] { return row.reported; });
        ComThreadPool pool;
        EXPECT_EQ(pool.ThreadCount(), row.count) << row.reported;
        EXPECT_EQ(pool.StartedThreads(), 0u);
    }
}

TEST(ComThreadPool, EmptyJobGivesAnInvalidFutureAndStartsNothing)
{
    ComThreadPool pool;
    // An empty job yields a future without shared state, so callers must check valid() before
    // waiting on it.
    std::future<int> future = pool.Enqueue({});
    EXPECT_FALSE(future.valid());
    EXPECT_EQ(pool.StartedThreads(), 0u);
}

TEST(ComThreadPool, OneThreadRunsJobsInQueueOrder)
{
    std::vector<int> order;
    std::mutex mutex;
    std::set<std::thread::id> threads;
    {
        ComThreadPool pool;
        pool.SetThreadCount(1);
        std::vector<std::future<int>> futures;
        for (int i = 0; i < 20; ++i) {
            // The index is captured by value because the loop goes on while jobs wait. The
            // containers are captured by reference and declared outside the block, so they outlive
            // the pool.
            futures.push_back(pool.Enqueue([&, i] {
                std::lock_guard<std::mutex> lock(mutex);
                order.push_back(i);
                threads.insert(std::this_thread::get_id());
                return i * i;
            }));
        }
        EXPECT_EQ(pool.StartedThreads(), 1u);
        pool.SetThreadCount(8); // too late: the worker runs already
        // With a single worker and a queue in order, waiting for this last job means that the
        // twenty before it are done.
        pool.Enqueue([] { return 0; }).wait();
        EXPECT_EQ(pool.StartedThreads(), 1u);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(futures[i].get(), i * i);
    }
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i)
        expected[i] = i;
    EXPECT_EQ(order, expected);
    EXPECT_EQ(threads.size(), 1u);
}

TEST(ComThreadPool, DestructionRunsEveryQueuedJob)
{
    std::atomic<int> done{0};
    std::vector<std::future<int>> futures;
    {
        ComThreadPool pool;
        pool.SetThreadCount(3);
        for (int i = 0; i < 30; ++i) {
            futures.push_back(pool.Enqueue([&] {
                // Thirty jobs of 2 ms on three workers take about 20 ms, so many are still queued
                // when the destructor starts.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return ++done;
            }));
        }
    }
    EXPECT_EQ(done.load(), 30);
    for (auto& future : futures)
        EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

TEST(ComThreadPool, ThrowingJobKeepsItsExceptionAndTheWorkerGoesOn)
{
    ComThreadPool pool;
    pool.SetThreadCount(1);
    std::future<int> failing = pool.Enqueue([]() -> int { throw std::logic_error("bad job"); });
    std::future<int> next = pool.Enqueue([] { return 7; });
    // The later job is awaited first, which shows that the worker survived the exception. The
    // exception stays in its future until get() throws it.
    EXPECT_EQ(next.get(), 7);
    try {
        failing.get();
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "bad job");
    }
}

TEST(ComThreadPool, WorkersRunInsideTheirApartment)
{
    ComThreadPool pool;
    pool.SetThreadCount(2);
    EXPECT_EQ(pool.Enqueue([] { return kesp::platform::ComInit::Depth(); }).get(), 1);
}

TEST(ComThreadPool, WorkerWithoutApartmentFailsEachJob)
{
    kesp::platform::ComInit::SetForceFailure(true);
    {
        // Declared before the pool and so destroyed after it, which keeps the expectation in place
        // until the workers have ended.
        zdtest::ExpectQtMessage warning("could not initialize COM");
        ComThreadPool pool;
        pool.SetThreadCount(2);
        std::vector<std::future<int>> futures;
        for (int i = 0; i < 5; ++i)
            futures.push_back(pool.Enqueue([] { return 1; }));
        for (auto& future : futures) {
            // The time limit turns a future that is never completed into a test failure instead of
            // an endless wait in get().
            ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
            try {
                future.get();
                ADD_FAILURE() << "the job ran";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "COM not initialized");
            }
        }
    }
    // Reset only after the pool's block, so that no worker of this pool can start with the failure
    // already switched off.
    kesp::platform::ComInit::SetForceFailure(false);
}

TEST(ComThreadPool, SharedInstanceIsOne)
{
    EXPECT_EQ(&ComThreadPool::Instance(), &ComThreadPool::Instance());
    EXPECT_EQ(ComThreadPool::Instance().Enqueue([] { return 3; }).get(), 3);
}
