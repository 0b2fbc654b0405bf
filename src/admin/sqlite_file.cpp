#include "sqlite_file.h"

#include "admin_error.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace admin {

SqliteFile::SqliteFile(const QString& path, Mode mode) : path_(path) {
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (mode == Mode::CreateNew && info.exists())
        throw AdminError(QStringLiteral("El archivo %1 ya existe; no se sobrescribe.").arg(shown));
    if (mode == Mode::OpenExisting && !info.isFile())
        throw AdminError(QStringLiteral("No existe la base de datos %1.").arg(shown));

    const int flags =
        mode == Mode::CreateNew ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE;
    const QByteArray file = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(file.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString why =
            db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db_);
        db_ = nullptr;
        throw AdminError(QStringLiteral("No se pudo abrir la base de datos %1: %2").arg(shown, why));
    }
    sqlite3_extended_result_codes(db_, 1);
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
        sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        throw AdminError(QStringLiteral("Error al cargar %1 en %2: %3")
                             .arg(scriptName, QDir::toNativeSeparators(path_), why));
    }
}

int SqliteFile::execute(const QString& statement, const QStringList& parameters) {
    sqlite3_stmt* prepared = nullptr;
    const QByteArray text = statement.toUtf8();
    int rc = sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &prepared, nullptr);
    for (int i = 0; rc == SQLITE_OK && i < parameters.size(); ++i) {
        const QByteArray value = parameters.at(i).toUtf8();
        rc = sqlite3_bind_text(prepared, i + 1, value.constData(), static_cast<int>(value.size()),
                               SQLITE_TRANSIENT);
    }
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(prepared)) == SQLITE_ROW) {
        }
    }
    sqlite3_finalize(prepared);
    if (rc != SQLITE_DONE)
        throw AdminError(QStringLiteral("Error en la base de datos %1: %2")
                             .arg(QDir::toNativeSeparators(path_), QString::fromUtf8(sqlite3_errmsg(db_))));
    return sqlite3_changes(db_);
}

bool SqliteFile::hasTable(const QString& table) {
    sqlite3_stmt* prepared = nullptr;
    const char* sql = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE";
    int rc = sqlite3_prepare_v2(db_, sql, -1, &prepared, nullptr);
    const QByteArray name = table.toUtf8();
    if (rc == SQLITE_OK)
        rc =
            sqlite3_bind_text(prepared, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(prepared);
    sqlite3_finalize(prepared);
    if ((rc & 0xff) == SQLITE_NOTADB)
        throw AdminError(QStringLiteral("%1 no es un archivo de base de datos SQLite.")
                             .arg(QDir::toNativeSeparators(path_)));
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw AdminError(QStringLiteral("No se pudo leer la base de datos %1: %2")
                             .arg(QDir::toNativeSeparators(path_), QString::fromUtf8(sqlite3_errmsg(db_))));
    return rc == SQLITE_ROW;
}

} // namespace admin
