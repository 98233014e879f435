#pragma once

#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

namespace zdtest {

/// Keeps every thread of the global pool busy while it lives, so that background work started
/// meanwhile waits in the queue: what a step does at once can be checked before a worker adds to it.
class HeldThreadPool {
public:
    HeldThreadPool()
        : m_count(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_count; ++i)
            QThreadPool::globalInstance()->start(QRunnable::create([this] {
                m_started.release();
                m_release.acquire();
            }));
        m_started.acquire(m_count);
    }
    ~HeldThreadPool() { m_release.release(m_count); }
    HeldThreadPool(const HeldThreadPool&) = delete;
    HeldThreadPool& operator=(const HeldThreadPool&) = delete;

private:
    int m_count;
    QSemaphore m_started;
    QSemaphore m_release;
};

} // namespace zdtest
