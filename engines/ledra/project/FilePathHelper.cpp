/*
 * Converts file paths through Qt's forward-slash form and hands them back cleaned, with native
 * separators.
 */
#include "engines/ledra/project/FilePathHelper.h"

#include <QDir>

namespace kesp::ledra {

QString FilePathHelper::NativeRelativePath(const QString& path, const QString& folder)
{
    if (path.isEmpty())
        return path;
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (QDir::isRelativePath(clean))
        return QDir::toNativeSeparators(clean);
    const QDir base(QDir::cleanPath(QDir(folder).absolutePath()));
    // On Windows a file on another drive than the folder has no relative form and stays absolute.
    return QDir::toNativeSeparators(QDir::cleanPath(base.relativeFilePath(clean)));
}

QString FilePathHelper::NativeAbsolutePath(const QString& path, const QString& folder)
{
    if (path.isEmpty())
        return path;
    const QString clean = QDir::fromNativeSeparators(path);
    // For example, `../a.mov` against `/work/show` gives `/work/a.mov` once cleaned.
    const QString absolute = QDir::isRelativePath(clean) ? QDir(QDir(folder).absolutePath()).filePath(clean) : clean;
    return QDir::toNativeSeparators(QDir::cleanPath(absolute));
}

} // namespace kesp::ledra
