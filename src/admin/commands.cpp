/*
 * Parses the administrator command line and hands each command word to a runner, which calls the
 * backup, demo and user code and then writes its report. runCommand lowercases the first argument,
 * checks how many arguments follow, and returns one of the exit codes from commands.h. A runner
 * either writes its report to err and returns ExitOk, or throws AdminError. A BadArguments error
 * is shown with the usage text and gives ExitBadArguments; any other AdminError or std::exception
 * is shown as "Error: ..." and gives ExitFailure. Standard output gets only what a caller may want
 * to capture: the usage text when asked for, the version, the findings of verificar, and the
 * demo's launch text.
 */
#include "commands.h"

#include "admin_error.h"
#include "backup.h"
#include "demo.h"
#include "users.h"

#include "ado/sqlite/text_collation.h"
#include "platform/process.h"
#include "platform/text_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTextStream>

#include <sqlite3.h>

namespace admin {

// QString::arg with three arguments replaces %1, %2 and %3 by number, not by the order they appear
// in. So %3, the data folder, can appear in the text before %1 and %2, which are the two database
// file names.
QString usageText() {
    return QStringLiteral(
               "Uso:\n"
               "  brelkato-admin demo [CARPETA]\n"
               "      Crea en CARPETA (la crea si falta; sin ella, en la carpeta de datos del programa,\n"
               "      %3) la base principal %1 y la base de estadisticas\n"
               "      %2, con las tablas, una docena de tipos de vehiculos, la configuracion y dos\n"
               "      usuarios (ADMIN, administrador, y OPERADOR). Escribe en la salida el texto de\n"
               "      inicio que las abre; por ejemplo: brelkato \"$(brelkato-admin demo)\".\n"
               "      Si ya estan alli tal como se crearon, no las toca y escribe el mismo texto.\n"
               "  brelkato-admin demo --server SERVIDOR [BASE]\n"
               "      Crea la demostracion en la base BASE (brelkato si falta) de un servidor\n"
               "      PostgreSQL, SERVIDOR escrito como en el texto de inicio (postgresql+HOST[,PUERTO]).\n"
               "      La base y su inicio de sesion (un rol llamado como la base, con esa clave) los crea\n"
               "      el administrador del servidor; si el servidor tiene la base DV_ESTADISTICAS (con\n"
               "      su rol), tambien la carga. Escribe el texto de inicio que la abre.\n"
               "  brelkato-admin nueva BASE [--empresa \"NOMBRE\"]\n"
               "      Crea la base SQLite BASE vacia, con las tablas de la suite y sin filas, para\n"
               "      trabajar con datos propios. No sobrescribe un archivo existente. Con --empresa,\n"
               "      NOMBRE es el nombre de la empresa que el listado muestra en su encabezado.\n"
               "  brelkato-admin usuario [--server SERVIDOR] BASE NOMBRE CLAVE [--admin]\n"
               "      Agrega el usuario NOMBRE a la base de datos BASE, o le cambia la clave si ya\n"
               "      existe. La clave se guarda cifrada. Con --admin el usuario queda como\n"
               "      administrador; sin el, un usuario existente conserva lo que era.\n"
               "      Sin --server, BASE es un archivo SQLite existente. Con --server, BASE es una base\n"
               "      del servidor SERVIDOR, a la que se conecta como el programa (inicio de sesion y\n"
               "      clave iguales al nombre de la base, controlador ODBC de BRELKATO_ODBC_DRIVER o\n"
               "      de qm731xa.ini); asi se crea el primer usuario de una base de SQL Server.\n"
               "  brelkato-admin verificar BASE\n"
               "      Revisa la base SQLite BASE con PRAGMA integrity_check, con la comparacion de\n"
               "      textos del programa (BRK_CI_AS), que el sqlite3 comun no conoce. Escribe \"ok\"\n"
               "      si esta sana; si no, lo que encontro, y termina con error.\n"
               "  brelkato-admin respaldar BASE ARCHIVO\n"
               "      Copia la base SQLite BASE al archivo nuevo ARCHIVO con la copia en linea de\n"
               "      SQLite: un estado coherente, con lo ya grabado, aunque haya programas usandola.\n"
               "      La copia se revisa y recien entonces toma su nombre. No sobrescribe un archivo.\n"
               "  brelkato-admin restaurar ARCHIVO BASE\n"
               "      Pone la copia ARCHIVO en lugar de la base SQLite BASE, a traves de SQLite (sin\n"
               "      dejar el diario -wal ni el -shm de la base reemplazada). Se niega mientras un\n"
               "      programa tenga la base abierta, o si la copia no esta sana.\n"
               "  brelkato-admin ayuda | --help\n"
               "      Muestra este texto.\n"
               "  brelkato-admin --version\n"
               "      Muestra la version.\n")
        .arg(QLatin1StringView(MainDatabaseFile), QLatin1StringView(StatisticsDatabaseFile),
             QDir::toNativeSeparators(platform::dataFolderLocation()));
}

namespace {

// Always returns ExitBadArguments, so a caller can return its result directly. The blank line
// keeps the message apart from the usage text that follows it on err.
int badArguments(QTextStream& err, const QString& message) {
    err << message << "\n\n" << usageText();
    err.flush();
    return ExitBadArguments;
}

// The end of both demos' report: the users on the error stream, the launch text alone on the
// standard output (so that brelkato "$(brelkato-admin demo)" works).
int printUsersAndLaunchText(const QString& launchText, QTextStream& out, QTextStream& err) {
    // Every demo user is listed with its password and role. The list goes to err so that standard
    // output carries nothing but the launch text.
    err << "Usuarios:\n";
    for (const DemoUser& user : demoUsers())
        err << "  " << user.name << ", clave " << user.password
            << (user.administrator ? ", administrador\n" : "\n");
    // err is flushed before anything is written to out. When both streams go to the same terminal,
    // the report then appears above the launch text.
    err << "Texto de inicio:\n";
    err.flush();
    // One line only. Shell command substitution drops the trailing newline, so "$(brelkato-admin
    // demo)" yields the launch text exactly.
    out << launchText << '\n';
    out.flush();
    return ExitOk;
}

// createDemo throws AdminError when the folder or files cannot be used. When it returns, the files
// either were just created or were found as the untouched demo (alreadyThere).
int runDemo(const QString& folder, QTextStream& out, QTextStream& err) {
    const DemoDatabases demo = createDemo(folder);
    // Taken from the main file, so it is the absolute folder even when the caller gave a relative
    // one.
    const QString demoFolder = QFileInfo(demo.mainFile).absolutePath();
    if (demo.alreadyThere)
        err << "Las bases de demostracion ya estaban; se usan como estan.\n";
    err << "Base principal: " << demo.mainFile << '\n'
        << "Base de estadisticas: " << demo.statisticsFile << '\n';
    // The hint is shown only when the demo was made outside the data folder, where the program
    // would not find the statistics file by itself.
    if (QDir(demoFolder) != QDir(platform::dataFolderLocation()))
        err << "  (el programa la busca como DV_ESTADISTICAS en su carpeta de datos, "
            << QDir::toNativeSeparators(platform::dataFolderLocation()) << ": ejecutelo\n"
            << "   con BRELKATO_HOME=" << QDir::toNativeSeparators(demoFolder)
            << " o copie el archivo alli; sin ella usa un tiempo de espera de 90 segundos)\n";
    return printUsersAndLaunchText(demo.launchText, out, err);
}

// createServerDemo throws on failure. Otherwise the statistics report has three outcomes: loaded,
// a note saying why not, or neither. Neither happens when the statistics database already had its
// table, and then nothing is printed about statistics.
int runServerDemo(const QString& server, const QString& database, QTextStream& out, QTextStream& err) {
    const ServerDemo demo = createServerDemo(server, database);
    if (demo.alreadyThere)
        err << "La base de demostracion ya estaba; se usa como esta.\n";
    err << "Base principal: " << database << " del servidor " << server << '\n';
    if (demo.statisticsLoaded)
        err << "Base de estadisticas: " << StatisticsDatabaseFile << " del servidor " << server << '\n';
    else if (!demo.statisticsNote.isEmpty())
        err << "Sin base de estadisticas " << StatisticsDatabaseFile << " (" << demo.statisticsNote.trimmed()
            << "); el programa usa un tiempo de espera de 90 segundos.\n";
    return printUsersAndLaunchText(demo.launchText, out, err);
}

// The arguments of "nueva": the database and, anywhere, --empresa NOMBRE.
int runNew(const QStringList& arguments, QTextStream& err) {
    // The loop starts after the command word. For example, ["nueva", "--empresa", "Acme", "x.db"]
    // gives company "Acme" and values ["x.db"]; the option may also come after the path.
    QStringList values;
    QString company;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i).compare(QStringLiteral("--empresa"), Qt::CaseInsensitive) != 0) {
            values.append(arguments.at(i));
            continue;
        }
        // Three cases are refused: --empresa as the last argument, --empresa given a second time
        // (company is no longer null once set), and a name that is only blanks.
        if (i + 1 >= arguments.size() || !company.isNull() ||
            platform::trimBlanks(arguments.at(i + 1)).isEmpty())
            throw AdminError(QStringLiteral("--empresa espera el nombre de la empresa, una vez."),
                             AdminError::Kind::BadArguments);
        // The pre-increment consumes the name, so it is not also taken as the database path.
        company = arguments.at(++i);
    }
    if (values.size() != 1)
        throw AdminError(QStringLiteral("nueva espera un argumento: la base a crear."),
                         AdminError::Kind::BadArguments);
    // It is a reference into values, which stays alive and unchanged for the rest of the function.
    const QString& path = values.front();
    createEmptyDatabase(path, company);
    // createEmptyDatabase has already thrown if the file existed or could not be made, so this
    // absolute path names the new file.
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    err << "Base creada, sin usuarios: " << shown << '\n';
    // Null, not empty, marks that --empresa was never given. A given name is never blank, because
    // blank names are refused above.
    if (company.isNull())
        err << "Sin nombre de empresa: el listado no lo muestra (vea README, \"From the demo to real "
               "data\").\n";
    else
        err << "Empresa: " << platform::trimBlanks(company) << '\n';
    // The suggested launch text separates its fields with ";". The same form appears in the demo's
    // launch text.
    err << "Agregue el primer usuario, administrador:\n"
        << "  brelkato-admin usuario " << shown << " NOMBRE CLAVE --admin\n"
        << "y abra el programa con:\n"
        << "  brelkato \"@Server=sqlite;@DbName=" << shown << ";@Usuario=NOMBRE;@Password=CLAVE;\"\n";
    err.flush();
    return ExitOk;
}

