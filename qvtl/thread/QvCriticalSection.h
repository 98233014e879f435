#pragma once

#include <mutex>

namespace qvtl::thread {

/// A lock taken and released through a base pointer.
class QvLockTypeBase {
public:
    virtual ~QvLockTypeBase() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

/// A re-entrant lock: the thread that holds it may take it again, and releases it as often as
/// it took it; other threads wait until then.
class QvCriticalSection : public QvLockTypeBase {
public:
    QvCriticalSection() = default;
    QvCriticalSection(const QvCriticalSection&) = delete;
    QvCriticalSection& operator=(const QvCriticalSection&) = delete;

    void Lock() override { m_mutex.lock(); }
    void Unlock() override { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

/// Holds a lock for its own lifetime.
class QvScopedLock {
public:
    explicit QvScopedLock(QvLockTypeBase& lock)
        : m_lock(lock)
    {
        m_lock.Lock();
    }
    ~QvScopedLock() { m_lock.Unlock(); }
    QvScopedLock(const QvScopedLock&) = delete;
    QvScopedLock& operator=(const QvScopedLock&) = delete;

private:
    QvLockTypeBase& m_lock;
};

} // namespace qvtl::thread
