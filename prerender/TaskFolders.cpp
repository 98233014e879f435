#include "prerender/TaskFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace kesp::ui::prerender {

namespace {

bool IsTaskFolderName(const QString& name) { return name.size() == 36 && !QUuid::fromString(name).isNull(); }

} // namespace

bool RemoveTaskFolders(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return true;
    bool removed = true;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !IsTaskFolderName(entry.fileName()))
            continue;
        removed = QDir(entry.filePath()).removeRecursively() && removed;
    }
    return removed;
}

} // namespace kesp::ui::prerender
