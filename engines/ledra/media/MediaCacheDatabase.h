#pragma once

#include <QString>

#include <memory>
#include <vector>

struct sqlite3;

namespace kesp::ledra {

/// One connection to the media-cache database: which cache file was made from which media
/// file, for what purpose, and from which state of that file. Every worker thread opens its own
/// connection; connections to the same file may be used at once.
///
///   CacheFiles(Kind TEXT, Source TEXT, SourceSize INTEGER, SourceModified INTEGER,
///              Parameter INTEGER, Filename TEXT, PRIMARY KEY(Kind, Source, Parameter))
///
/// Kind names the cache file's purpose ("vfr", "conformed", "peaks"); Parameter is the
/// purpose's own number (the sample rate of conformed audio, else 0).
class MediaCacheDatabase {
public:
    /// Opens (and creates when needed) the database file. Null when it cannot be opened;
    /// `error` then holds SQLite's reason.
    static std::shared_ptr<MediaCacheDatabase> Open(const QString& path, QString* error = nullptr);
    ~MediaCacheDatabase();
    MediaCacheDatabase(const MediaCacheDatabase&) = delete;
    MediaCacheDatabase& operator=(const MediaCacheDatabase&) = delete;

    /// The recorded cache file, when it was made from the same size and modification time of
    /// the source; empty otherwise.
    QString Find(const QString& kind, const QString& source, qint64 sourceSize, qint64 sourceModified,
                 qint64 parameter) const;
    /// Records (or replaces) a cache file; false when the database refused the write.
    bool Record(const QString& kind, const QString& source, qint64 sourceSize, qint64 sourceModified, qint64 parameter,
                const QString& filename);
    /// Every cache file recorded for a source.
    std::vector<QString> FilesOf(const QString& source) const;
    /// Forgets every cache file of a source; false on a database error.
    bool RemoveFilesOf(const QString& source);
    /// Every recorded cache file, each once.
    std::vector<QString> AllFiles() const;
    /// Forgets every record of the cache file; false on a database error.
    bool RemoveFile(const QString& filename);

private:
    explicit MediaCacheDatabase(sqlite3* db);
    sqlite3* m_db;
};

} // namespace kesp::ledra
