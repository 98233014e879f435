#pragma once

#include "engines/ledra/media/MediaCacheFiles.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

class QDataStream;
class QSaveFile;

namespace kesp::ledra {

class MediaCacheDatabase;
class MediaCacheErrorLog;

/// The steps that every kind of media-cache file goes through while it is made from one source
/// file: finding a file recorded earlier, making the cache folder, writing through a temporary
/// file, recording the new file and logging each failure. Either the database or the error log
/// may be null.
class MediaCacheFile {
public:
    /// `task` names what is being made in the error log; `kind` and `parameter` are the file's
    /// purpose and the purpose's number in the database.
    MediaCacheFile(QString task, QString kind, QString source, qint64 parameter,
                   std::shared_ptr<MediaCacheErrorLog> errorLog, std::shared_ptr<MediaCacheDatabase> database);

    const QString& Source() const { return m_source; }

    /// Adds a failure of this file's making to the error log.
    void Log(const QString& reason) const;
    /// The file recorded for the source's current state when `usable` accepts it; else empty.
    QString FindRecorded(const std::function<bool(const QString&)>& usable) const;
    /// Makes the cache folder and returns the new file's path in it; empty (logged) when the
    /// folder cannot be made.
    QString NewFilePath(const std::wstring& cacheFolder, const std::wstring& extension) const;
    /// Records a written file in the database (logged when the database refuses).
    void Record(const QString& path) const;

    /// Writes `path` through a temporary file with a little-endian stream. The file replaces
    /// the old one only when `write` succeeds and the stream and the commit do as well.
    static bool WriteAtomically(const QString& path, const std::function<bool(QSaveFile&, QDataStream&)>& write);
    /// The tag and version that begin every cache file.
    static void WriteTag(QDataStream& out, const char (&magic)[4], quint32 version);
    /// False for another tag or version.
    static bool ReadTag(QDataStream& in, const char (&magic)[4], quint32 version);

private:
    const QString m_task;
    const QString m_kind;
    const QString m_source;
    const qint64 m_parameter;
    const std::shared_ptr<MediaCacheErrorLog> m_errorLog;
    const std::shared_ptr<MediaCacheDatabase> m_database;
    const MediaFileSignature m_signature;
};

} // namespace kesp::ledra
