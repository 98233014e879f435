/*
 * Sets up the media cache folder, its database path and its error log, deletes cache files that
 * have gone unused, and hands out one lazily made mixer and playback engine. Initialize settles
 * the paths and the log, and later database connections are opened from the stored path. The cache
 * state, the days to keep and the export flag are guarded by one non-recursive mutex, so getters
 * copy under it and the methods that combine them do not hold it while calling them. An output has
 * to be chosen before Playback is first called, because the engine keeps the one it was made with.
 */
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"

#include "engines/ledra/media/MediaCacheDatabase.h"
#include "engines/ledra/media/MediaCacheErrorLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kesp::tovel {

std::shared_ptr<Tovel> Tovel::Create() { return std::shared_ptr<Tovel>(new Tovel()); }

std::shared_ptr<Tovel> Tovel::Create(const std::wstring& mediaCacheDB, const std::wstring& mediaCacheFiles,
                                     std::string* errorText, int logOption)
{
    std::shared_ptr<Tovel> engine = Create();
    const int result =
        engine->Initialize(QString::fromStdWString(mediaCacheFiles), QString::fromStdWString(mediaCacheDB));
    if (result == InitResult_Ok)
        return engine;
    if (errorText)
        *errorText = result == InitResult_CacheFolderUnusable
            ? "the media cache folder '" + QString::fromStdWString(mediaCacheFiles).toStdString() + "' cannot be used"
            : "the media cache database cannot be opened";
    return nullptr;
}

void Tovel::SetIsExport(bool isExport)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_isExport = isExport;
    // Once the engine exists its output is fixed, so then only the flag changes. Otherwise the
    // output set here makes Playback skip CreateAudioOutput.
    if (isExport && !m_playback)
        m_output = std::make_shared<NullAudioOutput>();
}

bool Tovel::IsExport() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_isExport;
}

Tovel::Tovel()
    : m_log(std::make_shared<ledra::MediaCacheErrorLog>())
{
}

Tovel::~Tovel() { RemoveUnusedMediaCacheFiles(); }

const std::shared_ptr<AudioMixer>& Tovel::Mixer()
{
    if (!m_mixer)
        m_mixer = std::make_shared<AudioMixer>();
    return m_mixer;
}

void Tovel::SetAudioOutput(const std::shared_ptr<AudioOutput>& output)
{
    if (!m_playback)
        m_output = output;
}

const std::shared_ptr<PlaybackEngine>& Tovel::Playback()
{
    if (!m_playback) {
        if (!m_output)
            m_output = CreateAudioOutput();
        m_playback = std::make_shared<PlaybackEngine>(Mixer(), m_output);
    }
    return m_playback;
}

int Tovel::DaysToKeepMediaCacheFiles() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_daysToKeep;
}

void Tovel::SetDaysToKeepMediaCacheFiles(int days)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_daysToKeep = days < 0 ? -1 : days;
}

void Tovel::RemoveUnusedMediaCacheFiles() const
{
    const int days = DaysToKeepMediaCacheFiles();
    if (days < 0)
        return;
    const QString folder = QString::fromStdWString(MediaCacheFolderPath());
    const std::shared_ptr<ledra::MediaCacheDatabase> database = OpenMediaDatabaseConnection();
    if (folder.isEmpty() || !database)
        return;
    // Only files of the cache folder are ever deleted, whatever a record names.
    const QString inside = QDir(folder).absolutePath() + QLatin1Char('/');
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addDays(-days);
    for (const QString& file : database->AllFiles()) {
        const QFileInfo info(QDir::cleanPath(QFileInfo(file).absoluteFilePath()));
        // The slash that ends the prefix keeps siblings out: with the folder /cache, the file
        // /cache2/a does not match. The path was cleaned first, so /cache/../a does not match
        // either.
        if (!info.absoluteFilePath().startsWith(inside))
            continue;
        if (info.exists()) {
            // The later of the two times counts. With 7 days to keep, a file written 20 days ago
            // but read 3 days ago stays.
            const QDateTime used = std::max(info.lastModified(), info.lastRead()).toUTC();
            if (days > 0 && used >= cutoff)
                continue;
            // A file that cannot be removed keeps its record, so a later pass tries again. A
            // record whose file is already gone skips this block and is simply forgotten.
            if (!QFile::remove(info.absoluteFilePath()))
                continue;
        }
        database->RemoveFile(file);
    }
}

int Tovel::Initialize(const QString& mediaCacheFolder, const QString& databasePath)
{
    // An unusable folder returns before any member changes, so an earlier setup stays in force.
    // When only the database fails, the new folder, path and log are still taken over.
    const QString folder = QDir::cleanPath(mediaCacheFolder);
    if (mediaCacheFolder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return InitResult_CacheFolderUnusable;
    const QString database =
        databasePath.isEmpty() ? QDir(folder).filePath(QStringLiteral("MediaCache.db")) : databasePath;
    auto log =
        std::make_shared<ledra::MediaCacheErrorLog>(QDir(folder).filePath(QStringLiteral("MediaCacheErrors.log")));
    QString error;
    // This is a trial open: the returned pointer is not kept, and OpenMediaDatabaseConnection
    // opens again for its callers.
    const bool databaseOpened = ledra::MediaCacheDatabase::Open(database, &error) != nullptr;
    if (!databaseOpened)
        log->Add(QStringLiteral("Media-cache database"), database, error);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cacheFolder = folder;
    m_databasePath = database;
    m_log = log;
    m_databaseOpened = databaseOpened;
    return databaseOpened ? InitResult_Ok : InitResult_DatabaseUnusable;
}

int Tovel::MediaCacheDatabaseStatus() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_databaseOpened ? 1 : 0;
}

std::wstring Tovel::MediaCacheFolderPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cacheFolder.toStdWString();
}

QString Tovel::MediaDatabasePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_databasePath;
}

// The caller shares ownership, so a log obtained earlier stays alive after another Initialize has
// replaced m_log.
std::shared_ptr<ledra::MediaCacheErrorLog> Tovel::MediaCacheErrorLog() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

std::shared_ptr<ledra::MediaCacheDatabase> Tovel::OpenMediaDatabaseConnection() const
{
    // The path is empty until an Initialize has got past its folder check. That case returns null
    // without a log entry.
    const QString path = MediaDatabasePath();
    if (path.isEmpty())
        return nullptr;
    QString error;
    auto connection = ledra::MediaCacheDatabase::Open(path, &error);
    if (!connection)
        MediaCacheErrorLog()->Add(QStringLiteral("Media-cache database"), path, error);
    return connection;
}

} // namespace kesp::tovel
