#pragma once

#include <QString>

namespace kesp::platform {

/// Tells whether another process of the same user (or another lock object of this process)
/// already runs under a key. The lock is an advisory lock on a file in the user's runtime
/// folder; the system drops it when its holder exits or dies, so a lock left by a crashed
/// process is taken over at once. Not thread-safe: one object per owner.
class SingleInstanceLock {
public:
    SingleInstanceLock() = default;
    explicit SingleInstanceLock(const QString& key);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    /// Releases any lock held under the old key. The empty key holds nothing.
    void SetKey(const QString& key);
    QString Key() const { return m_key; }

    /// Takes the lock; false when another holder has it or the lock file cannot be opened.
    bool TryAcquire();
    bool IsHeld() const { return m_fd >= 0; }
    void Release();

    /// The lock file of a key: "zd-<key>.lock" in the runtime folder, characters other than
    /// letters, digits, '-', '_' and '.' replaced by '_'. Empty for the empty key.
    static QString LockFilePath(const QString& key);

private:
    QString m_key;
    int m_fd = -1;
};

} // namespace kesp::platform