// The arguments of "usuario": the options --server SERVIDOR and --admin, anywhere, and three
// positional values.
struct UserArguments {
    // Empty means BASE is a SQLite file; any other value sends the change through saveServerUser.
    QString server;
    // Set by --admin anywhere on the line. When it is false, an existing user keeps its current
    // role, as the usage text says.
    bool administrator = false;
    QStringList values;
};

// Example: ["usuario", "--server", "pg", "base", "ANA", "x", "--admin"] gives server "pg",
// administrator true and values ["base", "ANA", "x"]. Options are matched without regard to case.
// Every other argument, in order, becomes a positional value.
UserArguments userArguments(const QStringList& arguments) {
    UserArguments parsed;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.compare(QStringLiteral("--admin"), Qt::CaseInsensitive) == 0) {
            parsed.administrator = true;
        } else if (argument.compare(QStringLiteral("--server"), Qt::CaseInsensitive) == 0) {
            // Refuses --server with no value after it, and a second --server once a non-empty one
            // has been read.
            if (i + 1 >= arguments.size() || !parsed.server.isEmpty())
                throw AdminError(QStringLiteral("--server espera el nombre del servidor, una vez."),
                                 AdminError::Kind::BadArguments);
            parsed.server = arguments.at(++i);
        } else {
            parsed.values.append(argument);
        }
    }
    // Exactly BASE, NOMBRE and CLAVE. Any extra or missing positional value is reported as a wrong
    // call.
    if (parsed.values.size() != 3)
        throw AdminError(QStringLiteral("usuario espera tres argumentos: BASE NOMBRE CLAVE."),
                         AdminError::Kind::BadArguments);
    return parsed;
}

