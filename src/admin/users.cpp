/*
 * Writes a user row into TA_USUARIOS of a suite database, either a SQLite file or a server. Both
 * entry points first validate and encipher the user through checkedUser, then open an
 * ado::Connection. saveUser first checks that the file exists and has the table; saveServerUser
 * uses the connection string that data access builds. Both then hand the connection to
 * writeUserOrExplain, which runs writeUser's UPDATE-then-INSERT and closes the connection.
 * Provider failures arrive as platform::RuntimeError and leave as AdminError carrying the
 * provider's first diagnostic.
 */
#include "users.h"

#include "admin_error.h"

#include "ado/connection.h"
#include "commonlib/utilidades.h"
#include "data/db_dll.h"
#include "platform/runtime_error.h"
#include "platform/text_rules.h"

#include <QDir>
#include <QFileInfo>

namespace admin {

namespace {

// Makes a SQL string literal by doubling each apostrophe: O'Neil becomes 'O''Neil'.
QString quoted(const QString& text) {
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

// The provider's first diagnostic, or the error's own description when it left none.
QString describe(const ado::Connection& connection, const platform::RuntimeError& error) {
    return connection.Errors().Count() > 0 ? connection.Errors().Item(0).Description : error.Description;
}

// The user's row as it will be stored: trimmed name and enciphered password, both checked
// against the columns. The cipher writes no apostrophe, so the enciphered text goes into the
// statement as it is.
struct StoredUser {
    QString name;
    QString enciphered;
    bool administrator = false;
};

StoredUser checkedUser(const QString& name, const QString& password, bool administrator) {
    StoredUser stored;
    // Trimmed before the checks, so a name of only blanks counts as empty and the 50-character
    // limit applies to the trimmed text.
    stored.name = platform::trimBlanks(name);
    stored.administrator = administrator;
    if (stored.name.isEmpty())
        throw AdminError(QStringLiteral("Falta el nombre del usuario."), AdminError::Kind::BadArguments);
    if (stored.name.size() > UserNameSize)
        throw AdminError(
            QStringLiteral("El nombre del usuario admite hasta %1 caracteres.").arg(UserNameSize),
            AdminError::Kind::BadArguments);
    if (password.isEmpty())
        throw AdminError(QStringLiteral("La clave no puede quedar vacia."), AdminError::Kind::BadArguments);
    // The size check is made on the enciphered text, so how long a password may be depends on the
    // cipher's output length, not directly on the 255-character column.
    stored.enciphered = commonlib::Utilidades().Encriptar(password);
    if (stored.enciphered.size() > PasswordSize)
        throw AdminError(QStringLiteral("La clave es demasiado larga para guardarla cifrada."),
                         AdminError::Kind::BadArguments);
    return stored;
}

// Updates the rows of the name, or inserts one when there is none. Plain statements every
// dialect of the suite takes (SQLite through the provider's rewriter, SQL Server, PostgreSQL).
UserChange writeUser(ado::Connection& connection, const StoredUser& user) {
    long changed = 0;
    // Without the flag the UPDATE does not touch Administrador, so an existing user's mark stays
    // as it was.
    const QString administrator = user.administrator ? QStringLiteral(", Administrador = 1") : QString();
    connection.Execute(QStringLiteral("UPDATE TA_USUARIOS SET Password = '%1'%2 WHERE Nombre = %3")
                           .arg(user.enciphered, administrator, quoted(user.name)),
                       &changed);
    // changed counts every row of that name, so duplicates all get the new password and the INSERT
    // is skipped. Zero rows means the name is new.
    if (changed > 0)
        return UserChange::Changed;
    connection.Execute(QStringLiteral("INSERT INTO TA_USUARIOS (Nombre, SISTEMA, Password, Administrador) "
                                      "VALUES (%1, 'QUIR', '%2', %3)")
                           .arg(quoted(user.name), user.enciphered,
                                user.administrator ? QStringLiteral("1") : QStringLiteral("0")));
    return UserChange::Added;
}

// Writes the user on an open connection; a failing statement raises AdminError naming `shown`.
UserChange writeUserOrExplain(ado::Connection& connection, const StoredUser& user, const QString& shown) {
    try {
        const UserChange change = writeUser(connection, user);
        connection.Close();
        return change;
    } catch (const platform::RuntimeError& error) {
        const QString why = describe(connection, error);
        // closeQuietly does not throw, so the AdminError built from the provider's message is what
        // reaches the caller.
        connection.closeQuietly();
        throw AdminError(QStringLiteral("Error en la base de datos %1: %2").arg(shown, why));
    }
}

} // namespace

UserChange saveUser(const QString& databaseFile, const QString& name, const QString& password,
                    bool administrator) {
    const StoredUser stored = checkedUser(name, password, administrator);
    const QString shown = QDir::toNativeSeparators(databaseFile);
    if (!QFileInfo(databaseFile).isFile())
        throw AdminError(QStringLiteral("No existe la base de datos %1.").arg(shown));

    // Through the program's own provider: names compare as the sign-in compares them.
    ado::Connection connection;
    try {
        connection.Open(QStringLiteral("Provider=SQLite;Data Source={%1}").arg(databaseFile));
    } catch (const platform::RuntimeError& error) {
        throw AdminError(
            QStringLiteral("%1 no es un archivo de base de datos SQLite que se pueda abrir (%2).")
                .arg(shown, describe(connection, error)));
    }
    try {
        // Restriction position 2 is TABLE_NAME. The empty values at positions 0 and 1 match any
        // catalogue and schema.
        ado::Recordset tables =
            connection.OpenSchema(ado::adSchemaTables, {platform::Value(), platform::Value(),
                                                        platform::Value(QStringLiteral("TA_USUARIOS"))});
        // A recordset that is at EOF at once means no table matched, so the file opened as SQLite
        // but has no user table.
        const bool hasUsers = !tables.EOF_();
        tables.Close();
        if (!hasUsers) {
            connection.closeQuietly();
            throw AdminError(
                QStringLiteral("%1 no es una base de datos de la suite: no tiene la tabla TA_USUARIOS.")
                    .arg(shown));
        }
    } catch (const platform::RuntimeError& error) {
        const QString why = describe(connection, error);
        connection.closeQuietly();
        throw AdminError(QStringLiteral("Error en la base de datos %1: %2").arg(shown, why));
    }
    return writeUserOrExplain(connection, stored, shown);
}

UserChange saveServerUser(const QString& server, const QString& database, const QString& name,
                          const QString& password, bool administrator) {
    const QString trimmedServer = platform::trimBlanks(server);
    const QString trimmedDatabase = platform::trimBlanks(database);
    // A server written "SQLite" or " sqlite " also goes to the file path; the user is then checked
    // inside saveUser.
    if (platform::equalsNoCase(trimmedServer, QStringLiteral("sqlite")))
        return saveUser(database, name, password, administrator);
    const StoredUser stored = checkedUser(name, password, administrator);
    // The user is checked before the server and database, so a bad name is reported first even
    // when both are missing.
    if (trimmedServer.isEmpty() || trimmedDatabase.isEmpty())
        throw AdminError(QStringLiteral("Faltan el servidor o la base de datos."),
                         AdminError::Kind::BadArguments);

    // The connection string data access builds for the launch text's server and database.
    data::DB_Dll access;
    access.gServidor = trimmedServer;
    access.gDBName = trimmedDatabase;
    access.gUsuario = trimmedDatabase;
    access.gUserPassWord = trimmedDatabase;
    // Every message names the target this way, e.g. "ventas del servidor postgresql+db1".
    const QString shown = QStringLiteral("%1 del servidor %2").arg(trimmedDatabase, trimmedServer);
    ado::Connection connection;
    try {
        connection.Open(access.ArmarCadenaConexion());
    } catch (const platform::RuntimeError& error) {
        throw AdminError(
            QStringLiteral("No se pudo conectar a la base %1: %2").arg(shown, describe(connection, error)));
    }
    return writeUserOrExplain(connection, stored, shown);
}

} // namespace admin
