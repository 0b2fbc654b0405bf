/*
 * Test helpers that read and write SQLite files through the SQLite C API and pick values out of
 * launch text. Each query or exec opens its own Connection, which registers the text collation and
 * closes the handle when it goes out of scope. As a result, no handle outlives a call, and results
 * are copied into Qt strings before the statement is finalized.
 */
#include "database_reader.h"

#include "ado/sqlite/text_collation.h"
#include "commonlib/utilidades.h"
#include "platform/text_rules.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace admin_testing {

namespace {

// Opened read-write without the create flag, so a path to a file that does not exist fails the
// expectation instead of making an empty database.
struct Connection {
    explicit Connection(const QString& path) {
        const QByteArray file = QFile::encodeName(path);
        const int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        EXPECT_EQ(rc, SQLITE_OK) << path.toStdString();
        // The tools of the suite register the text collation the schema's columns use.
        ado::sqlite::registerTextCollation(db);
    }
    ~Connection() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

} // namespace

QList<QStringList> queryRows(const QString& databaseFile, const QString& statement) {
    Connection connection(databaseFile);
    QList<QStringList> rows;
    sqlite3_stmt* prepared = nullptr;
    const QByteArray text = statement.toUtf8();
    int rc = sqlite3_prepare_v2(connection.db, text.constData(), -1, &prepared, nullptr);
    EXPECT_EQ(rc, SQLITE_OK) << statement.toStdString() << ": " << sqlite3_errmsg(connection.db);
    while (rc == SQLITE_OK && (rc = sqlite3_step(prepared)) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(prepared); ++i) {
            // SQLite turns numbers into text here, so COUNT(*) reads as "11". A NULL gives a null
            // pointer, which is kept apart from empty text as a null QString.
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(prepared, i));
            row.append(value ? QString::fromUtf8(value) : QString());
        }
        rows.append(row);
        // Put back to SQLITE_OK so the loop condition steps again. Left at SQLITE_ROW, the loop
        // would stop after the first row and the check below would fail.
        rc = SQLITE_OK;
    }
    EXPECT_TRUE(rc == SQLITE_DONE || rc == SQLITE_OK) << statement.toStdString();
    sqlite3_finalize(prepared);
    return rows;
}

std::optional<QString> queryValue(const QString& databaseFile, const QString& statement) {
    const QList<QStringList> rows = queryRows(databaseFile, statement);
    if (rows.isEmpty() || rows.front().isEmpty())
        return std::nullopt;
    return rows.front().front();
}

QString tryExecute(const QString& databaseFile, const QString& statement) {
    Connection connection(databaseFile);
    char* message = nullptr;
    const QByteArray text = statement.toUtf8();
    if (sqlite3_exec(connection.db, text.constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    const QString why = QString::fromUtf8(message ? message : "error");
    sqlite3_free(message);
    return why;
}

std::optional<QString> launchValue(const QString& launchText, const QString& key) {
    const qsizetype p = launchText.indexOf(key, 0, Qt::CaseInsensitive);
    if (p < 0)
        return std::nullopt;
    const qsizetype q = launchText.indexOf(u';', p);
    if (q < 0)
        return std::nullopt;
    // Example: text "@Caja = 1;" and key "@Caja" give p 0 and q 9, so raw is mid(5, 4) = " = 1",
    // which ends as "1".
    const QString raw = launchText.mid(p + key.size(), q - p - key.size());
    return platform::trimBlanks(commonlib::Utilidades().ExtraerParte(raw, QStringLiteral("=")));
}

} // namespace admin_testing
