#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Facts about the running process, as the program's procedures read them.

// The executable's name without folder or extension ("brelkato").
QString executableName();
// The application folder, ending in the native separator: the folder named by the environment
// variable BRELKATO_HOME when set, otherwise the executable's folder.
QString applicationFolder();
// The launch text: the command-line arguments after the program name, joined by blanks.
QString launchText();
// Overrides the launch text (the program sets it from its arguments; tests set their own).
void setLaunchText(const QString& text);
// An environment variable looked up without regard to letter case; empty when unset.
QString environmentVariable(const QString& name);
// The temporary folder, ending in the native separator.
QString temporaryFolder();

// A folder path that ends in the native separator (an empty text stays empty).
QString withTrailingSeparator(const QString& folder);

// Ends the program with the status given; nothing after it runs. Tests install a hook that turns
// the end into an exception they can observe; the hook must not return.
[[noreturn]] void endProgram(int status);
using EndProgramHook = std::function<void(int status)>;
void setEndProgramHook(EndProgramHook hook);

} // namespace platform
