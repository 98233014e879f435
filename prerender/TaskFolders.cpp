/*
 * Clears away what proxy and pre-render tasks leave behind, both assets in a project and folders
 * on disk. Both folder functions delete recursively, and only after the name test and a symbolic
 * link test have passed.
 */
#include "prerender/TaskFolders.h"

#include "common/application/KespDocument.h"
#include "engines/ledra/project/Project.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace kesp::ui::prerender {

namespace {

// A braced identifier has 38 characters and fails the length test. Text that does not parse gives
// a null QUuid, so it is refused just as the null identifier is.
bool IsTaskFolderName(const QString& name) { return name.size() == 36 && !QUuid::fromString(name).isNull(); }

} // namespace

bool DropProjectAssets(const std::weak_ptr<common::KespDocument>& document, const std::function<void()>& cancel,
                       const std::function<bool(const ledra::AbstractAsset&)>& isKind,
                       const std::function<void(const std::shared_ptr<ledra::AbstractAsset>&)>& drop)
{
    const std::shared_ptr<common::KespDocument> owner = document.lock();
    const std::shared_ptr<ledra::Project> project = owner ? owner->Project() : nullptr;
    if (!project)
        return false;
    // Cancelling comes first, so the running tasks are told to stop before their assets are
    // dropped.
    cancel();
    for (const std::shared_ptr<ledra::AbstractAsset>& asset : project->Assets().All())
        if (asset && isKind(*asset))
            drop(asset);
    return true;
}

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
        // The removal stands left of `&&`, so one failure does not keep the remaining folders from
        // being tried.
        removed = QDir(entry.filePath()).removeRecursively() && removed;
    }
    return removed;
}

bool RemoveTaskFolder(const QString& folder, const QString& root)
{
    if (folder.isEmpty() || root.isEmpty())
        return false;
    const QFileInfo info(folder);
    // Canonical paths make links and ".." in either path compare equal. A path that does not exist
    // gives an empty string, hence the separate test that keeps a missing root from matching a
    // missing parent.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString rootPath = QFileInfo(root).canonicalFilePath();
    if (rootPath.isEmpty() || parent != rootPath || !IsTaskFolderName(info.fileName()) || info.isSymLink()) {
        qWarning().noquote() << "Not a task folder, left alone:" << folder;
        return false;
    }
    // exists() follows links and would report a dangling one as absent; links have been refused by
    // now.
    if (!info.exists())
        return true;
    return QDir(info.absoluteFilePath()).removeRecursively();
}

} // namespace kesp::ui::prerender
