/*
 * Creates the demonstration data, either as two SQLite files in a folder or in a PostgreSQL
 * database on a server, and creates empty SQLite databases, all from the program's schema scripts.
 * The SQLite paths run scripts through SqliteFile inside a CreatedFiles guard, so a failure
 * removes what was made. Before creating anything, existing files are accepted only when they
 * still look like the untouched demo: the administrator keeps the demo password and the statistics
 * file has its table. createServerDemo loads the PostgreSQL scripts in one transaction, then adds
 * the demo users and, when the server has it, the statistics database. Both demo paths build the
 * launch text first, so an unusable path fails before anything is written.
 */
#include "demo.h"

#include "admin_error.h"
#include "launch_text.h"
#include "schema_scripts.h"
#include "sqlite_file.h"
#include "users.h"

#include "ado/connection.h"
#include "ado/odbc/odbc_connection_string.h"
#include "commonlib/utilidades.h"
#include "data/db_dll.h"
#include "platform/runtime_error.h"
#include "platform/text_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace admin {

const std::vector<DemoUser>& demoUsers() {
    // A function-local static, built once. The first entry is the administrator: the launch texts
    // and the demo checks all take it through front(), so the order matters.
    static const std::vector<DemoUser> users{
        {QStringLiteral("ADMIN"), QStringLiteral("admin"), true},
        {QStringLiteral("OPERADOR"), QStringLiteral("operador"), false},
    };
    return users;
}

namespace {

// The scripts and any further statements in one transaction: all of it or nothing.
void createDatabase(const QString& path, const QStringList& scripts, const QString& statements = {}) {
    SqliteFile db(path);
    // Script texts are joined with newlines so that one script's last statement never runs into
    // the next. The extra statements go last, inside the same run, and the label passed on reads
    // like "schema.sql + demo.sql".
    QString text;
    for (const QString& name : scripts)
        text += sqliteScript(name) + u'\n';
    db.runScript(text + statements, scripts.join(QStringLiteral(" + ")));
}

// The configuration row of the company's name, which the listing prints at its head.
QString companyNameRow(const QString& companyName) {
    // Single quotes are doubled for the SQL literal. For example, O'Brien is written as
    // 'O''Brien'.
    QString quoted = companyName;
    quoted.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) "
                          "VALUES ('Empresa', 'NOMBRE', '%1', '', 0);\n")
        .arg(quoted);
}

// Removes the files it was given unless released: a failed demo leaves nothing half made.
class CreatedFiles {
public:
    // Runs when an exception unwinds the creating function before release(), and removes every
    // path added so far.
    ~CreatedFiles() {
        for (const QString& path : files_)
            QFile::remove(path);
    }
    // The caller adds a path before creating the file, so a file left half written by a failing
    // script is removed too.
    void add(const QString& path) { files_.append(path); }
    // Clearing the list is what keeps the files: once it is empty, the destructor removes nothing.
    void release() { files_.clear(); }

private:
    QStringList files_;
};

// Opens a SQLite file through the program's provider, for reading what a demo folder holds.
bool openSqlite(ado::Connection& connection, const QString& path) {
    // The path goes inside braces in the connection string. A file the provider cannot open counts
    // as "not the demo" instead of being an error.
    try {
        connection.Open(QStringLiteral("Provider=SQLite;Data Source={%1}").arg(path));
        return true;
    } catch (const platform::RuntimeError&) {
        connection.closeQuietly();
        return false;
    }
}

bool hasTable(ado::Connection& connection, const QString& table) {
    // The restriction list has three entries, with the table name last. Any row returned means a
    // table with that name exists.
    ado::Recordset tables = connection.OpenSchema(
        ado::adSchemaTables, {platform::Value(), platform::Value(), platform::Value(table)});
    const bool found = !tables.EOF_();
    tables.Close();
    return found;
}

// Whether the launch text still signs in on the main file: the sign-in's own lookup of the
// administrator, whose stored password must still be the demo's.
bool administratorKeepsDemoPassword(ado::Connection& connection) {
    // The administrator is the first demo user (ADMIN).
    const DemoUser& administrator = demoUsers().front();
    bool keeps = false;
    try {
        if (hasTable(connection, QStringLiteral("TA_USUARIOS"))) {
            ado::Recordset rows =
                connection.Execute(QStringLiteral("SELECT Password FROM TA_USUARIOS WHERE Nombre = '%1' AND "
                                                  "(SISTEMA = 'qm731xa' OR SISTEMA = 'QUIR')")
                                       .arg(administrator.name));
            // Either SISTEMA value is accepted, and the loop stops at the first row whose
            // decrypted password matches. The comparison ignores case.
            for (; !rows.EOF_() && !keeps; rows.MoveNext()) {
                const QString stored = rows.Fields(QStringLiteral("Password")).Value().toText();
                keeps = platform::equalsNoCase(commonlib::Utilidades().Desencriptar(stored),
                                               administrator.password);
            }
            rows.Close();
        }
    } catch (const platform::RuntimeError&) {
        keeps = false;
    }
    // The connection is closed in every outcome, including when the connection came from
    // createServerDemo.
    connection.closeQuietly();
    return keeps;
}

