#include "users.h"

#include "admin_error.h"
#include "sqlite_file.h"

#include "commonlib/utilidades.h"
#include "platform/text_rules.h"

#include <QDir>

namespace admin {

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

    const QString enciphered = commonlib::Utilidades().Encriptar(password);
    if (enciphered.size() > PasswordSize)
        throw AdminError(QStringLiteral("La clave es demasiado larga para guardarla cifrada."),
                         AdminError::Kind::BadArguments);

    SqliteFile db(databaseFile, SqliteFile::Mode::OpenExisting);
    if (!db.hasTable(QStringLiteral("TA_USUARIOS")))
        throw AdminError(
            QStringLiteral("%1 no es una base de datos de la suite: no tiene la tabla TA_USUARIOS.")
                .arg(QDir::toNativeSeparators(databaseFile)));

    const int changed = db.execute(QStringLiteral("UPDATE TA_USUARIOS SET Password = ? WHERE Nombre = ?"),
                                   {enciphered, trimmedName});
    if (changed > 0)
        return UserChange::Changed;
    db.execute(QStringLiteral("INSERT INTO TA_USUARIOS (Nombre, SISTEMA, Password, Administrador) "
                              "VALUES (?, 'QUIR', ?, 0)"),
               {trimmedName, enciphered});
    return UserChange::Added;
}

} // namespace admin
