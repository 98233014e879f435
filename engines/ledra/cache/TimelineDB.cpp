/*
 * Keeps the frame records in SQLite and turns rows into records and back. Reads prepare a
 * statement, bind its values and collect the rows through one shared reader. Changes to records go
 * through one routine that runs a single statement for a whole list inside a transaction, so an
 * exception part-way undoes the lot. The SQL texts, the binding order and the column order depend
 * on one another and must be changed together. Errors from preparing, stepping or committing
 * become exceptions carrying SQLite's message.
 */
#include "engines/ledra/cache/TimelineDB.h"

#include "engines/ledra/cache/SqliteConnection.h"

#include <QDateTime>

#include <sqlite3.h>

#include <stdexcept>

namespace kesp::ledra {

namespace {

// Call it straight after the failure: a later call on the same connection may replace the message.
std::runtime_error DatabaseError(sqlite3* db)
{
    return std::runtime_error(std::string("Timeline cache database error: ") + sqlite3_errmsg(db));
}

/// A prepared statement that finalises itself; values are bound, never pasted into the text.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
        : m_db(db)
    {
        // The destructor does not run when a constructor throws, but a failed prepare leaves the
        // statement null, so nothing leaks.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw DatabaseError(db);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(int index, const std::wstring& text)
    {
        const QByteArray utf8 = QString::fromStdWString(text).toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy; the UTF-8 buffer is gone when this
        // method returns, before the statement is stepped. Parameters count from 1, whereas result
        // columns count from 0.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    }
    void Bind(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }
    void Reset()
    {
        // A stepped statement refuses new bindings until it is reset. Resetting keeps the old
        // values, so they are cleared separately and cannot carry over to the next record.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    /// True while a row is there; throws on an error.
    bool Step()
    {
        const int result = sqlite3_step(m_stmt);
        if (result == SQLITE_ROW)
            return true;
        if (result == SQLITE_DONE)
            return false;
        throw DatabaseError(m_db);
    }
    std::wstring Text(int column) const
    {
        // The text is fetched before its length, since fetching may convert the value and the byte
        // count must be that of the UTF-8 form. NULL gives an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)).toStdWString() : std::wstring();
    }
    qint64 Integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

/// A transaction rolled back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db)
        : m_db(db)
    {
        // IMMEDIATE takes the write lock here, so waiting for another writer happens before any
        // record is changed, not in the middle of the list.
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DatabaseError(db);
    }
    ~Transaction()
    {
        // Reached when an exception passes through the caller, or when the commit itself failed.
        if (!m_done)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit()
    {
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DatabaseError(m_db);
        m_done = true;
    }

private:
    sqlite3* m_db;
    bool m_done = false;
};

// FileName is outside the primary key: one frame of a given project, signature, timeline and
// quality has one record, while several records may share a file. The index serves the use counts,
// which search by file name alone.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS FrameRenderFiles(Project TEXT NOT NULL, Signature TEXT NOT NULL, "
    "TimelineId TEXT NOT NULL, Quality TEXT NOT NULL, Frame INTEGER NOT NULL, FileName TEXT NOT NULL, "
    "LastUsed INTEGER NOT NULL, PRIMARY KEY(Project, Signature, TimelineId, Quality, Frame));"
    "CREATE INDEX IF NOT EXISTS FrameRenderFilesByFile ON FrameRenderFiles(FileName);";

// The fields that name one record, bound from ?1 on in this order.
constexpr const char* kMatch = "Project = ?1 AND Signature = ?2 AND TimelineId = ?3 AND Quality = ?4 AND "
                               "Frame = ?5 AND FileName = ?6";

// The numbers must agree with the match condition above and with the VALUES list of the insert.
// Parameters 7 and 8 are left to the caller.
void BindRecord(Statement& statement, const TimelineDB::FrameRenderFile& record)
{
    statement.Bind(1, record.project);
    statement.Bind(2, record.projectSignature);
    statement.Bind(3, record.timelineId.ToWString());
    statement.Bind(4, record.quality);
    statement.Bind(5, static_cast<qint64>(record.frame));
    statement.Bind(6, record.fileName);
}

// Expects the columns in the order Project, Signature, TimelineId, Quality, Frame, FileName; every
// SELECT passed here must list them so.
std::vector<TimelineDB::FrameRenderFile> ReadRecords(Statement& query)
{
    std::vector<TimelineDB::FrameRenderFile> records;
    while (query.Step()) {
        TimelineDB::FrameRenderFile record;
        record.project = query.Text(0);
        record.projectSignature = query.Text(1);
        // A timeline id that cannot be parsed costs only its own row; the rest are still read.
        try {
            record.timelineId = qvtl::QvID(query.Text(2).c_str());
        } catch (const std::runtime_error&) {
            continue; // not a record this library wrote
        }
        record.quality = query.Text(3);
        record.frame = static_cast<std::int32_t>(query.Integer(4));
        record.fileName = query.Text(5);
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace

bool TimelineDB::FrameRenderFile::operator==(const FrameRenderFile& other) const
{
    return project == other.project && projectSignature == other.projectSignature && timelineId == other.timelineId
        && frame == other.frame && quality == other.quality && fileName == other.fileName;
}

std::shared_ptr<TimelineDB> TimelineDB::Open(const QString& path, QString* error)
{
    sqlite3* db = OpenSqliteConnection(path, kSchema, error);
    return db ? std::shared_ptr<TimelineDB>(new TimelineDB(db)) : nullptr;
}

TimelineDB::TimelineDB(sqlite3* db)
    : m_db(db)
{
}

// sqlite3_close refuses a connection that still has open statements. They are all locals of the
// methods here, so none is left by now.
TimelineDB::~TimelineDB() { sqlite3_close(m_db); }

std::vector<TimelineDB::FrameRenderFile> TimelineDB::FindFrameRenderFiles(const std::wstring& project,
                                                                          const std::wstring& signature) const
{
    Statement query(m_db,
                    "SELECT Project, Signature, TimelineId, Quality, Frame, FileName FROM FrameRenderFiles "
                    "WHERE Project = ?1 AND Signature = ?2");
    query.Bind(1, project);
    query.Bind(2, signature);
    return ReadRecords(query);
}

std::vector<TimelineDB::FrameRenderFile> TimelineDB::AllFrameRenderFiles() const
{
    Statement query(m_db, "SELECT Project, Signature, TimelineId, Quality, Frame, FileName FROM FrameRenderFiles");
    return ReadRecords(query);
}

std::vector<TimelineDB::FrameRenderFile> TimelineDB::FrameRenderFilesUnusedSince(std::int64_t secondsSinceEpoch) const
{
    Statement query(m_db,
                    "SELECT Project, Signature, TimelineId, Quality, Frame, FileName FROM FrameRenderFiles "
                    "WHERE LastUsed < ?1");
    // The comparison is strict: a record used exactly at the given second is not returned.
    query.Bind(1, static_cast<qint64>(secondsSinceEpoch));
    return ReadRecords(query);
}

// Runs one statement for every record, with ?1 to ?6 as the record's fields, ?7 as the current
// time and ?8 as the new signature if there is one.
void TimelineDB::Apply(const char* sql, const std::vector<FrameRenderFile>& records, const std::wstring* newSignature)
{
    // An empty list returns before the write lock is taken.
    if (records.empty())
        return;
    Transaction transaction(m_db);
    // Declared after the transaction, so it is finalised before any rollback.
    Statement statement(m_db, sql);
    for (const FrameRenderFile& record : records) {
        BindRecord(statement, record);
        statement.Bind(7, QDateTime::currentSecsSinceEpoch());
        if (newSignature)
            statement.Bind(8, *newSignature);
        // One step is enough, as these statements return no rows.
        statement.Step();
        statement.Reset();
    }
    transaction.Commit();
}

// Replacing a record also renews its LastUsed, even when the file name is unchanged.
void TimelineDB::AddFrameRenderFiles(const std::vector<FrameRenderFile>& records)
{
    Apply("INSERT OR REPLACE INTO FrameRenderFiles(Project, Signature, TimelineId, Quality, Frame, FileName, "
          "LastUsed) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)",
          records, nullptr);
}

void TimelineDB::RemoveFrameRenderFiles(const std::vector<FrameRenderFile>& records)
{
    // The time bound as ?7 is not used here (binding beyond the statement's parameters is a no-op).
    const std::string sql = std::string("DELETE FROM FrameRenderFiles WHERE ") + kMatch;
    // The file name is part of the match. If frame 5 has since been cached again under another
    // name, deleting the old record leaves the newer one alone.
    Apply(sql.c_str(), records, nullptr);
}

void TimelineDB::TouchFrameRenderFiles(const std::vector<FrameRenderFile>& records)
{
    const std::string sql = std::string("UPDATE FrameRenderFiles SET LastUsed = ?7 WHERE ") + kMatch;
    Apply(sql.c_str(), records, nullptr);
}

void TimelineDB::UpdateFrameRenderFiles(const std::wstring& newSignature, const std::vector<FrameRenderFile>& records)
{
    // A record the new signature already has for that frame gives way to the moved one.
    const std::string sql =
        std::string("UPDATE OR REPLACE FrameRenderFiles SET Signature = ?8, LastUsed = ?7 WHERE ") + kMatch;
    // If signature A and signature B both have frame 5 of the same project, timeline and quality,
    // moving A's record to B deletes B's old one instead of failing on the primary key.
    Apply(sql.c_str(), records, &newSignature);
}

std::unordered_map<std::wstring, std::int64_t> TimelineDB::FrameRenderFileUseCounts(
    const std::vector<FrameRenderFile>& records) const
{
    std::unordered_map<std::wstring, std::int64_t> counts;
    Statement query(m_db, "SELECT COUNT(*) FROM FrameRenderFiles WHERE FileName = ?1");
    for (const FrameRenderFile& record : records) {
        // Records sharing a file name are counted with a single query.
        if (counts.count(record.fileName))
            continue;
        query.Bind(1, record.fileName);
        counts[record.fileName] = query.Step() ? query.Integer(0) : 0;
        query.Reset();
    }
    return counts;
}

} // namespace kesp::ledra