int runUser(const QStringList& arguments, QTextStream& err) {
    // values is guaranteed to hold three entries here, because userArguments throws otherwise.
    const UserArguments parsed = userArguments(arguments);
    const QString& name = parsed.values.at(1);
    const QString& password = parsed.values.at(2);
    const UserChange change =
        parsed.server.isEmpty()
            ? saveUser(parsed.values.at(0), name, password, parsed.administrator)
            : saveServerUser(parsed.server, parsed.values.at(0), name, password, parsed.administrator);
    // saveUser and saveServerUser report whether the name was new or already there, and that
    // choice selects the message.
    err << (change == UserChange::Added ? "Usuario agregado: " : "Clave cambiada al usuario: ")
        << name.trimmed() << (parsed.administrator ? " (administrador)\n" : "\n");
    // The launch text uses ";" between its fields, so a password containing one cannot travel
    // inside it.
    if (password.contains(u';'))
        err << "Aviso: una clave con \";\" no puede pasarse en el texto de inicio; el usuario debera\n"
               "ingresarla en el dialogo de acceso.\n";
    err.flush();
    return ExitOk;
}

// The integrity check of an existing file, read-only, with the program's text collation: the
// stock sqlite3 shell refuses the check of a file whose columns use it.
int runCheck(const QString& path, QTextStream& out) {
    // Opened read-only, so the check never writes to the file.
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The guard closes the handle on every exit, including the throws below. sqlite3_open_v2 may
    // hand back a handle even when opening fails, and closing a null handle does nothing.
    auto close = qScopeGuard([db] { sqlite3_close(db); });
    if (opened != SQLITE_OK)
        throw AdminError(
            QStringLiteral("no se pudo abrir %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db))));
    // The collation has to be registered before the check. Otherwise indexes that use it cannot be
    // verified.
    ado::sqlite::registerTextCollation(db);
    const QStringList findings = integrityFindings(db, path);
    out << findings.join(u'\n') << '\n';
    out.flush();
    // Only the single finding "ok" counts as sound. Any other list has already been printed, and
    // the command ends with ExitFailure.
    return findings == QStringList{QStringLiteral("ok")} ? ExitOk : ExitFailure;
}

int runBackup(const QString& database, const QString& backupFile, QTextStream& err) {
    // backupDatabase throws when anything goes wrong, so the message below is reached only once
    // the checked copy has its final name.
    backupDatabase(database, backupFile);
    err << "Copia hecha y revisada: " << QDir::toNativeSeparators(QFileInfo(backupFile).absoluteFilePath())
        << '\n';
    err.flush();
    return ExitOk;
}

int runRestore(const QString& backupFile, const QString& database, QTextStream& err) {
    // As with the backup, the message is reached only after restoreDatabase has returned without
    // throwing.
    restoreDatabase(backupFile, database);
    err << "Base restaurada desde " << QDir::toNativeSeparators(QFileInfo(backupFile).absoluteFilePath())
        << ": " << QDir::toNativeSeparators(QFileInfo(database).absoluteFilePath()) << '\n';
    err.flush();
    return ExitOk;
}

} // namespace

int runCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    // With no command word at all, the usage text goes to err and the call counts as wrong.
    if (arguments.isEmpty()) {
        err << usageText();
        err.flush();
        return ExitBadArguments;
    }
    // Lowercased, so "AYUDA" or "Respaldar" are accepted. The error message for an unknown command
    // still shows the word as typed.
    const QString command = arguments.front().toLower();
    try {
        if (command == u"ayuda" || command == u"--help" || command == u"-h") {
            out << usageText();
            out.flush();
            return ExitOk;
        }
        if (command == u"--version") {
            out << "brelkato-admin " << BRELKATO_VERSION << '\n';
            out.flush();
            return ExitOk;
        }
        // Checked before plain demo, because both share the command word. Example: ["demo",
        // "--server", "postgresql+h"] gives the database "brelkato"; a fourth argument replaces
        // that name, and a fifth is refused.
        if (command == u"demo" && arguments.size() > 1 &&
            arguments.at(1).compare(QStringLiteral("--server"), Qt::CaseInsensitive) == 0) {
            if (arguments.size() < 3 || arguments.size() > 4)
                return badArguments(
                    err, QStringLiteral("demo --server espera el servidor y, si se quiere, la base."));
            return runServerDemo(arguments.at(2),
                                 arguments.size() == 4 ? arguments.at(3) : QStringLiteral("brelkato"), out,
                                 err);
        }
        if (command == u"demo") {
            if (arguments.size() > 2)
                return badArguments(err, QStringLiteral("demo espera a lo sumo un argumento: la carpeta."));
            // Without a folder, the demo goes into the program's data folder.
            return runDemo(arguments.size() == 2 ? arguments.at(1) : platform::dataFolder(), out, err);
        }
        if (command == u"nueva")
            return runNew(arguments, err);
        if (command == u"verificar") {
            if (arguments.size() != 2)
                return badArguments(err, QStringLiteral("verificar espera un argumento: la base a revisar."));
            return runCheck(arguments.at(1), out);
        }
        if (command == u"respaldar") {
            if (arguments.size() != 3)
                return badArguments(err, QStringLiteral("respaldar espera dos argumentos: BASE ARCHIVO."));
            return runBackup(arguments.at(1), arguments.at(2), err);
        }
        if (command == u"restaurar") {
            if (arguments.size() != 3)
                return badArguments(err, QStringLiteral("restaurar espera dos argumentos: ARCHIVO BASE."));
            return runRestore(arguments.at(1), arguments.at(2), err);
        }
        if (command == u"usuario")
            return runUser(arguments, err);
        return badArguments(err, QStringLiteral("Orden desconocida: %1").arg(arguments.front()));
    } catch (const AdminError& error) {
        // BadArguments errors thrown deep inside a runner get the same output as the argument
        // checks above: the message plus the usage text.
        if (error.kind() == AdminError::Kind::BadArguments)
            return badArguments(err, error.message());
        err << "Error: " << error.message() << '\n';
        err.flush();
        return ExitFailure;
    } catch (const std::exception& error) {
        err << "Error: " << QString::fromLocal8Bit(error.what()) << '\n';
        err.flush();
        return ExitFailure;
    }
}

} // namespace admin
