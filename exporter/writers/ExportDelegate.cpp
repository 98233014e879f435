/*
 * Holds the helpers that export writers share: message texts, the free-space test and the name of
 * an unfinished file. CheckFreeSpace takes its byte count from a process-wide hook when one is set
 * and from the volume otherwise. SetFreeSpaceHook replaces that hook under the same mutex the
 * check reads it under.
 */
#include "exporter/writers/ExportDelegate.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QStorageInfo>

namespace kesp::ui::exporter {
namespace {

QMutex g_hookMutex;
std::function<qint64(const QString&)> g_freeSpaceHook;

} // namespace

QString ExportDelegate::PixelDataTypeName(int type)
{
    switch (type) {
    case tso::media::QvChannelDataType_UInt8: return QStringLiteral("uint8_t");
    case tso::media::QvChannelDataType_UInt16LE: return QStringLiteral("uint16_t (little endian)");
    case tso::media::QvChannelDataType_UInt16BE: return QStringLiteral("uint16_t (big endian)");
    case tso::media::QvChannelDataType_UInt32LE: return QStringLiteral("uint32_t (little endian)");
    case tso::media::QvChannelDataType_Float16: return QStringLiteral("16-bit float");
    case tso::media::QvChannelDataType_Float32: return QStringLiteral("32-bit float");
    default: return {};
    }
}

QString ExportDelegate::FrameRateText(double frameRate) { return QString::number(frameRate, 'g', 6); }

bool ExportDelegate::CheckFreeSpace(const QString& directory, QString* error)
{
    // The hook is copied under the lock and called after its release, so a slow hook holds up no
    // other thread and may itself call SetFreeSpaceHook without a deadlock.
    std::function<qint64(const QString&)> hook;
    {
        QMutexLocker lock(&g_hookMutex);
        hook = g_freeSpaceHook;
    }
    // A folder still to be made lies on the volume of its nearest existing ancestor.
    QFileInfo existing(QFileInfo(directory).absoluteFilePath());
    // With only "/media" present, "/media/out/a" climbs through "/media/out" to "/media". The last
    // condition ends the climb when the parent path no longer gets shorter.
    while (!existing.exists() && !existing.isRoot() && existing.absoluteFilePath() != existing.absolutePath())
        existing = QFileInfo(existing.absolutePath());
    const QStorageInfo volume(existing.absoluteFilePath());
    const qint64 freeBytes = hook ? hook(directory) : volume.bytesAvailable();
    // Division in floating point keeps fractions: 104857600 bytes are exactly 100 and pass, one
    // byte less fails. The -1 Qt reports for an invalid volume fails too.
    if (double(freeBytes) / 1048576.0 >= kMinimumFreeMB)
        return true;
    if (error) {
        *error = QCoreApplication::translate(
                     "ExportDelegate",
                     "The volume '%1' has less than %2 MBs available.\nPlease free some space and try again.")
                     .arg(volume.rootPath())
                     .arg(kMinimumFreeMB);
    }
    return false;
}

QString ExportDelegate::WorkingPath(const QString& outputPath)
{
    return outputPath.isEmpty() ? QString() : outputPath + QStringLiteral(".part");
}

void ExportDelegate::SetFreeSpaceHook(std::function<qint64(const QString&)> hook)
{
    QMutexLocker lock(&g_hookMutex);
    g_freeSpaceHook = std::move(hook);
}

} // namespace kesp::ui::exporter
