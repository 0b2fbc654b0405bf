#pragma once

#include <QStringList>

class QTextStream;

namespace admin {

// Exit codes of brelkato-admin.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;      // the operation failed (bad path, database error)
inline constexpr int ExitBadArguments = 2; // wrong call; the usage text was shown

// The usage text.
QString usageText();

// Runs one administrator command. `arguments` are the command-line arguments after the
// program's name. The demo's launch text goes to `out` alone (so a script can capture it);
// reports, messages and the usage text go to `err`. Gives the exit code.
int runCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace admin
