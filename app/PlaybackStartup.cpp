/*
 * Creates the playback library on its media cache and decides whether there is an audio output.
 * The two functions share no state; each reports failure through its return value, a null pointer
 * or 1.
 */
#include "app/PlaybackStartup.h"

#include "engines/tovel/Tovel.h"

#include <QAudioDeviceInfo>
#include <QDir>
#include <QFileInfo>

namespace kesp::ui::common {

std::shared_ptr<tovel::Tovel> CreatePlaybackLibrary(const QString& mediaCacheDB, const QString& mediaCacheFiles,
                                                    std::string* error, int logOption)
{
    (void)logOption; // the library keeps one log whatever the option
    std::shared_ptr<tovel::Tovel> library = tovel::Tovel::Create();
    // Initialize takes the folder first and the database second, the reverse of this function's
    // own parameters.
    switch (library->Initialize(mediaCacheFiles, mediaCacheDB)) {
    case tovel::Tovel::InitResult_Ok: return library;
    case tovel::Tovel::InitResult_CacheFolderUnusable:
        if (error)
            *error = QStringLiteral("The media cache folder cannot be used: %1")
                         .arg(QDir::toNativeSeparators(mediaCacheFiles))
                         .toStdString();
        return nullptr;
    // Results other than success and an unusable folder are all reported as a database failure.
    // The caller may pass a null error pointer if it needs no text.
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
    // An unset variable gives an empty string, which matches neither word, so the system is asked.
    // The comparison is case-sensitive: "NULL" is not "null".
    const QString output = qEnvironmentVariable("ZD_AUDIO_OUTPUT");
    if (output == QLatin1String("null"))
        return 0;
    if (output == QLatin1String("none"))
        return 1;
    return QAudioDeviceInfo::defaultOutputDevice().isNull() ? 1 : 0;
}

} // namespace kesp::ui::common
