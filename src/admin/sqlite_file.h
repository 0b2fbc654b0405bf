#pragma once

#include <QString>

struct sqlite3;

namespace admin {

// A new SQLite database file made through the C API, for what the ADO provider does not do by
// design: creating the file and loading a whole script into it. Failures raise AdminError with
// SQLite's own message. The file is closed when the object goes.
class SqliteFile {
public:
    // Creates the file; a path that already exists is refused.
    explicit SqliteFile(const QString& path);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // Runs every statement of the script, in one transaction: all of it or nothing.
    void runScript(const QString& script, const QString& scriptName);

    const QString& path() const { return path_; }

private:
    QString path_;
    sqlite3* db_ = nullptr;
};

} // namespace admin
