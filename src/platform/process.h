#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Facts about the running process, as the program's procedures read them.

// The executable's name without folder or extension ("brelkato").
QString executableName();
// The running executable's full path (links resolved), whatever BRELKATO_HOME says.
QString executableFile();
// The application folder, ending in the native separator: the folder named by the environment
// variable BRELKATO_HOME when set, otherwise the executable's folder.
QString applicationFolder();
// The name of the file whose presence in the application folder marks an install shared by every
// user of the machine (the package's /usr/lib/brelkato): such a folder never holds a user's files,
// whoever runs the program, root included.
inline constexpr auto SharedInstallMarker = "carpeta-compartida";
// The folder for the files the program writes (query masks, column widths, the connection list,
// the error logs, embedded databases named without a folder): the application folder when it is
// not a shared install and this user may write in it (a folder install, a build folder,
// BRELKATO_HOME), otherwise userDataFolder(). Ends in the native separator; created when missing.
QString dataFolder();
// Where dataFolder() is, without creating anything: for texts shown to people.
QString dataFolderLocation();
// The user's own folder for the program's files, created when missing: "brelkato" in the user's
// data folder ($XDG_DATA_HOME, by default ~/.local/share; %LOCALAPPDATA% on Windows).
QString userDataFolder();
// The user's folder for settings, not created: "brelkato" in the user's configuration folder
// ($XDG_CONFIG_HOME, by default ~/.config; %LOCALAPPDATA% on Windows). Ends in the separator.
QString userConfigFolder();
// The path of the program's writable file `name` (no folder) in dataFolder(), letter case aside.
// Nothing is ever copied from the application folder: a file there may be another user's.
QString dataFile(const QString& name);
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
