/*
 * Checks, before a long write, that a target path can take the file, going from cheap path tests
 * to really creating a file. CheckWritable looks at the folder, an existing file, the volume and a
 * probe file in that order; the first failure sets the message and ends the run. The volume facts
 * come from QueryVolume, which prefers an installed function over QStorageInfo. That function sits
 * in one slot shared by all threads and guarded by a mutex.
 */
#include "projectio/DirectoryUtilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStorageInfo>
#include <QTemporaryFile>

namespace kesp::ui::common::DirectoryUtilities {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("DirectoryUtilities", text); }

QMutex& QueryMutex()
{
    static QMutex mutex;
    return mutex;
}

// Callers hold QueryMutex for as long as they use the returned reference, because the slot can be
// replaced from another thread.
std::function<VolumeInfo(const QString&)>& QueryHook()
{
    static std::function<VolumeInfo(const QString&)> hook;
    return hook;
}

} // namespace

VolumeInfo QueryVolume(const QString& folder)
{
    {
        // The hook is called with the mutex still held, and a QMutex is not recursive, so a hook
        // must not call QueryVolume or SetVolumeQuery itself.
        QMutexLocker lock(&QueryMutex());
        if (QueryHook())
            return QueryHook()(folder);
    }
    const QStorageInfo storage(folder);
    VolumeInfo info;
    info.valid = storage.isValid();
    info.ready = storage.isReady();
    info.rootPath = storage.rootPath();
    info.bytesAvailable = storage.bytesAvailable();
    info.readOnly = storage.isReadOnly();
    return info;
}

void SetVolumeQuery(std::function<VolumeInfo(const QString& folder)> query)
{
    QMutexLocker lock(&QueryMutex());
    QueryHook() = std::move(query);
}

bool CheckWritable(const QString& filePath, QString& message)
{
    const QFileInfo file(filePath);
    const QString folder = file.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        message = Tr("The directory '%1' does not exist.\nPlease create the directory and check that you have "
                     "permission to write to it.")
                      .arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const QString nativeFile = QDir::toNativeSeparators(file.absoluteFilePath());
    if (file.exists()) {
        if (!file.isWritable()) {
            message = Tr("The file path '%1' is not writable.\nPlease check that the file is not Read-only and that "
                         "you have permission to write to it.")
                          .arg(nativeFile);
            return false;
        }
        if (file.isFile()) {
            // Append mode keeps the existing contents, where a plain write-only open would
            // truncate the file. The handle closes at the end of this block, before the probe.
            QFile append(file.absoluteFilePath());
            if (!append.open(QIODevice::Append)) {
                message = Tr("The file path '%1' cannot be opened for writing.\nPlease check that the file is not "
                             "locked by another process.")
                              .arg(nativeFile);
                return false;
            }
        }
    }
    const VolumeInfo volume = QueryVolume(folder);
    if (!volume.valid || !volume.ready) {
        message = Tr("The volume '%1' is invalid or unavailable.\nPlease check the drive/volume and try again.")
                      .arg(volume.rootPath);
        return false;
    }
    // The division drops the remainder: 104857600 bytes give 100 and pass, one byte less gives 99
    // and fails.
    if (volume.bytesAvailable / 1048576 < kMinimumFreeMegabytes) {
        message = Tr("The volume '%1' has less than %2 MBs available.\nPlease free some space and try again.")
                      .arg(volume.rootPath)
                      .arg(kMinimumFreeMegabytes);
        return false;
    }
    // For "clip.mp4" the probe is "clip.mp4_" plus six generated characters, and QTemporaryFile
    // deletes it on leaving the function. Passing both values to one arg() call keeps a "%2"
    // inside a folder name from being replaced.
    QTemporaryFile probe(QStringLiteral("%1/%2_XXXXXX").arg(folder, file.fileName()));
    if (!probe.open()) {
        // Only a volume mounted read-only is the volume's fault; otherwise it is the folder's.
        if (volume.readOnly)
            message =
                Tr("The volume '%1' is read only.\nPlease check the drive/volume and try again.").arg(volume.rootPath);
        else
            message = Tr("The directory '%1' is not writable.\nPlease check that you have permission to write to it.")
                          .arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return true;
}

} // namespace kesp::ui::common::DirectoryUtilities
