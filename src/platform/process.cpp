/*
 * Works out where the program lives and where it writes: the executable, the application folder,
 * the data and settings folders, the launch text, environment lookups and ending the program. The
 * shared state is three function-local statics: the launch-text override, the end-program hook and
 * the cache of folder-write probes. dataFolder() and dataFolderLocation() make the same choice,
 * checking the shared-install marker before the write probe, and differ only in whether the user
 * folder gets created. Tests call setLaunchText() and setEndProgramHook() before the code that
 * reads them.
 */
#include "process.h"

#include "files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstdlib>
#include <optional>

namespace platform {

namespace {
// An empty optional means no override. A set override wins even when its text is empty.
std::optional<QString>& launchTextOverride() {
    static std::optional<QString> text;
    return text;
}
// An empty function means no hook is installed.
EndProgramHook& endHook() {
    static EndProgramHook hook;
    return hook;
}
QString executablePath() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Without a QCoreApplication the path is read from the /proc link. Where that link does not
    // exist, symLinkTarget() gives an empty text.
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

// Whether this user may create files in the folder, found by creating one: permission bits do
// not tell on every system (access lists, read-only mounts). Asked once per folder and run.
bool canCreateFilesIn(const QString& folder) {
    // Keyed by the exact folder text, so two spellings of one folder are probed separately. An
    // answer is kept for the rest of the run even if permissions change.
    static QHash<QString, bool> answers;
    const auto known = answers.constFind(folder);
    if (known != answers.constEnd())
        return *known;
    // The folder is expected to end in a separator, as applicationFolder() gives, so the probe is
    // created inside it. QTemporaryFile replaces the Xs with unique characters and removes the
    // file when probe goes out of scope.
    QTemporaryFile probe(folder + QStringLiteral(".brelkato-XXXXXX"));
    const bool writable = probe.open();
    answers.insert(folder, writable);
    return writable;
}
} // namespace

// For example, "/tmp" becomes "/tmp/", and "C:/data" becomes "C:\data\" on Windows. An empty
// folder is returned unchanged so that it never turns into the root.
QString withTrailingSeparator(const QString& folder) {
    if (folder.isEmpty())
        return folder;
    QString native = QDir::toNativeSeparators(folder);
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return native;
}

QString executableFile() {
    // canonicalFilePath() follows links and gives an empty text when the file does not exist.
    return QFileInfo(executablePath()).canonicalFilePath();
}

QString executableName() {
    // completeBaseName() drops only the last suffix: "a.b.exe" gives "a.b".
    return QFileInfo(executablePath()).completeBaseName();
}

QString applicationFolder() {
    // A relative BRELKATO_HOME is made absolute against the current folder.
    const QString home = qEnvironmentVariable("BRELKATO_HOME");
    if (!home.isEmpty())
        return withTrailingSeparator(QDir(home).absolutePath());
    return withTrailingSeparator(QFileInfo(executablePath()).absolutePath());
}

namespace {
QString userDataFolderPath() {
    // Only the path is computed here; nothing is created.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("brelkato"));
}

bool isSharedInstall(const QString& application) {
    // application already ends in a separator, so the marker name is appended directly.
    return QFileInfo::exists(application + QLatin1StringView(SharedInstallMarker));
}

bool dataStaysInApplicationFolder(const QString& application) {
    // The && puts the marker test first, so a shared install is never probed and no probe file is
    // ever attempted there.
    return !isSharedInstall(application) && canCreateFilesIn(application);
}
} // namespace

QString userDataFolder() {
    const QString folder = userDataFolderPath();
    // mkpath() also creates any missing parent folders.
    QDir().mkpath(folder);
    return withTrailingSeparator(folder);
}

QString userConfigFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        folder = QDir(QDir::homePath()).filePath(QStringLiteral(".config"));
    return withTrailingSeparator(QDir(folder).filePath(QStringLiteral("brelkato")));
}

QString dataFolder() {
    const QString application = applicationFolder();
    return dataStaysInApplicationFolder(application) ? application : userDataFolder();
}

QString dataFolderLocation() {
    const QString application = applicationFolder();
    // Same choice as dataFolder(), but through userDataFolderPath(), so nothing is created.
    return dataStaysInApplicationFolder(application) ? application
                                                     : withTrailingSeparator(userDataFolderPath());
}

QString dataFile(const QString& name) {
    return resolveCaseBlind(dataFolder() + name);
}

QString launchText() {
    if (launchTextOverride())
        return *launchTextOverride();
    // Argument zero, the program path, is dropped: "prog -a b" gives "-a b". An argument that
    // contained spaces can no longer be told apart after the join.
    QStringList arguments = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    return arguments.join(u' ');
}

void setLaunchText(const QString& text) {
    launchTextOverride() = text;
}

QString environmentVariable(const QString& name) {
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An exact match set to an empty text counts as unset and falls through to the case-blind
    // scan. When several keys differ only in case, the first one in keys() order wins.
    const QString exact = environment.value(name);
    if (!exact.isEmpty())
        return exact;
    for (const QString& key : environment.keys()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return environment.value(key);
    }
    return {};
}

QString temporaryFolder() {
    return withTrailingSeparator(QDir::tempPath());
}

void endProgram(int status) {
    // If the hook returns, std::exit() still runs, so control never comes back to the caller.
    if (endHook())
        endHook()(status);
    std::exit(status);
}

void setEndProgramHook(EndProgramHook hook) {
    // Passing an empty function removes the hook.
    endHook() = std::move(hook);
}

} // namespace platform
