#pragma once

#include <QString>

namespace kesp::ui::common {

/// File helpers of the project and media flows.
class FileUtilities {
public:
    /// Opens the system's file browser on the folder that holds an existing file. False when the
    /// file does not exist or the browser could not be asked.
    static bool RevealInExplorer(const QString& path);
};

} // namespace kesp::ui::common
