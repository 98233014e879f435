/*
 * Shows a file in the desktop's file browser and picks the folder in which a file dialog starts.
 * The folder choice reads a user preference, tests that folder through QueryVolume and a
 * short-lived probe file, and drops to the caller's default when a test fails.
 */
#include "projectio/FileUtilities.h"

#include "common/settings/KespUserPref.h"
#include "platform/FileManager.h"
#include "projectio/DirectoryUtilities.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

namespace kesp::ui::common::FileUtilities {

bool RevealInExplorer(const QString& path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        return false;
    const QString absolute = QDir::toNativeSeparators(file.absoluteFilePath());
    if (platform::FileManager::ShowItem(absolute))
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
}

QString TemporarySavePath(const QString& key, const QString& group, const QString& defaultFolder)
{
    const QString remembered = KespUserPref::Value(group, key, defaultFolder).toString();
    // The default also stands in for a preference that was never stored, and it goes back exactly
    // as given, without a probe. A folder that passes the tests below is returned in absolute
    // form.
    if (remembered == defaultFolder)
        return defaultFolder;
    const QString folder = QFileInfo(remembered).isDir() ? remembered : defaultFolder;
    const DirectoryUtilities::VolumeInfo volume = DirectoryUtilities::QueryVolume(folder);
    if (volume.valid && volume.ready) {
        const QString absolute = QFileInfo(folder).absoluteFilePath();
        QTemporaryFile probe(absolute + QStringLiteral("/XXXXXX"));
        if (probe.open())
            return absolute;
    }
    return defaultFolder;
}

QString RecentFolderPath(const QString& key, const QString& group, const QString& fallback)
{
    return TemporarySavePath(key, group, fallback);
}

} // namespace kesp::ui::common::FileUtilities
