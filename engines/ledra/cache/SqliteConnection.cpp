/*
 * Opens an SQLite connection ready for use, or reports why not and leaves nothing open.
 */
#include "engines/ledra/cache/SqliteConnection.h"

#include <sqlite3.h>

namespace kesp::ledra {

sqlite3* OpenSqliteConnection(const QString& path, const char* schema, QString* error)
{
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened == SQLITE_OK) {
        // Other threads' connections may hold the lock for a moment while they write.
        sqlite3_busy_timeout(db, 10000);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        // Runs on every open, so the schema must tolerate tables that already exist.
        if (sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK)
            return db;
    }
    if (error)
        *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    // A failed open can still leave a handle to release. Its message has to be copied first, as it
    // belongs to the connection.
    sqlite3_close(db);
    return nullptr;
}

} // namespace kesp::ledra
