#include "common/Executor.h"

#include "common/application/ScopedComInit.h"

#include <QtGlobal>

#include <exception>
#include <stdexcept>

namespace kesp::ui::common {

using qvtl::thread::QvEvent;

Executor::Executor()
    : m_wake(std::make_unique<QvEvent>(QvEvent::AutoReset))
    , m_flushRequest(std::make_unique<QvEvent>(QvEvent::AutoReset))
    , m_flushDone(std::make_unique<QvEvent>(QvEvent::AutoReset))
    , m_queue(0)
    , m_worker([this] { Run(); })
{
}

Executor::~Executor()
{
    if (m_worker.joinable()) {
        try {
            auto* stop = new Task([this] { Stop(); });
            m_stopTask.store(stop);
            m_queue.push(stop);
            m_wake->Set();
            m_worker.join();
        } catch (const std::exception&) {
        }
    }
    Clear();
    // A worker that could not be joined ends the program here, as std::thread demands.
}

void Executor::Post(Task task)
{
    auto* copy = new Task(std::move(task));
    if (!m_queue.push(copy)) {
        delete copy;
        throw std::bad_alloc();
    }
    m_wake->Set();
}

void Executor::Flush()
{
    m_flushRequest->Set();
    m_wake->Set();
    m_flushDone->Wait();
}

void Executor::Run()
{
    // Nothing raised here may leave the thread function: that would end the program. A worker
    // without its apartment runs no task, but still serves flushes and the stop.
    ScopedComInit apartment;
    const bool ready = apartment.Succeeded();
    if (!ready)
        qWarning("Executor: COM not initialized; its tasks are dropped unrun");
    while (!m_stop.load()) {
        if (m_flushRequest->Poll()) {
            Clear();
            m_flushDone->Set();
        }
        Task* popped = nullptr;
        if (!m_queue.pop(popped)) {
            m_wake->Wait();
            continue;
        }
        std::unique_ptr<Task> task(popped);
        if (!ready && popped != m_stopTask.load())
            continue;
        try {
            (*task)();
        } catch (const std::exception& error) {
            qWarning("Executor: a task failed: %s", error.what());
        } catch (...) {
            qWarning("Executor: a task failed");
        }
    }
}

void Executor::Clear()
{
    Task* popped = nullptr;
    while (m_queue.pop(popped))
        delete popped;
}

void Executor::Stop() { m_stop.exchange(true); }

} // namespace kesp::ui::common
