#pragma once

#include <QString>

namespace kesp::ledra {

/// Paths of files that model objects name, made relative to a project's folder and back.
class FilePathHelper {
public:
    /// `path` relative to `folder`, cleaned, with native separators. A path that is
    /// already relative is only cleaned. `NativeAbsolutePath` with the same folder gives
    /// back the cleaned absolute path.
    static QString NativeRelativePath(const QString& path, const QString& folder);
    /// `path` as a cleaned absolute path with native separators; a relative path is taken
    /// against `folder`. An empty path stays empty.
    static QString NativeAbsolutePath(const QString& path, const QString& folder);
};

} // namespace kesp::ledra
