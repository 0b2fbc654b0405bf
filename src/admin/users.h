#pragma once

#include <QString>

namespace admin {

enum class UserChange { Added, Changed };

// Adds the user to the suite's user table of an existing SQLite database file, or changes the
// password of every row of that name (names compare without regard to letter case, as the
// sign-in does). The password is stored enciphered by the common-services library. A new user
// gets the system code "QUIR" (accepted at sign-in). `administrator` marks the user an
// administrator (Administrador = 1); without it a new user gets 0 and an existing one keeps its
// mark.
// The name is trimmed of blanks; an empty name, a name longer than the column, or an empty
// password raise AdminError of kind BadArguments; a missing or foreign file raises a Failure.
UserChange saveUser(const QString& databaseFile, const QString& name, const QString& password,
                    bool administrator = false);

// The same on a server database, reached as the program reaches it from a launch text naming
// `server` and `database`: the data-access connection string, the login and its password both
// the database's name, the ODBC provider with the configured driver (BRELKATO_ODBC_DRIVER, the
// INI's [ODBC] section, or the default). A server "sqlite" takes `database` as the file's path.
// A connection or statement failure raises AdminError with the provider's message.
UserChange saveServerUser(const QString& server, const QString& database, const QString& name,
                          const QString& password, bool administrator = false);

// Column sizes of TA_USUARIOS.
inline constexpr int UserNameSize = 50;
inline constexpr int PasswordSize = 255;

} // namespace admin
