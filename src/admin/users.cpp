#include "users.h"

#include "admin_error.h"

#include "ado/connection.h"
#include "commonlib/utilidades.h"
#include "platform/runtime_error.h"
#include "platform/text_rules.h"

#include <QDir>
#include <QFileInfo>

namespace admin {

namespace {

QString quoted(const QString& text) {
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

// The provider's first diagnostic, or the error's own description when it left none.
QString describe(const ado::Connection& connection, const platform::RuntimeError& error) {
    return connection.Errors().Count() > 0 ? connection.Errors().Item(0).Description : error.Description;
}

} // namespace

UserChange saveUser(const QString& databaseFile, const QString& name, const QString& password) {
    const QString trimmedName = platform::trimBlanks(name);
    if (trimmedName.isEmpty())
        throw AdminError(QStringLiteral("Falta el nombre del usuario."), AdminError::Kind::BadArguments);
    if (trimmedName.size() > UserNameSize)
        throw AdminError(
            QStringLiteral("El nombre del usuario admite hasta %1 caracteres.").arg(UserNameSize),
            AdminError::Kind::BadArguments);
    if (password.isEmpty())
        throw AdminError(QStringLiteral("La clave no puede quedar vacia."), AdminError::Kind::BadArguments);

    // The cipher writes no apostrophe, so the enciphered text goes into the statement as it is.
    const QString enciphered = commonlib::Utilidades().Encriptar(password);
    if (enciphered.size() > PasswordSize)
        throw AdminError(QStringLiteral("La clave es demasiado larga para guardarla cifrada."),
                         AdminError::Kind::BadArguments);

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
        ado::Recordset tables =
            connection.OpenSchema(ado::adSchemaTables, {platform::Value(), platform::Value(),
                                                        platform::Value(QStringLiteral("TA_USUARIOS"))});
        const bool hasUsers = !tables.EOF_();
        tables.Close();
        if (!hasUsers) {
            connection.closeQuietly();
            throw AdminError(
                QStringLiteral("%1 no es una base de datos de la suite: no tiene la tabla TA_USUARIOS.")
                    .arg(shown));
        }

        long changed = 0;
        connection.Execute(QStringLiteral("UPDATE TA_USUARIOS SET Password = '%1' WHERE Nombre = %2")
                               .arg(enciphered, quoted(trimmedName)),
                           &changed);
        UserChange change = UserChange::Changed;
        if (changed == 0) {
            connection.Execute(
                QStringLiteral("INSERT INTO TA_USUARIOS (Nombre, SISTEMA, Password, Administrador) "
                               "VALUES (%1, 'QUIR', '%2', 0)")
                    .arg(quoted(trimmedName), enciphered));
            change = UserChange::Added;
        }
        connection.Close();
        return change;
    } catch (const platform::RuntimeError& error) {
        const QString why = describe(connection, error);
        connection.closeQuietly();
        throw AdminError(QStringLiteral("Error en la base de datos %1: %2").arg(shown, why));
    }
}

} // namespace admin
