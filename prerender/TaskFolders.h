#pragma once

#include <QString>

namespace kesp::ui::prerender {

/// Removes the task folders that the proxy and pre-render managers make directly inside
/// `folder`: sub-folders named by a 36-character identifier, with everything in them (symbolic
/// links are removed, never followed). Every other entry of `folder` is left alone, so a folder
/// pointed at a place that holds the user's own files keeps them. True when every task folder
/// was removed, and when `folder` is missing or no folder.
bool RemoveTaskFolders(const QString& folder);

} // namespace kesp::ui::prerender
