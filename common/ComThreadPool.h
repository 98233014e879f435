#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <memory>

namespace kesp::ui::common {

/// Worker threads that each join the component-object apartment of their thread and run
/// int-returning jobs first in, first out. The workers start together at the first `Enqueue`
/// with the thread count of that moment and live until the pool is destroyed; destruction lets
/// them finish every job queued before it. A job's result or escaping exception goes to its
/// future only. A worker whose apartment cannot be initialised fails each job it takes with the
/// error "COM not initialized", so no caller waits forever.
class ComThreadPool {
public:
    ComThreadPool();
    ~ComThreadPool();
    ComThreadPool(const ComThreadPool&) = delete;
    ComThreadPool& operator=(const ComThreadPool&) = delete;

    /// Effective only before the first job: the workers start then.
    void SetThreadCount(std::size_t count);
    std::size_t ThreadCount() const;
    /// Workers started so far (0 before the first job).
    std::size_t StartedThreads() const;

    /// Queues a job; an empty function queues nothing and returns an invalid future. Throws
    /// `std::system_error` (resource unavailable) when a worker cannot be started.
    std::future<int> Enqueue(std::function<int()> job);

    /// The editor's shared pool, made on first use with the default thread count.
    static ComThreadPool& Instance();

    /// The thread count of a new pool when the hardware reports `reported` threads: 4 for 0.
    static std::size_t DefaultThreadCount(unsigned reported);
    /// Test hook: what new pools take as the hardware's thread count; empty restores the real one.
    static void SetHardwareConcurrencyHook(std::function<unsigned()> hook);

private:
    struct Private;
    void WorkerLoop();

    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
