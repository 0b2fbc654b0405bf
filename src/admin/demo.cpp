#include "demo.h"

#include "admin_error.h"
#include "launch_text.h"
#include "schema_scripts.h"
#include "sqlite_file.h"
#include "users.h"

#include "platform/text_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace admin {

const std::vector<DemoUser>& demoUsers() {
    static const std::vector<DemoUser> users{
        {QStringLiteral("ADMIN"), QStringLiteral("admin"), true},
        {QStringLiteral("OPERADOR"), QStringLiteral("operador"), false},
    };
    return users;
}

namespace {

void createDatabase(const QString& path, const QStringList& scripts) {
    SqliteFile db(path);
    QString text;
    for (const QString& name : scripts)
        text += sqliteScript(name) + u'\n';
    db.runScript(text, scripts.join(QStringLiteral(" + ")));
}

// Removes the files it was given unless released: a failed demo leaves nothing half made.
class CreatedFiles {
public:
    ~CreatedFiles() {
        for (const QString& path : files_)
            QFile::remove(path);
    }
    void add(const QString& path) { files_.append(path); }
    void release() { files_.clear(); }

private:
    QStringList files_;
};

} // namespace

DemoDatabases createDemo(const QString& folder) {
    if (platform::trimBlanks(folder).isEmpty())
        throw AdminError(QStringLiteral("Falta la carpeta donde crear las bases de demostracion."),
                         AdminError::Kind::BadArguments);
    const QDir dir(QFileInfo(folder).absoluteFilePath());
    DemoDatabases result;
    result.mainFile = QDir::toNativeSeparators(dir.absoluteFilePath(QLatin1StringView(MainDatabaseFile)));
    result.statisticsFile =
        QDir::toNativeSeparators(dir.absoluteFilePath(QLatin1StringView(StatisticsDatabaseFile)));

    const DemoUser& administrator = demoUsers().front();
    LaunchData launch;
    launch.server = QStringLiteral("sqlite");
    launch.database = result.mainFile;
    launch.user = administrator.name;
    launch.loggedUser = administrator.name;
    launch.password = administrator.password;
    // Checked before anything is made: a path the launch text cannot carry is of no use.
    result.launchText = buildLaunchText(launch);

    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() && !folderInfo.isDir())
        throw AdminError(
            QStringLiteral("%1 existe y no es una carpeta.").arg(QDir::toNativeSeparators(folder)));
    for (const QString& path : {result.mainFile, result.statisticsFile}) {
        if (QFileInfo::exists(path))
            throw AdminError(QStringLiteral("El archivo %1 ya existe; no se sobrescribe.").arg(path));
    }

    if (!QDir().mkpath(dir.absolutePath()))
        throw AdminError(
            QStringLiteral("No se pudo crear la carpeta %1.").arg(QDir::toNativeSeparators(folder)));

    CreatedFiles created;
    created.add(result.mainFile);
    createDatabase(result.mainFile, {QStringLiteral("schema.sql"), QStringLiteral("demo.sql")});
    for (const DemoUser& user : demoUsers())
        saveUser(result.mainFile, user.name, user.password);
    created.add(result.statisticsFile);
    createDatabase(result.statisticsFile,
                   {QStringLiteral("estadisticas.sql"), QStringLiteral("demo_estadisticas.sql")});
    created.release();
    return result;
}

} // namespace admin
