/*
 * Returns a set probe's answer if there is one, and otherwise measures the volume under the
 * nearest existing folder.
 */
#include "shell/VolumeSpace.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace kesp::ui {

namespace {

VolumeSpace::Probe& CurrentProbe()
{
    static VolumeSpace::Probe probe;
    return probe;
}

/// The path itself when it exists, else its nearest existing parent folder.
QString ExistingPart(const QString& path)
{
    QFileInfo info(path);
    QString current = info.absoluteFilePath();
    // With just /a present, /a/b/c steps to /a/b and then /a; a root is its own parent, which ends
    // the walk.
    while (!current.isEmpty() && !QFileInfo::exists(current)) {
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == current)
            break;
        current = parent;
    }
    return current;
}

} // namespace

VolumeSpace VolumeSpace::Of(const QString& path)
{
    if (const Probe& probe = CurrentProbe())
        return probe(path);
    VolumeSpace space;
    // Returning the untouched struct leaves bytesAvailable at -1, the mark for an unmeasured
    // volume.
    if (path.isEmpty())
        return space;
    const QStorageInfo storage(ExistingPart(path));
    if (!storage.isValid() || !storage.isReady())
        return space;
    space.bytesAvailable = storage.bytesAvailable();
    space.rootPath = storage.rootPath();
    return space;
}

void VolumeSpace::SetProbe(Probe probe) { CurrentProbe() = std::move(probe); }

} // namespace kesp::ui
