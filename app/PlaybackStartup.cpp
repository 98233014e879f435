#include "app/PlaybackStartup.h"

#include "engines/tovel/Tovel.h"

#include <QAudioDeviceInfo>
#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace kesp::ui::common {

std::shared_ptr<tovel::Tovel> CreatePlaybackLibrary(const QString& mediaCacheDB, const QString& mediaCacheFiles,
                                                    std::string* error, int logOption)
{
    (void)logOption; // the library keeps one log whatever the option
    std::shared_ptr<tovel::Tovel> library = tovel::Tovel::Create();
    switch (library->Initialize(mediaCacheFiles, mediaCacheDB)) {
    case tovel::Tovel::InitResult_Ok: return library;
    case tovel::Tovel::InitResult_CacheFolderUnusable:
        if (error)
            *error = QStringLiteral("The media cache folder cannot be used: %1")
                         .arg(QDir::toNativeSeparators(mediaCacheFiles))
                         .toStdString();
        return nullptr;
    default:
        if (error)
            *error = QStringLiteral("The media cache database cannot be opened: %1")
                         .arg(QDir::toNativeSeparators(mediaCacheDB))
                         .toStdString();
        return nullptr;
    }
}

int InitializePlaybackEngine()
{
    const QString output = qEnvironmentVariable("ZD_AUDIO_OUTPUT");
    if (output == QLatin1String("null"))
        return 0;
    if (output == QLatin1String("none"))
        return 1;
    return QAudioDeviceInfo::defaultOutputDevice().isNull() ? 1 : 0;
}

bool OpenTimelineCache(const QString& databasePath, const QString& filesFolder, std::string* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text.toStdString();
        return false;
    };
    const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(filesFolder));
    if (filesFolder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return fail(QStringLiteral("The cache folder cannot be used: %1").arg(QDir::toNativeSeparators(filesFolder)));
    const QString database = QDir::cleanPath(QDir::fromNativeSeparators(databasePath));
    if (databasePath.isEmpty() || !QDir().mkpath(QFileInfo(database).absolutePath()))
        return fail(
            QStringLiteral("The cache database cannot be opened: %1").arg(QDir::toNativeSeparators(databasePath)));
    sqlite3* handle = nullptr;
    int result =
        sqlite3_open_v2(database.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_exec(handle, "PRAGMA user_version;", nullptr, nullptr, nullptr);
    const QString reason = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString();
    sqlite3_close(handle);
    if (result != SQLITE_OK)
        return fail(QStringLiteral("The cache database cannot be opened: %1 (%2)")
                        .arg(QDir::toNativeSeparators(databasePath), reason));
    return true;
}

} // namespace kesp::ui::common
