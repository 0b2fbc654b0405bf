/*
 * Builds the launch text the program reads. Each value first goes through checkLaunchValue, which
 * refuses the characters and edge blanks the text cannot carry. buildLaunchText then writes the
 * seven items in a fixed order as key=value; pairs.
 */
#include "launch_text.h"

#include "admin_error.h"

namespace admin {

void checkLaunchValue(const QString& what, const QString& value) {
    // The three characters are tried in this order, so the message names the first of ";", "=",
    // "@" that is present, not the first in the value: "a@b;c" is reported for ";".
    for (const QChar c : {QChar(u';'), QChar(u'='), QChar(u'@')}) {
        if (value.contains(c))
            throw AdminError(QStringLiteral("%1 no puede contener \"%2\", porque el texto de inicio no lo "
                                            "transmite: %3")
                                 .arg(what, c, value));
    }
    // Only a space is tested at the ends, and an empty value passes every test, so it is written
    // as an empty item such as "@Caja=;".
    if (value.startsWith(u' ') || value.endsWith(u' '))
        throw AdminError(
            QStringLiteral("%1 no puede empezar ni terminar con blancos: \"%2\"").arg(what, value));
}

QString buildLaunchText(const LaunchData& data) {
    // All seven values are checked before any text is built, so a refused value never yields a
    // partial launch text.
    checkLaunchValue(QStringLiteral("El servidor"), data.server);
    checkLaunchValue(QStringLiteral("La ruta de la base de datos"), data.database);
    checkLaunchValue(QStringLiteral("El usuario"), data.user);
    checkLaunchValue(QStringLiteral("El usuario"), data.loggedUser);
    checkLaunchValue(QStringLiteral("La clave"), data.password);
    checkLaunchValue(QStringLiteral("La caja"), data.cashRegister);
    checkLaunchValue(QStringLiteral("El parametro adicional"), data.extraParameter);
    QString text;
    // Every item, the last included, ends with ";", so the text always ends with a separator.
    const auto item = [&text](const char* key, const QString& value) {
        text += QLatin1StringView(key) + u'=' + value + u';';
    };
    item("@Server", data.server);
    item("@DbName", data.database);
    item("@Usuario", data.user);
    item("@UsuarioLogeado", data.loggedUser);
    item("@Password", data.password);
    item("@Caja", data.cashRegister);
    item("@ParametroAdicional", data.extraParameter);
    return text;
}

} // namespace admin
