#pragma once

// New SQLite databases for a benchmark's data: an empty one opened through the provider (which
// opens existing files only, so the file is made first), or one made directly with the suite's
// schema, for filling large tables at once.

#include "ado/connection.h"
#include "ado/sqlite/text_collation.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

inline void openNewSqliteDatabase(ado::Connection& db, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.close();
    db.Open(QStringLiteral("Provider=SQLite;Data Source=") + path);
}

// A new file with a schema script (the suite's database/sqlite/schema.sql, changed first by
// `cambiar` when given), open through SQLite itself with the program's collation; any failure stops
// the benchmark.
class SqliteConEsquema {
public:
    SqliteConEsquema(const QString& path, const QString& esquema,
                     const std::function<void(QByteArray&)>& cambiar = {}) {
        QFile schemaFile(esquema);
        if (!schemaFile.open(QIODevice::ReadOnly))
            std::abort();
        QByteArray schema = schemaFile.readAll();
        if (cambiar)
            cambiar(schema);
        if (sqlite3_open(path.toUtf8().constData(), &base_) != SQLITE_OK)
            std::abort();
        ado::sqlite::registerTextCollation(base_); // the schema's text columns use it
        ejecutar(schema);
    }
    ~SqliteConEsquema() { sqlite3_close(base_); }
    SqliteConEsquema(const SqliteConEsquema&) = delete;
    SqliteConEsquema& operator=(const SqliteConEsquema&) = delete;

    void ejecutar(const QByteArray& sql) {
        char* error = nullptr;
        if (sqlite3_exec(base_, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", error);
            std::abort();
        }
    }
    void ejecutar(const QString& sql) { ejecutar(sql.toUtf8()); }

    // The first column of the statement's first row, as a number.
    long long contar(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(base_, sql, -1, &statement, nullptr) != SQLITE_OK)
            std::abort();
        const long long value =
            sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        return value;
    }

    sqlite3* get() const { return base_; }

private:
    sqlite3* base_ = nullptr;
};
