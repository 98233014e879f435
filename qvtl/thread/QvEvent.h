#pragma once

#include <condition_variable>
#include <mutex>

namespace qvtl::thread {

/// A signal one thread sets and others wait for. An auto-reset event lets one waiter through per
/// `Set` and is unsignalled again after it; a manual-reset event stays signalled until `Reset`.
class QvEvent {
public:
    enum ResetMode { AutoReset = 0, ManualReset = 1 };

    explicit QvEvent(ResetMode mode, bool signalled = false);
    QvEvent(const QvEvent&) = delete;
    QvEvent& operator=(const QvEvent&) = delete;

    void Set();
    void Reset();
    /// Blocks until the event is signalled; an auto-reset event is unsignalled again on return.
    void Wait();
    /// Without waiting: true when signalled (and, for an auto-reset event, consumes the signal).
    bool Poll();

private:
    const ResetMode m_mode;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_signalled;
};

} // namespace qvtl::thread
