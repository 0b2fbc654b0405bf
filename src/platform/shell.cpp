/*
 * Carries out the desktop actions: finding the user's name, opening a file or address with its
 * associated program, and asking whether such a program exists. Each action has one branch per
 * platform, chosen at compile time. On Windows the shell API does the work; elsewhere the work is
 * handed to the open or xdg-open command, started detached, and to an xdg-mime query that is
 * waited on with a time limit.
 */
#include "shell.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace platform {

namespace {
bool isAddress(const QString& target) {
    return target.contains(QStringLiteral("://")) || target.startsWith(QStringLiteral("mailto:"));
}

QString accountUserName() {
#ifdef Q_OS_WIN
    wchar_t name[257] = {};
    // size is given in characters, not bytes, including room for the terminating NUL.
    DWORD size = 257;
    if (GetUserNameW(name, &size))
        return QString::fromWCharArray(name);
    return {};
#else
    if (const passwd* entry = getpwuid(getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return {};
#endif
}
} // namespace

QString signedOnUserName() {
    // The first variable that is set and not empty wins, in this order; the account record is
    // asked only when all three are empty.
    for (const char* variable : {"USERNAME", "USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return accountUserName();
}

bool openWithDesktop(const QString& target, const QString& parameters, const QString& folder) {
    if (target.isEmpty())
        return false;
    const bool address = isAddress(target);
#ifdef Q_OS_WIN
    const QString file = address ? target : QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
    // The temporary from toNativeSeparators() lives until the end of the whole call expression, so
    // the folder pointer stays valid while ShellExecuteW runs. Empty parameters or folder are
    // passed as null.
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
        nullptr, L"open", reinterpret_cast<const wchar_t*>(file.utf16()),
        parameters.isEmpty() ? nullptr : reinterpret_cast<const wchar_t*>(parameters.utf16()),
        folder.isEmpty() ? nullptr
                         : reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(folder).utf16()),
        SW_SHOWNORMAL));
    // ShellExecuteW signals success with a value above 32.
    return result > 32;
#else
    const QString argument =
        address ? target : QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()).toString();
    QStringList arguments{argument};
    // The parameters are split like a shell command line and follow the file URL as separate
    // arguments.
    if (!parameters.isEmpty())
        arguments << QProcess::splitCommand(parameters);
#ifdef Q_OS_MACOS
    const QString opener = QStringLiteral("open");
#else
    const QString opener = QStringLiteral("xdg-open");
#endif
    // With an empty folder, the opener starts in the calling process's current folder.
    return QProcess::startDetached(opener, arguments, folder);
#endif
}

bool desktopHasProgramFor(const QString& file) {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    Q_UNUSED(file);
    return true;
#else
    // The type is decided by the file name's extension alone, so the file need not exist.
    const QString type = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    // After 5 seconds the query is killed and treated as having no program. A missing xdg-mime
    // fails to start, which also returns false here.
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
#endif
}

} // namespace platform