bool administratorKeepsDemoPassword(const QString& mainFile) {
    ado::Connection connection;
    // A file that cannot be opened gives false without running the query.
    return openSqlite(connection, mainFile) && administratorKeepsDemoPassword(connection);
}

bool isStatisticsDatabase(const QString& statisticsFile) {
    ado::Connection connection;
    if (!openSqlite(connection, statisticsFile))
        return false;
    bool found = false;
    try {
        // The statistics database is recognised only by having its TA_CONFIGURACION table.
        found = hasTable(connection, QStringLiteral("TA_CONFIGURACION"));
    } catch (const platform::RuntimeError&) {
        found = false;
    }
    connection.closeQuietly();
    return found;
}

// Why the files already in the folder cannot be taken for the demo; empty when they can.
QString whyNotTheDemo(const DemoDatabases& demo) {
    // This is called only when at least one of the two files exists. If just one is there, the
    // message names the existing file first and the missing one second.
    const bool mainThere = QFileInfo::exists(demo.mainFile);
    const bool statisticsThere = QFileInfo::exists(demo.statisticsFile);
    if (!mainThere || !statisticsThere)
        return QStringLiteral("El archivo %1 ya existe y falta %2; no se sobrescribe.")
            .arg(mainThere ? demo.mainFile : demo.statisticsFile,
                 mainThere ? demo.statisticsFile : demo.mainFile);
    // The main file is checked before the statistics file, so a changed main database is what gets
    // reported when both differ.
    if (!administratorKeepsDemoPassword(demo.mainFile))
        return QStringLiteral("El archivo %1 ya existe y no es la demostracion tal como se creo (otra base, "
                              "o la clave de %2 cambio); no se sobrescribe. Abralo con su propio texto de "
                              "inicio o elija otra carpeta.")
            .arg(demo.mainFile, demoUsers().front().name);
    if (!isStatisticsDatabase(demo.statisticsFile))
        return QStringLiteral("El archivo %1 ya existe y no es una base de estadisticas; no se sobrescribe.")
            .arg(demo.statisticsFile);
    return {};
}

// A folder that does not exist yet is fine; only an existing path that is not a folder is refused.
void requireFolderFor(const QString& folder) {
    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() && !folderInfo.isDir())
        throw AdminError(
            QStringLiteral("%1 existe y no es una carpeta.").arg(QDir::toNativeSeparators(folder)));
}

void makeFolder(const QString& folder) {
    // mkpath creates any missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(folder).absoluteFilePath()))
        throw AdminError(
            QStringLiteral("No se pudo crear la carpeta %1.").arg(QDir::toNativeSeparators(folder)));
}

} // namespace

DemoDatabases createDemo(const QString& folder) {
    // An all-blank folder is treated as a wrong call, so the usage text follows the message.
    if (platform::trimBlanks(folder).isEmpty())
        throw AdminError(QStringLiteral("Falta la carpeta donde crear las bases de demostracion."),
                         AdminError::Kind::BadArguments);
    const QDir dir(QFileInfo(folder).absoluteFilePath());
    DemoDatabases result;
    // Native separators are used because these exact strings go into the launch text and the
    // report.
    result.mainFile = QDir::toNativeSeparators(dir.absoluteFilePath(QLatin1StringView(MainDatabaseFile)));
    result.statisticsFile =
        QDir::toNativeSeparators(dir.absoluteFilePath(QLatin1StringView(StatisticsDatabaseFile)));

    const DemoUser& administrator = demoUsers().front();
    // The launch text signs in as the administrator, with the demo password, on the main file.
    LaunchData launch;
    launch.server = QStringLiteral("sqlite");
    launch.database = result.mainFile;
    launch.user = administrator.name;
    launch.loggedUser = administrator.name;
    launch.password = administrator.password;
    // Checked before anything is made: a path the launch text cannot carry is of no use.
    result.launchText = buildLaunchText(launch);

    // The order matters: first refuse a file standing where the folder should be, then judge any
    // existing databases, and only then create folders.
    requireFolderFor(folder);
    if (QFileInfo::exists(result.mainFile) || QFileInfo::exists(result.statisticsFile)) {
        const QString why = whyNotTheDemo(result);
        if (!why.isEmpty())
            throw AdminError(why);
        // Accepted existing files are returned untouched, with the same launch text a fresh demo
        // would give.
        result.alreadyThere = true;
        return result;
    }
    makeFolder(folder);

    CreatedFiles created;
    // The statistics file is added only after the main file and its users are done. If the main
    // file fails, only it is removed; if the statistics file fails, both are.
    created.add(result.mainFile);
    createDatabase(result.mainFile, {QStringLiteral("schema.sql"), QStringLiteral("demo.sql")});
    // The users are added after the scripts, through saveUser, which stores each password
    // encrypted.
    for (const DemoUser& user : demoUsers())
        saveUser(result.mainFile, user.name, user.password);
    created.add(result.statisticsFile);
    createDatabase(result.statisticsFile,
                   {QStringLiteral("estadisticas.sql"), QStringLiteral("demo_estadisticas.sql")});
    // Both files are complete, so the guard must not remove them.
    created.release();
    return result;
}

