/*
 * Lets one holder at a time own a key by locking a file whose name is derived from that key. The
 * open descriptor is the lock: acquiring stores it, and releasing closes it. A failed attempt
 * leaves the object unlocked, and it may be tried again.
 */
#include "platform/SingleInstanceLock.h"

#include "platform/KnownFolders.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kesp::platform {

SingleInstanceLock::SingleInstanceLock(const QString& key)
    : m_key(key)
{
}

SingleInstanceLock::~SingleInstanceLock() { Release(); }

void SingleInstanceLock::SetKey(const QString& key)
{
    // The descriptor belongs to the old key's file, so it must go before the key changes.
    Release();
    m_key = key;
}

QString SingleInstanceLock::LockFilePath(const QString& key)
{
    if (key.isEmpty())
        return QString();
    const QString folder = KnownFolders::Path(KnownFolder::Runtime);
    if (folder.isEmpty())
        return QString();
    QString name;
    bool replaced = false;
    for (const QChar c : key) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
        name += plain ? c : QLatin1Char('_');
        replaced = replaced || !plain;
    }
    // The key "a b" becomes "a_b-" plus 12 hash digits, while the key "a_b" stays as it is.
    if (replaced || name.size() > 200) {
        // Keys that differ only in replaced characters must not share a file.
        const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
        name = name.left(200) + QLatin1Char('-') + QString::fromLatin1(hash);
    }
    return QDir(folder).filePath(QStringLiteral("zd-%1.lock").arg(name));
}

bool SingleInstanceLock::TryAcquire()
{
    if (m_fd >= 0)
        return true;
    const QString path = LockFilePath(m_key);
    if (path.isEmpty())
        return false;
    // O_CLOEXEC matters for the lock: a started program that inherited the descriptor would keep
    // it held after this process ended.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return false;
    }
    // The holder's process id, for people looking at the folder; the lock itself is what counts.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Written only once the lock is held, so a losing process cannot wipe the holder's id.
    if (::ftruncate(fd, 0) == 0) {
        const ssize_t written = ::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
        (void)written;
    }
    m_fd = fd;
    return true;
}

void SingleInstanceLock::Release()
{
    if (m_fd < 0)
        return;
    // The file stays: removing it would let two processes lock two different files.
    ::close(m_fd);
    m_fd = -1;
}

} // namespace kesp::platform
