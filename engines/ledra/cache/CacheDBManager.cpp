/*
 * Sets up the timeline cache and clears out frame files that have gone unused for too long.
 * Creation makes both folders and opens the database once, so later connections find the file and
 * its table in place. The manager holds no connection: a clean-up opens its own and drops it when
 * done. Clean-up runs from records to files: stale records are deleted first, then a file goes
 * only if no record names it any more. The paths are fixed at construction, and the number of days
 * to keep is atomic, so it may be changed from another thread.
 */
#include "engines/ledra/cache/CacheDBManager.h"

#include "engines/ledra/cache/TimelineDB.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace kesp::ledra {

CacheDBManager::CacheDBManager(std::wstring databaseFilePath, std::wstring cacheFolderPath, int logOption)
    : m_databaseFilePath(std::move(databaseFilePath))
    , m_cacheFolderPath(std::move(cacheFolderPath))
    , m_logOption(logOption)
{
}

std::shared_ptr<CacheDBManager> CacheDBManager::Create(int databaseType, const std::wstring& databaseFilePath,
                                                       const std::wstring& cacheFolderPath, std::string* error,
                                                       int logOption)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason.toStdString();
        return nullptr;
    };
    if (databaseType != kTimelineDatabase)
        return fail(QStringLiteral("Unknown cache database type %1.").arg(databaseType));
    const QString folder = QString::fromStdWString(cacheFolderPath);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return fail(QStringLiteral("The cache folder \"%1\" could not be created.").arg(folder));
    const QString database = QString::fromStdWString(databaseFilePath);
    // SQLite creates a missing database file but not the folders above it, so these must exist
    // before the open below.
    if (database.isEmpty() || !QDir().mkpath(QFileInfo(database).absolutePath()))
        return fail(QStringLiteral("The cache database \"%1\" could not be created.").arg(database));
    QString reason;
    // The connection is dropped at once; what remains is the database file with its schema.
    if (!TimelineDB::Open(database, &reason))
        return fail(QStringLiteral("The cache database \"%1\" could not be opened: %2").arg(database, reason));
    // The constructor is private, which rules out std::make_shared here.
    return std::shared_ptr<CacheDBManager>(new CacheDBManager(databaseFilePath, cacheFolderPath, logOption));
}

std::shared_ptr<TimelineDB> CacheDBManager::OpenDatabaseConnection() const
{
    return TimelineDB::Open(QString::fromStdWString(m_databaseFilePath));
}

CacheDBManager::~CacheDBManager()
{
    // An exception leaving a destructor would end the program.
    try {
        RemoveUnusedCacheFiles();
    } catch (const std::exception&) {
        // A database that refuses now keeps its files for the next run.
    }
}

int CacheDBManager::DaysToKeepCacheFiles() const { return m_daysToKeep.load(); }

void CacheDBManager::SetDaysToKeepCacheFiles(int days) { m_daysToKeep.store(days < 0 ? -1 : days); }

void CacheDBManager::RemoveUnusedCacheFiles() const
{
    // Read once, so the test and the cutoff use the same value even if another thread changes it
    // meanwhile.
    const int days = m_daysToKeep.load();
    if (days < 0)
        return;
    const std::shared_ptr<TimelineDB> database = OpenDatabaseConnection();
    if (!database)
        return;
    // Records made in this very second count as unused too when nothing is to be kept.
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    // The query takes records with LastUsed below the cutoff. With 0 days and now = 1000 the
    // cutoff is 1001, so a record of second 1000 is included; with 2 days it is now - 172800. The
    // product is 64-bit because an int would overflow from 24856 days on.
    const std::int64_t cutoff = days == 0 ? now + 1 : now - std::int64_t(days) * 86400;
    const std::vector<TimelineDB::FrameRenderFile> stale = database->FrameRenderFilesUnusedSince(cutoff);
    if (stale.empty())
        return;
    // Must come before the count, which would otherwise include the stale records themselves and
    // never reach 0.
    database->RemoveFrameRenderFiles(stale);
    for (const auto& [fileName, uses] : database->FrameRenderFileUseCounts(stale)) {
        if (uses != 0)
            continue;
        const std::wstring path = CreateCacheFilePath(m_cacheFolderPath, fileName);
        if (!path.empty())
            QFile::remove(QString::fromStdWString(path));
    }
}

std::wstring CacheDBManager::CreateCacheFilePath(const std::wstring& cacheFolder, const std::wstring& fileName)
{
    const QString name = QString::fromStdWString(fileName);
    // "a/b.png" gives "b.png". Without a slash lastIndexOf is -1, so mid(0) keeps the whole name;
    // "a/" leaves nothing and is turned down below.
    const QString last = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        return std::wstring();
    return QDir(QString::fromStdWString(cacheFolder)).filePath(last).toStdWString();
}

} // namespace kesp::ledra
