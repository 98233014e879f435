#pragma once

#include <QString>

namespace kesp::ui::common::FileUtilities {

/// Shows the file in the desktop's file browser, selected in its folder; where no file browser
/// answers on the session bus, the folder is opened with the desktop's handler instead. False
/// when the file does not exist or neither way worked.
bool RevealInExplorer(const QString& path);

/// The remembered folder of the setting `group`/`key` when it still exists and a file can be
/// made in it; otherwise `defaultFolder`.
QString TemporarySavePath(const QString& key, const QString& group, const QString& defaultFolder);

/// The folder a file dialog opens in: the one remembered under `group`/`key` while it still
/// exists, is on a ready volume and takes a new file; otherwise `fallback`.
QString RecentFolderPath(const QString& key, const QString& group, const QString& fallback);

} // namespace kesp::ui::common::FileUtilities
