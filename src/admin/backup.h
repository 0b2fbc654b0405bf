#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace admin {

// What PRAGMA integrity_check finds in an open file, with the program's text collation loaded
// (the stock shell cannot check a file whose indexes use it): {"ok"} when the file is sound.
QStringList integrityFindings(sqlite3* db, const QString& shownPath);

// Copies the SQLite database `database` into the new file `backupFile` with SQLite's online
// backup: one consistent state, committed rows still in the write-ahead log included, while
// programs keep reading and writing. The copy is checked and takes its name only when complete.
void backupDatabase(const QString& database, const QString& backupFile);

// Puts the backup `backupFile` in place of the database `database` through SQLite (never by
// copying files, so no write-ahead log or shared-memory file of the replaced database survives).
// Refused when the backup is not a sound database, or while a program has `database` open.
void restoreDatabase(const QString& backupFile, const QString& database);

} // namespace admin
