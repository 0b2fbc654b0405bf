/*
 * Wraps a raw sqlite3 handle. The constructor creates a new file, turns on extended result codes
 * and registers the program's text collation. runScript surrounds a whole script with BEGIN and
 * COMMIT, and the destructor closes the handle.
 */
#include "sqlite_file.h"

#include "admin_error.h"

#include "ado/sqlite/text_collation.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace admin {

SqliteFile::SqliteFile(const QString& path) : path_(path) {
    const QString shown = QDir::toNativeSeparators(path);
    // Checked before opening, because SQLITE_OPEN_CREATE would otherwise open an existing file and
    // the script would run into it.
    if (QFileInfo::exists(path))
        throw AdminError(QStringLiteral("El archivo %1 ya existe; no se sobrescribe.").arg(shown));

    const QByteArray file = QFile::encodeName(path);
    const int rc =
        sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 normally returns a handle even when it fails; that handle carries the
        // detailed message and must still be closed. Only a null handle falls back to the generic
        // text for the code.
        const QString why =
            db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db_);
        db_ = nullptr;
        throw AdminError(QStringLiteral("No se pudo abrir la base de datos %1: %2").arg(shown, why));
    }
    sqlite3_extended_result_codes(db_, 1);
    // The schema's text columns use the program's collation.
    ado::sqlite::registerTextCollation(db_);
}

SqliteFile::~SqliteFile() {
    sqlite3_close(db_);
}

void SqliteFile::runScript(const QString& script, const QString& scriptName) {
    const QByteArray text =
        QByteArrayLiteral("BEGIN;\n") + script.toUtf8() + QByteArrayLiteral("\nCOMMIT;\n");
    char* message = nullptr;
    if (sqlite3_exec(db_, text.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString why = QString::fromUtf8(message ? message : sqlite3_errmsg(db_));
        sqlite3_free(message);
        // sqlite3_exec stops at the first failing statement with the transaction still open, so
        // the rollback undoes the statements that ran before it.
        sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        throw AdminError(QStringLiteral("Error al cargar %1 en %2: %3")
                             .arg(scriptName, QDir::toNativeSeparators(path_), why));
    }
}

} // namespace admin
