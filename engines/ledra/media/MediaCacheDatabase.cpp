/*
 * Stores and looks up rows of one SQLite table that link a source file's state to the cache file
 * made from it. Open creates the table when it is absent and hands the connection to the object,
 * which closes it when destroyed. Each method prepares its own statement, binds its values, steps
 * it and lets it finalise on return, so no statement outlives a call. Failures come back as an
 * empty result or false, without SQLite's message; only Open can pass a reason on.
 */
#include "engines/ledra/media/MediaCacheDatabase.h"

#include "engines/ledra/cache/SqliteConnection.h"

#include <sqlite3.h>

namespace kesp::ledra {

namespace {

/// A prepared statement that finalises itself. Every value reaches SQLite as a bound parameter.
class Statement {
public:
    // A failed prepare leaves the handle null, which IsValid reports and which sqlite3_finalize
    // accepts as a no-op.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool IsValid() const { return m_stmt != nullptr; }
    void Bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the UTF-8 buffer is gone
        // when this function returns, before Step runs.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    }
    void Bind(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }
    int Step() { return sqlite3_step(m_stmt); }
    QString Text(int column) const
    {
        // The text is fetched before its byte count, since fetching it may convert the value and
        // the count must be that of the UTF-8 form. The pointer lasts only until the next step, so
        // the text is copied into a QString at once. SQL NULL gives a null pointer and thus a null
        // string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)) : QString();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Size and modification time are not part of the key, so a source has one row per kind and
// parameter, holding the latest recorded state. Conformed audio at 44100 and at 48000 takes two
// rows; recording 48000 again replaces the second.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS CacheFiles(Kind TEXT NOT NULL, Source TEXT NOT NULL, "
                                "SourceSize INTEGER NOT NULL, SourceModified INTEGER NOT NULL, "
                                "Parameter INTEGER NOT NULL, Filename TEXT NOT NULL, "
                                "PRIMARY KEY(Kind, Source, Parameter))";

} // namespace

std::shared_ptr<MediaCacheDatabase> MediaCacheDatabase::Open(const QString& path, QString* error)
{
    sqlite3* db = OpenSqliteConnection(path, kSchema, error);
    // The constructor is private, which rules out std::make_shared here.
    return db ? std::shared_ptr<MediaCacheDatabase>(new MediaCacheDatabase(db)) : nullptr;
}

MediaCacheDatabase::MediaCacheDatabase(sqlite3* db)
    : m_db(db)
{
}

// sqlite3_close refuses to close while statements are unfinalised; those made here are locals of
// the methods and are gone by now.
MediaCacheDatabase::~MediaCacheDatabase() { sqlite3_close(m_db); }

QString MediaCacheDatabase::Find(const QString& kind, const QString& source, qint64 sourceSize, qint64 sourceModified,
                                 qint64 parameter) const
{
    // The state is matched in the query itself, so a row made from an older version of the source
    // is simply not found; it stays in the table until replaced or removed. Parameter is ?3 here
    // but ?5 in Record, so the bind numbers differ between the two.
    Statement query(m_db,
                    "SELECT Filename FROM CacheFiles WHERE Kind = ?1 AND Source = ?2 AND Parameter = ?3 "
                    "AND SourceSize = ?4 AND SourceModified = ?5");
    if (!query.IsValid())
        return QString();
    query.Bind(1, kind);
    query.Bind(2, source);
    query.Bind(3, parameter);
    query.Bind(4, sourceSize);
    query.Bind(5, sourceModified);
    // No matching row and a failed step look the same to the caller: an empty name. The key allows
    // one row at most, so one step is enough.
    return query.Step() == SQLITE_ROW ? query.Text(0) : QString();
}

bool MediaCacheDatabase::Record(const QString& kind, const QString& source, qint64 sourceSize, qint64 sourceModified,
                                qint64 parameter, const QString& filename)
{
    // A row with the same kind, source and parameter is dropped in favour of the new one. Only the
    // row goes; the file it named stays on disk.
    Statement insert(m_db,
                     "INSERT OR REPLACE INTO CacheFiles(Kind, Source, SourceSize, SourceModified, Parameter, "
                     "Filename) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    if (!insert.IsValid())
        return false;
    insert.Bind(1, kind);
    insert.Bind(2, source);
    insert.Bind(3, sourceSize);
    insert.Bind(4, sourceModified);
    insert.Bind(5, parameter);
    insert.Bind(6, filename);
    return insert.Step() == SQLITE_DONE;
}

std::vector<QString> MediaCacheDatabase::FilesOf(const QString& source) const
{
    std::vector<QString> files;
    Statement query(m_db, "SELECT Filename FROM CacheFiles WHERE Source = ?1 ORDER BY Kind, Parameter");
    if (!query.IsValid())
        return files;
    query.Bind(1, source);
    // An error while stepping ends the loop just as the last row does, so the names read so far
    // are returned.
    while (query.Step() == SQLITE_ROW)
        files.push_back(query.Text(0));
    return files;
}

bool MediaCacheDatabase::RemoveFilesOf(const QString& source)
{
    Statement remove(m_db, "DELETE FROM CacheFiles WHERE Source = ?1");
    if (!remove.IsValid())
        return false;
    remove.Bind(1, source);
    // Deleting no rows also ends in SQLITE_DONE, so a source without records gives true.
    return remove.Step() == SQLITE_DONE;
}

std::vector<QString> MediaCacheDatabase::AllFiles() const
{
    std::vector<QString> files;
    // Filename is not unique in the table, so DISTINCT is what keeps a file named by several rows
    // from being listed twice.
    Statement query(m_db, "SELECT DISTINCT Filename FROM CacheFiles ORDER BY Filename");
    if (!query.IsValid())
        return files;
    while (query.Step() == SQLITE_ROW)
        files.push_back(query.Text(0));
    return files;
}

bool MediaCacheDatabase::RemoveFile(const QString& filename)
{
    Statement remove(m_db, "DELETE FROM CacheFiles WHERE Filename = ?1");
    if (!remove.IsValid())
        return false;
    remove.Bind(1, filename);
    return remove.Step() == SQLITE_DONE;
}

} // namespace kesp::ledra