namespace {

// The connection string data access builds for a launch text naming the server and database,
// with the suite's login.
QString programConnectionString(const QString& server, const QString& database) {
    // The login and password are both the database name, which is the role the usage text asks the
    // server administrator to create.
    data::DB_Dll access;
    access.gServidor = server;
    access.gDBName = database;
    access.gUsuario = database;
    access.gUserPassWord = database;
    return access.ArmarCadenaConexion();
}

// The same server reached with the ODBC string itself: statements go as written, for the
// PostgreSQL scripts (the program's own statements are T-SQL and go rewritten).
bool openScriptConnection(ado::Connection& connection, const QString& server, const QString& database,
                          QString& why) {
    // The user and password arguments are left empty, so the login comes from the program's
    // connection string. The configured driver for each server type is passed along.
    const QString odbc = ado::odbc::toOdbcConnectionString(
        programConnectionString(server, database), QString(), QString(),
        ado::odbc::configuredSqlServerDriver(), ado::odbc::configuredOracleDriver(),
        ado::odbc::configuredPostgreSqlDriver());
    try {
        connection.Open(odbc);
        return true;
    } catch (const platform::RuntimeError& error) {
        // The provider's first error is preferred, since it is usually the server's own message.
        why = connection.Errors().Count() > 0 ? connection.Errors().Item(0).Description : error.Description;
        connection.closeQuietly();
        return false;
    }
}

// Runs the scripts in one transaction: all of them, or nothing.
void runScripts(ado::Connection& connection, const QStringList& scripts, const QString& shown) {
    QString text;
    // postgresqlScript gives the PostgreSQL version of each named script. The whole text is run in
    // one Execute call.
    for (const QString& name : scripts)
        text += postgresqlScript(name) + u'\n';
    try {
        connection.BeginTrans();
        connection.Execute(text);
        connection.CommitTrans();
    } catch (const platform::RuntimeError& error) {
        const QString why =
            connection.Errors().Count() > 0 ? connection.Errors().Item(0).Description : error.Description;
        // If the rollback fails as well, that second failure is ignored, and the AdminError
        // reports the original one.
        try {
            connection.RollbackTrans();
        } catch (const platform::RuntimeError&) {
            // The transaction ended with the failure already.
        }
        throw AdminError(QStringLiteral("No se pudieron cargar %1 en %2: %3")
                             .arg(scripts.join(QStringLiteral(" + ")), shown, why));
    }
}

} // namespace

