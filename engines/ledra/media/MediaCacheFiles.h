#pragma once

#include <QString>

namespace kesp::ledra {

/// The state of a media file that its cache files were made from.
struct MediaFileSignature {
    bool exists = false;
    qint64 size = 0;
    /// Last modification, milliseconds since the epoch (UTC).
    qint64 modified = 0;

    bool operator==(const MediaFileSignature& other) const
    {
        return exists == other.exists && size == other.size && modified == other.modified;
    }
    bool operator!=(const MediaFileSignature& other) const { return !(*this == other); }
};

/// Names of the files in the media cache folder.
class MediaCacheFiles {
public:
    static MediaFileSignature SignatureOf(const QString& path);
    /// A file name in `folder` that depends on the purpose, the source file and its state and the
    /// purpose's number, ending in `extension` (".cvvfr", ...; a missing dot is added).
    static QString CacheFilePath(const QString& folder, const QString& kind, const QString& source,
                                 const MediaFileSignature& signature, qint64 parameter, const QString& extension);
};

} // namespace kesp::ledra
