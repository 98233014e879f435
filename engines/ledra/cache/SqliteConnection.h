#pragma once

#include <QString>

struct sqlite3;

namespace kesp::ledra {

/// Opens (creating when missing) an SQLite database for one caller's connection, in write-ahead
/// mode with a ten-second wait for other connections' locks, and runs `schema` on it. Null on
/// failure, with the database's reason in `error` when given.
sqlite3* OpenSqliteConnection(const QString& path, const char* schema, QString* error);

} // namespace kesp::ledra
