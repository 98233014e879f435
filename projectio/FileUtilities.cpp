#include "projectio/FileUtilities.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace kesp::ui::common {

bool FileUtilities::RevealInExplorer(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return false;
    // A folder address is handed to the desktop's file browser; no shell is involved.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

} // namespace kesp::ui::common
