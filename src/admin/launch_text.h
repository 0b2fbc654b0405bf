#pragma once

#include <QString>

namespace admin {

// What the launch text hands to the program: server, database, user, password, cash register
// and the launcher's extra parameter.
struct LaunchData {
    QString server;
    QString database;
    QString user;
    QString loggedUser;
    QString password;
    QString cashRegister = QStringLiteral("1");
    QString extraParameter;
};

// The launch text, every item written as key "=" value ";", "@Usuario" before
// "@UsuarioLogeado" (the program finds a key as the first occurrence of its text, so the longer
// key must not come first). Raises AdminError when a value cannot travel in the text (see
// checkLaunchValue).
QString buildLaunchText(const LaunchData& data);

// A value the program would not read back whole is refused: one holding ";" (ends the value),
// "=" (cuts it), "@" (could be taken for a key), or blanks at either end (trimmed away).
// `what` names the value in the message.
void checkLaunchValue(const QString& what, const QString& value);

} // namespace admin
