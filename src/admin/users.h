#pragma once

#include <QString>

namespace admin {

enum class UserChange { Added, Changed };

// Adds the user NOMBRE to the suite's user table of an existing database file, or changes the
// password of every row of that name (names compare without regard to letter case, as the
// sign-in does). The password is stored enciphered by the common-services library. A new user
// gets the system code "QUIR" (accepted at sign-in) and is not an administrator.
// The name is trimmed of blanks; an empty name, a name longer than the column, or an empty
// password raise AdminError of kind BadArguments; a missing or foreign file raises a Failure.
UserChange saveUser(const QString& databaseFile, const QString& name, const QString& password);

// Column sizes of TA_USUARIOS.
inline constexpr int UserNameSize = 50;
inline constexpr int PasswordSize = 255;

} // namespace admin
