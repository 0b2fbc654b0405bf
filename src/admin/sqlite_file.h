#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace admin {

// One SQLite database file opened through the C API, for what the ADO provider does not do by
// design: creating a new file and loading a whole script into it. Failures raise AdminError with
// SQLite's own message. The file is closed when the object goes.
class SqliteFile {
public:
    enum class Mode { CreateNew, OpenExisting };

    // CreateNew refuses a path that already exists; OpenExisting refuses a missing one.
    SqliteFile(const QString& path, Mode mode);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // Runs every statement of the script, in one transaction: all of it or nothing.
    void runScript(const QString& script, const QString& scriptName);

    // Runs one statement with its "?" parameters bound as text; gives the number of rows changed.
    int execute(const QString& statement, const QStringList& parameters);

    // Whether the database has a table of that name (letter case ignored).
    bool hasTable(const QString& table);

    const QString& path() const { return path_; }

private:
    QString path_;
    sqlite3* db_ = nullptr;
};

} // namespace admin
