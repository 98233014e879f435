#pragma once

#include "qvtl/thread/QvEvent.h"

#include <boost/lockfree/queue.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace kesp::ui::common {

/// Runs posted tasks on one background thread of its own, one at a time and in posting order.
/// The thread lives in a component-object apartment for its whole life. Only the owner's
/// thread flushes and destroys it; any thread may post.
class Executor {
public:
    using Task = std::function<void()>;

    Executor();
    /// Runs every task posted so far, then ends the worker; tasks posted later are dropped.
    ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    /// Queues a copy of the task; never waits.
    void Post(Task task);
    /// Drops every queued task that has not started and returns once the worker did; a task
    /// that is running runs to its end first. Never called from a task.
    void Flush();

private:
    void Run();
    void Clear();
    void Stop();

    std::atomic<bool> m_stop{false};
    std::unique_ptr<qvtl::thread::QvEvent> m_wake;
    std::unique_ptr<qvtl::thread::QvEvent> m_flushRequest;
    std::unique_ptr<qvtl::thread::QvEvent> m_flushDone;
    boost::lockfree::queue<Task*> m_queue;
    /// The task that ends the worker; it runs even on a worker that could not enter its apartment.
    std::atomic<Task*> m_stopTask{nullptr};
    std::thread m_worker;
};

} // namespace kesp::ui::common
