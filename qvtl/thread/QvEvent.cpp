/*
 * Builds a waitable event from a flag, a mutex and a condition variable; the mode decides whether
 * a successful wait or poll clears the flag. Signals are not counted, so two Set calls before a
 * wait release one auto-reset waiter.
 */
#include "qvtl/thread/QvEvent.h"

namespace qvtl::thread {

QvEvent::QvEvent(ResetMode mode, bool signalled)
    : m_mode(mode)
    , m_signalled(signalled)
{
}

void QvEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = true;
    }
    if (m_mode == ManualReset)
        m_condition.notify_all();
    else
        m_condition.notify_one();
}

void QvEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
}

void QvEvent::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate covers spurious wakeups and a Set that came before the wait.
    m_condition.wait(lock, [this] { return m_signalled; });
    if (m_mode == AutoReset)
        m_signalled = false;
}

bool QvEvent::Poll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool was = m_signalled;
    if (was && m_mode == AutoReset)
        m_signalled = false;
    return was;
}

} // namespace qvtl::thread
