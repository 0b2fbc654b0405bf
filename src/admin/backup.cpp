#include "backup.h"

#include "admin_error.h"

#include "ado/sqlite/network_share.h"
#include "ado/sqlite/text_collation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <memory>

namespace admin {

namespace {

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString sqliteMessage(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// The Spanish reading of what SQLite says about a file that is not one of ours to open.
QString openFailure(sqlite3* db, int rc, const QString& path) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        return QStringLiteral("%1 no es una base de datos SQLite.").arg(shown(path));
    case SQLITE_CORRUPT:
        return QStringLiteral("%1 esta danada (%2).").arg(shown(path), sqliteMessage(db));
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return QStringLiteral("No se pudo abrir %1: falta el archivo o el permiso para usarlo.")
            .arg(shown(path));
    case SQLITE_READONLY:
        return QStringLiteral("No se puede escribir en %1: el archivo o su carpeta son de solo lectura.")
            .arg(shown(path));
    default:
        return QStringLiteral("%1: %2").arg(shown(path), sqliteMessage(db));
    }
}

Database openFile(const QString& path, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK)
        throw AdminError(openFailure(db.get(), rc, path));
    sqlite3_extended_result_codes(raw, 1);
    ado::sqlite::registerTextCollation(raw);
    return db;
}

void execute(sqlite3* db, const char* sql, const QString& path) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw AdminError(openFailure(db, rc, path));
}

// Sets the journal mode and checks that SQLite took it: leaving write-ahead logging needs
// the file for this connection alone.
void setJournalMode(sqlite3* db, const char* mode, const QString& path) {
    sqlite3_stmt* raw = nullptr;
    const QByteArray sql = QByteArrayLiteral("PRAGMA journal_mode = ") + mode;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &raw, nullptr) != SQLITE_OK)
        throw AdminError(openFailure(db, sqlite3_extended_errcode(db), path));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    const int rc = sqlite3_step(raw);
    if (rc != SQLITE_ROW)
        throw AdminError(openFailure(db, sqlite3_extended_errcode(db), path));
    const QString taken = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
    if (taken.compare(QLatin1String(mode), Qt::CaseInsensitive) != 0)
        throw AdminError(QStringLiteral("%1: SQLite no cambio el modo del diario a %2 (sigue en %3).")
                             .arg(shown(path), QLatin1String(mode), taken));
}

// Copies every page of `from` into `to` in one step: one read transaction on the source, so
// the copy is one consistent state however much other connections write meanwhile.
void copyPages(sqlite3* to, const QString& toPath, sqlite3* from, const QString& fromPath) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        throw AdminError(openFailure(to, sqlite3_extended_errcode(to), toPath));
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    if ((step & 0xff) == SQLITE_NOTADB || (step & 0xff) == SQLITE_CORRUPT)
        throw AdminError(openFailure(from, step, fromPath));
    if (step != SQLITE_DONE)
        throw AdminError(QStringLiteral("La copia a %1 no se completo: %2")
                             .arg(shown(toPath), QString::fromUtf8(sqlite3_errstr(step))));
    if (finish != SQLITE_OK)
        throw AdminError(openFailure(to, finish, toPath));
}

void requireSound(sqlite3* db, const QString& path, const QString& what) {
    const QStringList findings = integrityFindings(db, path);
    if (findings != QStringList{QStringLiteral("ok")})
        throw AdminError(QStringLiteral("%1 %2 no esta sana (PRAGMA integrity_check):\n%3")
                             .arg(what, shown(path), findings.join(u'\n')));
}

} // namespace

QStringList integrityFindings(sqlite3* db, const QString& shownPath) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &raw, nullptr) != SQLITE_OK)
        throw AdminError(openFailure(db, sqlite3_extended_errcode(db), shownPath));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> check(raw, sqlite3_finalize);
    QStringList findings;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW)
        findings << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
    if (step != SQLITE_DONE)
        throw AdminError(openFailure(db, sqlite3_extended_errcode(db), shownPath));
    return findings;
}

void backupDatabase(const QString& database, const QString& backupFile) {
    if (!QFileInfo(database).isFile())
        throw AdminError(QStringLiteral("La base %1 no existe.").arg(shown(database)));
    if (QFileInfo::exists(backupFile))
        throw AdminError(
            QStringLiteral("El archivo %1 ya existe; no se sobrescribe.").arg(shown(backupFile)));

    const Database source = openFile(database, SQLITE_OPEN_READWRITE);
    sqlite3_busy_timeout(source.get(), 5000);

    // Written under a temporary name beside the backup and renamed when complete and checked:
    // a failure leaves no file that could pass for a backup.
    QTemporaryFile partial(QFileInfo(backupFile)
                               .absoluteDir()
                               .filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(backupFile).fileName())));
    if (!partial.open())
        throw AdminError(QStringLiteral("No se pudo crear la copia en %1: %2")
                             .arg(shown(QFileInfo(backupFile).absolutePath()), partial.errorString()));
    partial.close();
    {
        const Database copy = openFile(partial.fileName(), SQLITE_OPEN_READWRITE);
        copyPages(copy.get(), backupFile, source.get(), database);
        // The backup is one self-contained file, safe to copy to other media as it stands.
        setJournalMode(copy.get(), "DELETE", backupFile);
        requireSound(copy.get(), backupFile, QStringLiteral("La copia"));
    }
    if (!partial.rename(backupFile))
        throw AdminError(QStringLiteral("No se pudo dar a la copia el nombre %1: %2")
                             .arg(shown(backupFile), partial.errorString()));
    partial.setAutoRemove(false);
}

void restoreDatabase(const QString& backupFile, const QString& database) {
    if (!QFileInfo(backupFile).isFile())
        throw AdminError(QStringLiteral("La copia %1 no existe.").arg(shown(backupFile)));
    if (const QString share = ado::sqlite::networkFileSystemOf(database); !share.isEmpty())
        throw AdminError(ado::sqlite::networkShareMessage(database, share));
    const Database backup = openFile(backupFile, SQLITE_OPEN_READONLY);
    requireSound(backup.get(), backupFile, QStringLiteral("La copia"));

    {
        const Database target = openFile(database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // The exclusive lock is refused while any connection (a program on this or another
        // workstation) has the file open; once held it is kept until the file is closed, so no
        // program can open the database halfway through.
        execute(target.get(), "PRAGMA locking_mode = EXCLUSIVE", database);
        const int locked = sqlite3_exec(target.get(), "BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr);
        if ((locked & 0xff) == SQLITE_BUSY || (locked & 0xff) == SQLITE_LOCKED)
            throw AdminError(
                QStringLiteral("La base %1 esta abierta por un programa (brelkato u otro, en este "
                               "u otro puesto). Cierrelo en todos los puestos y vuelva a intentar; "
                               "no se cambio nada.")
                    .arg(shown(database)));
        if (locked != SQLITE_OK)
            throw AdminError(openFailure(target.get(), locked, database));
        // Out of write-ahead logging, SQLite writes what a killed program left in the log into
        // the file and removes the log; the copy then replaces every page.
        setJournalMode(target.get(), "DELETE", database);
        copyPages(target.get(), database, backup.get(), backupFile);
        requireSound(target.get(), database, QStringLiteral("La base restaurada"));
        setJournalMode(target.get(), "WAL", database);
    }
    // A shared-memory file that a killed program left beside the database: the first ordinary
    // connection takes it over, and as the last one to close it removes it with the log.
    const Database ordinary = openFile(database, SQLITE_OPEN_READWRITE);
    execute(ordinary.get(), "SELECT count(*) FROM sqlite_master", database);
}

} // namespace admin
