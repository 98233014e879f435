/*
 * Captures a source file's state and derives cache file names from it, so a changed source leads
 * to a new name and the same inputs lead to the same one.
 */
#include "engines/ledra/media/MediaCacheFiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace kesp::ledra {

MediaFileSignature MediaCacheFiles::SignatureOf(const QString& path)
{
    MediaFileSignature signature;
    const QFileInfo info(path);
    // A missing file or a folder gives the default signature, with `exists` false and zeros.
    if (path.isEmpty() || !info.isFile())
        return signature;
    signature.exists = true;
    signature.size = info.size();
    signature.modified = info.lastModified().toMSecsSinceEpoch();
    return signature;
}

QString MediaCacheFiles::CacheFilePath(const QString& folder, const QString& kind, const QString& source,
                                       const MediaFileSignature& signature, qint64 parameter, const QString& extension)
{
    // The line breaks keep neighbouring numbers apart: 4 and 11 cannot read like 41 and 1. All
    // values are filled in by one call, so a "%1" inside a path is not taken for a placeholder.
    const QString key = QStringLiteral("%1\n%2\n%3\n%4\n%5")
                            .arg(kind, source, QString::number(signature.size), QString::number(signature.modified),
                                 QString::number(parameter));
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
    const QString suffix = extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    return QDir::cleanPath(QDir(folder).filePath(hash + suffix));
}

} // namespace kesp::ledra
