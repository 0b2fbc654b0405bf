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

// Whether the desktop has a program for files of this kind (by the file's name), so that
// openWithDesktop would show it to the operator. Windows and macOS tell only when the file is
// opened (openWithDesktop answers false then): true there. Other systems: the freedesktop.org
// association (xdg-mime) of the file's type; false without one, or without xdg-mime.
bool desktopHasProgramFor(const QString& file);

} // namespace platform