ServerDemo createServerDemo(const QString& server, const QString& database) {
    const QString trimmedServer = platform::trimBlanks(server);
    const QString trimmedDatabase = platform::trimBlanks(database);
    if (trimmedServer.isEmpty() || trimmedDatabase.isEmpty())
        throw AdminError(QStringLiteral("Faltan el servidor o la base de datos."),
                         AdminError::Kind::BadArguments);
    // Only a server string that names PostgreSQL is accepted. SQL Server users are pointed to the
    // manual script instead.
    if (!ado::odbc::namesPostgreSql(programConnectionString(trimmedServer, trimmedDatabase)))
        throw AdminError(QStringLiteral("demo --server crea la demostracion en un servidor PostgreSQL "
                                        "(postgresql+SERVIDOR[,PUERTO]); en SQL Server cargue "
                                        "database/sqlserver/schema.sql y agregue los usuarios con "
                                        "brelkato-admin usuario --server."),
                         AdminError::Kind::BadArguments);
    const DemoUser& administrator = demoUsers().front();
    LaunchData launch;
    launch.server = trimmedServer;
    launch.database = trimmedDatabase;
    launch.user = administrator.name;
    launch.loggedUser = administrator.name;
    launch.password = administrator.password;
    ServerDemo result;
    // Built before connecting, so a server or database name the launch text cannot carry fails
    // first.
    result.launchText = buildLaunchText(launch);

    const QString shown = QStringLiteral("%1 del servidor %2").arg(trimmedDatabase, trimmedServer);
    ado::Connection scripts;
    QString why;
    if (!openScriptConnection(scripts, trimmedServer, trimmedDatabase, why))
        throw AdminError(QStringLiteral("No se pudo conectar a la base %1: %2").arg(shown, why));
    bool suiteTables = false;
    try {
        // TA_USUARIOS decides whether the suite's tables are already loaded.
        suiteTables = hasTable(scripts, QStringLiteral("TA_USUARIOS"));
    } catch (const platform::RuntimeError& error) {
        scripts.closeQuietly();
        throw AdminError(QStringLiteral("Error en la base de datos %1: %2").arg(shown, error.Description));
    }
    // The check reconnects through the program's own connection string, because the password
    // lookup is written in the program's dialect, which only that connection rewrites.
    if (suiteTables) {
        scripts.closeQuietly();
        ado::Connection program;
        try {
            program.Open(programConnectionString(trimmedServer, trimmedDatabase));
        } catch (const platform::RuntimeError& error) {
            throw AdminError(
                QStringLiteral("No se pudo conectar a la base %1: %2").arg(shown, error.Description));
        }
        if (!administratorKeepsDemoPassword(program))
            throw AdminError(
                QStringLiteral("La base %1 ya tiene las tablas de la suite y no es la demostracion tal "
                               "como se creo (la clave de %2 cambio u otros datos); no se toca.")
                    .arg(shown, administrator.name));
        result.alreadyThere = true;
        return result;
    }
    // Only reached on a database without the suite's tables. The users are added afterwards over a
    // separate connection, outside the scripts' transaction.
    runScripts(scripts, {QStringLiteral("schema.sql"), QStringLiteral("demo.sql")}, shown);
    scripts.closeQuietly();
    for (const DemoUser& user : demoUsers())
        saveServerUser(trimmedServer, trimmedDatabase, user.name, user.password);

    // The statistics database, when the server has it: its table and the time-out.
    const QString statistics = QLatin1StringView(StatisticsDatabaseFile);
    ado::Connection statisticsConnection;
    // A server without the statistics database is not an error; the reason is kept as a note for
    // the report.
    if (!openScriptConnection(statisticsConnection, trimmedServer, statistics, why)) {
        result.statisticsNote = why;
        return result;
    }
    try {
        // The script runs only when the table is missing. An existing table leaves both
        // statisticsLoaded and statisticsNote unset. An AdminError from runScripts is not caught
        // here and ends the command.
        if (!hasTable(statisticsConnection, QStringLiteral("TA_CONFIGURACION"))) {
            runScripts(statisticsConnection, {QStringLiteral("estadisticas.sql")},
                       QStringLiteral("%1 del servidor %2").arg(statistics, trimmedServer));
            result.statisticsLoaded = true;
        }
    } catch (const platform::RuntimeError& error) {
        result.statisticsNote = error.Description;
    }
    statisticsConnection.closeQuietly();
    return result;
}

void createEmptyDatabase(const QString& path, const QString& companyName) {
    // A blank path is a wrong call.
    if (platform::trimBlanks(path).isEmpty())
        throw AdminError(QStringLiteral("Falta la ruta de la base de datos."),
                         AdminError::Kind::BadArguments);
    // The company name is trimmed first, so its length limit counts only the visible characters.
    const QString company = platform::trimBlanks(companyName);
    if (company.size() > CompanyNameMaxLength)
        throw AdminError(QStringLiteral("El nombre de la empresa tiene %1 caracteres; caben %2.")
                             .arg(company.size())
                             .arg(CompanyNameMaxLength),
                         AdminError::Kind::BadArguments);
    const QFileInfo info(path);
    // Any existing file, even an empty one, is refused.
    if (info.exists())
        throw AdminError(QStringLiteral("El archivo %1 ya existe; no se sobrescribe.")
                             .arg(QDir::toNativeSeparators(info.absoluteFilePath())));
    // The parent folder is checked and created, not the path itself.
    requireFolderFor(info.absolutePath());
    makeFolder(info.absolutePath());
    CreatedFiles created;
    created.add(info.absoluteFilePath());
    // The company row is added only for a non-blank name, and it goes into the same script run as
    // the schema.
    createDatabase(info.absoluteFilePath(), {QStringLiteral("schema.sql")},
                   company.isEmpty() ? QString() : companyNameRow(company));
    created.release();
}

} // namespace admin
