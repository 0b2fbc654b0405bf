#include "commands.h"

#include "admin_error.h"
#include "demo.h"
#include "users.h"

#include "platform/process.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace admin {

QString usageText() {
    return QStringLiteral(
               "Uso:\n"
               "  brelkato-admin demo [CARPETA]\n"
               "      Crea en CARPETA (la crea si falta; sin ella, en la carpeta de datos del programa,\n"
               "      %3) la base principal %1 y la base de estadisticas\n"
               "      %2, con las tablas, una docena de tipos de vehiculos, la configuracion y dos\n"
               "      usuarios (ADMIN, administrador, y OPERADOR). Escribe en la salida el texto de\n"
               "      inicio que las abre; por ejemplo: brelkato \"$(brelkato-admin demo CARPETA)\".\n"
               "  brelkato-admin usuario BASE NOMBRE CLAVE\n"
               "      Agrega el usuario NOMBRE a la base de datos BASE (un archivo SQLite existente),\n"
               "      o le cambia la clave si ya existe. La clave se guarda cifrada.\n"
               "  brelkato-admin ayuda\n"
               "      Muestra este texto.\n")
        .arg(QLatin1StringView(MainDatabaseFile), QLatin1StringView(StatisticsDatabaseFile),
             QDir::toNativeSeparators(platform::dataFolder()));
}

namespace {

int badArguments(QTextStream& err, const QString& message) {
    err << message << "\n\n" << usageText();
    err.flush();
    return ExitBadArguments;
}

int runDemo(const QString& folder, QTextStream& out, QTextStream& err) {
    const DemoDatabases demo = createDemo(folder);
    const QString demoFolder = QFileInfo(demo.mainFile).absolutePath();
    err << "Base principal: " << demo.mainFile << '\n'
        << "Base de estadisticas: " << demo.statisticsFile << '\n';
    if (QDir(demoFolder) != QDir(platform::dataFolder()))
        err << "  (el programa la busca como DV_ESTADISTICAS en su carpeta de datos, "
            << QDir::toNativeSeparators(platform::dataFolder()) << ": ejecutelo\n"
            << "   con BRELKATO_HOME=" << QDir::toNativeSeparators(demoFolder)
            << " o copie el archivo alli; sin ella usa un tiempo de espera de 90 segundos)\n";
    err << "Usuarios:\n";
    for (const DemoUser& user : demoUsers()) {
        err << "  " << user.name << ", clave " << user.password
            << (user.administrator ? ", administrador\n" : "\n");
    }
    err << "Texto de inicio:\n";
    err.flush();
    out << demo.launchText << '\n';
    out.flush();
    return ExitOk;
}

int runUser(const QString& database, const QString& name, const QString& password, QTextStream& err) {
    const UserChange change = saveUser(database, name, password);
    err << (change == UserChange::Added ? "Usuario agregado: " : "Clave cambiada al usuario: ")
        << name.trimmed() << '\n';
    if (password.contains(u';'))
        err << "Aviso: una clave con \";\" no puede pasarse en el texto de inicio; el usuario debera\n"
               "ingresarla en el dialogo de acceso.\n";
    err.flush();
    return ExitOk;
}

} // namespace

int runCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (arguments.isEmpty()) {
        err << usageText();
        err.flush();
        return ExitBadArguments;
    }
    const QString command = arguments.front().toLower();
    try {
        if (command == u"ayuda" || command == u"--help" || command == u"-h") {
            out << usageText();
            out.flush();
            return ExitOk;
        }
        if (command == u"demo") {
            if (arguments.size() > 2)
                return badArguments(err, QStringLiteral("demo espera a lo sumo un argumento: la carpeta."));
            return runDemo(arguments.size() == 2 ? arguments.at(1) : platform::dataFolder(), out, err);
        }
        if (command == u"usuario") {
            if (arguments.size() != 4)
                return badArguments(err,
                                    QStringLiteral("usuario espera tres argumentos: BASE NOMBRE CLAVE."));
            return runUser(arguments.at(1), arguments.at(2), arguments.at(3), err);
        }
        return badArguments(err, QStringLiteral("Orden desconocida: %1").arg(arguments.front()));
    } catch (const AdminError& error) {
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
