#pragma once

#include <QString>

namespace platform {

// What the desktop shell does for the program, written once per platform.

// The name the workstation's user signed on with: the environment (USERNAME, USER, LOGNAME),
// else the system's account record. Empty when neither tells.
QString signedOnUserName();

// Opens a file or an address with the program the desktop associates with it (Windows: the
// shell's "open"; macOS: open; other systems: xdg-open), in `folder` when given, with
// `parameters` for a program that takes them. A file is opened by its absolute path. True when
// the opener started; it is not waited for.
bool openWithDesktop(const QString& target, const QString& parameters, const QString& folder);

} // namespace platform
