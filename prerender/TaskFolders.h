#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace kesp::ledra {
class AbstractAsset;
}

namespace kesp::ui::common {
class KespDocument;
}

namespace kesp::ui::prerender {

/// The clean-up both managers share. With a project open in `document`: `cancel` (the running
/// tasks), then `drop` for every asset of the project that `isKind` accepts, and true; without
/// one nothing is done and the answer is false.
bool DropProjectAssets(const std::weak_ptr<common::KespDocument>& document, const std::function<void()>& cancel,
                       const std::function<bool(const ledra::AbstractAsset&)>& isKind,
                       const std::function<void(const std::shared_ptr<ledra::AbstractAsset>&)>& drop);

/// Removes the task folders that the proxy and pre-render managers make directly inside
/// `folder`: sub-folders named by a 36-character identifier, with everything in them (symbolic
/// links are removed, never followed). Every other entry of `folder` is left alone, so a folder
/// pointed at a place that holds the user's own files keeps them. True when every task folder
/// was removed, and when `folder` is missing or no folder.
bool RemoveTaskFolders(const QString& folder);

/// Removes one task folder, `folder`, with the files in it (links are removed, never followed).
/// Only a folder directly inside `root` and named by a 36-character identifier is touched: a
/// path that a project file or a record brings and that points elsewhere is left alone and
/// logged. True when the folder was removed or was not there.
bool RemoveTaskFolder(const QString& folder, const QString& root);

} // namespace kesp::ui::prerender
