/*
 * Maps each folder kind to a path taken from Qt's standard locations, the environment or an
 * override held in memory. For machine-wide data the override comes first, then its own
 * environment variable, then the system's data search path. The runtime folder is checked, and if
 * need be created, during the lookup itself. Results go through one cleaning step, and a mutex
 * guards the override because it is shared by all threads.
 */
#include "platform/KnownFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace kesp::platform {
namespace {

std::mutex g_mutex;
QString g_commonAppData;

// Removes doubled and trailing separators and resolves dots: "/srv//data/../x/" becomes "/srv/x".
QString Clean(const QString& path) { return path.isEmpty() ? QString() : QDir::cleanPath(path); }

QString FirstSystemDataFolder()
{
    const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // Empty and relative entries are passed over, so "data::/opt/share:/usr/share" gives
    // "/opt/share".
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            return dir;
    }
    return QStringLiteral("/usr/local/share");
}

// $XDG_RUNTIME_DIR when it is a folder of ours; otherwise a 0700 folder of ours under the
// temporary folder, refused when someone else owns it.
QString RuntimeFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) {
        struct stat st { };
        // A folder others may write in would let them put a socket or a file of their own where
        // the programs look for theirs: such a folder is passed over like a missing one.
        if (::stat(QFile::encodeName(xdg).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
            && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
            return xdg;
    }
    const QString fallback =
        QDir(QDir::tempPath()).filePath(QStringLiteral("runtime-%1").arg(static_cast<qulonglong>(::geteuid())));
    const QByteArray native = QFile::encodeName(fallback);
    // An existing entry is no error, since an earlier run may have made the folder; the checks
    // below decide whether it can be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat st { };
    // Unlike stat, lstat does not follow a symbolic link, so a link under this name fails the
    // directory test instead of leading elsewhere.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return QString();
    // The mode can differ when the folder was there before or the umask took owner bits from
    // mkdir's mode. The owner is checked first, so only a folder of this user is changed.
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return QString();
    return fallback;
}

} // namespace

QString KnownFolders::Path(KnownFolder folder)
{
    switch (folder) {
    case KnownFolder::CommonAppData: {
        {
            // The inner block releases the lock before the environment is read, so the mutex
            // covers nothing but the override.
            std::lock_guard<std::mutex> lock(g_mutex);
            if (!g_commonAppData.isEmpty())
                return Clean(g_commonAppData);
        }
        const QString fromEnvironment = qEnvironmentVariable("ZD_COMMON_APPDATA_DIR");
        return Clean(fromEnvironment.isEmpty() ? FirstSystemDataFolder() : fromEnvironment);
    }
    case KnownFolder::LocalAppData: return Clean(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    case KnownFolder::UserConfig: return Clean(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    case KnownFolder::Documents: return Clean(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    case KnownFolder::Temp: return Clean(QDir::tempPath());
    case KnownFolder::Runtime: return Clean(RuntimeFolder());
    case KnownFolder::Desktop: return Clean(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    case KnownFolder::Downloads: return Clean(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    case KnownFolder::Pictures: {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        return Clean(pictures.isEmpty() ? QDir::homePath() : pictures);
    }
    case KnownFolder::AppLocalData:
        return Clean(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    case KnownFolder::AppConfig: return Clean(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    case KnownFolder::AppCache: return Clean(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    }
    // Reached only by a value outside the enumeration, since every enumerator returns above.
    return QString();
}

void KnownFolders::SetCommonAppDataFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // An empty folder brings back the usual lookup, because Path ignores an empty override. Paths
    // handed out earlier do not change.
    g_commonAppData = folder;
}

} // namespace kesp::platform
