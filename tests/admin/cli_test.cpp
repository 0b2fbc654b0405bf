// The tool as an administrator runs it: the real executable, its exit code, its output.
#include "commonlib/utilidades.h"
#include "database_reader.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using admin_testing::launchValue;
using admin_testing::queryValue;

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList& arguments, const QString& workingFolder = {},
                const QString& applicationFolder = {}) {
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    if (!applicationFolder.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("BRELKATO_HOME"), applicationFolder);
        process.setProcessEnvironment(environment);
    }
    process.start(QStringLiteral(BRELKATO_ADMIN_EXE), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

TEST(adminCli, WithoutArgumentsShowsUsageAndFails) {
    const ToolRun run = runTool({});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Uso:")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("brelkato-admin demo [CARPETA]")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("brelkato-admin usuario BASE NOMBRE CLAVE")));
    EXPECT_TRUE(run.out.isEmpty());

    const ToolRun help = runTool({QStringLiteral("ayuda")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("Uso:")));
}

// Without a folder the demo goes where the program keeps its data, so it finds the statistics
// database there without further steps.
TEST(adminCli, DemoWithoutFolderGoesToTheProgramsDataFolder) {
    testing_support::TempFolder home;
    const ToolRun run = runTool({QStringLiteral("demo")}, {}, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("brelkato.db"))));
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("DV_ESTADISTICAS"))));
    EXPECT_FALSE(run.err.contains(QStringLiteral("BRELKATO_HOME"))) << run.err.toStdString();
    EXPECT_EQ(launchValue(run.out.trimmed(), QStringLiteral("@DbName")),
              QDir::toNativeSeparators(home.file(QStringLiteral("brelkato.db"))));
}

TEST(adminCli, DemoFromAnotherFolderPrintsTheLaunchTextAlone) {
    testing_support::TempFolder folder;
    // A relative folder, from a working folder that holds none of the tool's files.
    const ToolRun run = runTool({QStringLiteral("demo"), QStringLiteral("bases")}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << run.out.toStdString();
    const QString launch = lines.front();

    const QString mainFile = QDir(folder.path()).absoluteFilePath(QStringLiteral("bases/brelkato.db"));
    EXPECT_EQ(launchValue(launch, QStringLiteral("@Server")), QStringLiteral("sqlite"));
    EXPECT_EQ(launchValue(launch, QStringLiteral("@DbName")), QDir::toNativeSeparators(mainFile));
    EXPECT_EQ(queryValue(mainFile, QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), QStringLiteral("12"));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("bases/DV_ESTADISTICAS"))));

    // The launch text's user signs in with the launch text's password.
    const auto user = launchValue(launch, QStringLiteral("@UsuarioLogeado"));
    const auto stored = queryValue(
        mainFile, QStringLiteral("SELECT Password FROM TA_USUARIOS WHERE Nombre = '%1'").arg(*user));
    ASSERT_TRUE(stored);
    EXPECT_EQ(commonlib::Utilidades().Desencriptar(*stored),
              launchValue(launch, QStringLiteral("@Password")));

    // A second demo in the same folder refuses and keeps what is there.
    const ToolRun again = runTool({QStringLiteral("demo"), QStringLiteral("bases")}, folder.path());
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("ya existe"))) << again.err.toStdString();
    EXPECT_TRUE(again.out.isEmpty());
}

TEST(adminCli, UsuarioAddsThenChangesAUser) {
    testing_support::TempFolder folder;
    ASSERT_EQ(runTool({QStringLiteral("demo"), folder.path()}).exitCode, 0);
    const QString base = folder.file(QStringLiteral("brelkato.db"));
    const auto passwordOf = [&](const QString& name) {
        const auto stored = queryValue(
            base, QStringLiteral("SELECT Password FROM TA_USUARIOS WHERE Nombre = '%1'").arg(name));
        return stored ? commonlib::Utilidades().Desencriptar(*stored) : QStringLiteral("<sin fila>");
    };

    const ToolRun add =
        runTool({QStringLiteral("usuario"), base, QStringLiteral("CAJERO"), QStringLiteral("caja 1")});
    EXPECT_EQ(add.exitCode, 0) << add.err.toStdString();
    EXPECT_TRUE(add.err.contains(QStringLiteral("agregado")));
    EXPECT_EQ(passwordOf(QStringLiteral("CAJERO")), QStringLiteral("caja 1"));

    const ToolRun change =
        runTool({QStringLiteral("USUARIO"), base, QStringLiteral("cajero"), QStringLiteral("otra")});
    EXPECT_EQ(change.exitCode, 0) << change.err.toStdString();
    EXPECT_TRUE(change.err.contains(QStringLiteral("cambiada")));
    EXPECT_EQ(passwordOf(QStringLiteral("CAJERO")), QStringLiteral("otra"));
    EXPECT_EQ(queryValue(base, QStringLiteral("SELECT COUNT(*) FROM TA_USUARIOS WHERE Nombre = 'cajero'")),
              QStringLiteral("1"));
}

TEST(adminCli, BadCallsAndBadPathsFailWithAMessage) {
    testing_support::TempFolder folder;
    const QString missing = folder.file(QStringLiteral("no/existe.db"));
    const QString plainFile = folder.file(QStringLiteral("archivo.txt"));
    {
        QFile file(plainFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no es una base");
    }
    const struct {
        QStringList arguments;
        int exitCode;
        const char* messagePart;
    } cases[] = {
        {{QStringLiteral("demo"), QStringLiteral("a"), QStringLiteral("b")},
         2,
         "demo espera a lo sumo un argumento"},
        {{QStringLiteral("usuario"), plainFile, QStringLiteral("JUAN")}, 2, "usuario espera tres argumentos"},
        {{QStringLiteral("borrar"), plainFile}, 2, "Orden desconocida: borrar"},
        {{QStringLiteral("usuario"), plainFile, QStringLiteral(" "), QStringLiteral("c")},
         2,
         "Falta el nombre"},
        {{QStringLiteral("usuario"), plainFile, QStringLiteral("JUAN"), QString()}, 2, "La clave no puede"},
        {{QStringLiteral("usuario"), missing, QStringLiteral("JUAN"), QStringLiteral("c")},
         1,
         "No existe la base de datos"},
        {{QStringLiteral("usuario"), plainFile, QStringLiteral("JUAN"), QStringLiteral("c")},
         1,
         "no es un archivo de base de datos SQLite"},
        {{QStringLiteral("demo"), plainFile}, 1, "no es una carpeta"},
        {{QStringLiteral("demo"), plainFile + QStringLiteral("/sub")}, 1, "No se pudo crear la carpeta"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool(c.arguments);
        const std::string call = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << call;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.messagePart))) << call << "\n"
                                                                        << run.err.toStdString();
        // A wrong call is followed by the usage text; a failed operation is not.
        EXPECT_EQ(run.err.contains(QStringLiteral("Uso:")), c.exitCode == 2) << call;
        EXPECT_TRUE(run.out.isEmpty()) << call;
    }
    EXPECT_FALSE(QFile::exists(missing));
}
