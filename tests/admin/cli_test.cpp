// The tool as an administrator runs it: the real executable, its exit code, its output.
#include "commonlib/utilidades.h"
#include "database_reader.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using admin_testing::launchValue;
using admin_testing::queryValue;

namespace {

// What one run of the executable left behind: its exit code, plus standard output and standard
// error decoded as UTF-8.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built tool with the given arguments and waits up to 60 seconds for it to finish. An
// empty optional argument leaves that setting as the test process has it. applicationFolder is
// passed as BRELKATO_HOME and dataHome as XDG_DATA_HOME.
ToolRun runTool(const QStringList& arguments, const QString& workingFolder = {},
                const QString& applicationFolder = {}, const QString& dataHome = {}) {
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    // Starts from the test's own environment, so every other variable still reaches the tool. Only
    // the two variables named here are added or replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!applicationFolder.isEmpty())
        environment.insert(QStringLiteral("BRELKATO_HOME"), applicationFolder);
    if (!dataHome.isEmpty())
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    process.setProcessEnvironment(environment);
    // BRELKATO_ADMIN_EXE expands to a string literal, because QStringLiteral accepts nothing else.
    process.start(QStringLiteral(BRELKATO_ADMIN_EXE), arguments);
    // A hang or a crash counts as a failure, but the outputs are still returned. Later checks can
    // then show what the tool printed.
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

TEST(adminCli, WithoutArgumentsShowsUsageAndFails) {
    // With no arguments at all, the tool exits with a nonzero code and prints the usage text to
    // standard error only.
    const ToolRun run = runTool({});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Uso:")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("brelkato-admin demo [CARPETA]")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("brelkato-admin nueva BASE")));
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("brelkato-admin usuario [--server SERVIDOR] BASE NOMBRE CLAVE [--admin]")));
    EXPECT_TRUE(run.out.isEmpty());

    // Asking for help with "ayuda" is not an error: the same usage text goes to standard output,
    // and the exit code is 0.
    const ToolRun help = runTool({QStringLiteral("ayuda")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("Uso:")));
}

// Without a folder the demo goes where the program keeps its data, so it finds the statistics
// database there without further steps.
TEST(adminCli, DemoWithoutFolderGoesToTheProgramsDataFolder) {
    testing_support::TempFolder home;
    // The empty home folder is passed as BRELKATO_HOME. The demo, given no folder, must create
    // both of its files there.
    const ToolRun run = runTool({QStringLiteral("demo")}, {}, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("brelkato.db"))));
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("DV_ESTADISTICAS"))));
    EXPECT_FALSE(run.err.contains(QStringLiteral("BRELKATO_HOME"))) << run.err.toStdString();
    // The printed launch text names the created main file under @DbName, written with native
    // separators.
    EXPECT_EQ(launchValue(run.out.trimmed(), QStringLiteral("@DbName")),
              QDir::toNativeSeparators(home.file(QStringLiteral("brelkato.db"))));
}

TEST(adminCli, DemoFromAnotherFolderPrintsTheLaunchTextAlone) {
    testing_support::TempFolder folder;
    // A relative folder, from a working folder that holds none of the tool's files.
    const ToolRun run = runTool({QStringLiteral("demo"), QStringLiteral("bases")}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Standard output must hold exactly one nonempty line. A caller can then take the whole output
    // as the launch text.
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << run.out.toStdString();
    const QString launch = lines.front();

    const QString mainFile = QDir(folder.path()).absoluteFilePath(QStringLiteral("bases/brelkato.db"));
    EXPECT_EQ(launchValue(launch, QStringLiteral("@Server")), QStringLiteral("sqlite"));
    EXPECT_EQ(launchValue(launch, QStringLiteral("@DbName")), QDir::toNativeSeparators(mainFile));
    // The demo's BRELKATO table is made with 12 rows.
    EXPECT_EQ(queryValue(mainFile, QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), QStringLiteral("12"));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("bases/DV_ESTADISTICAS"))));

    // The launch text's user signs in with the launch text's password.
    const auto user = launchValue(launch, QStringLiteral("@UsuarioLogeado"));
    // The password is stored enciphered. Deciphering it with Desencriptar must give the @Password
    // value of the launch text.
    const auto stored = queryValue(
        mainFile, QStringLiteral("SELECT Password FROM TA_USUARIOS WHERE Nombre = '%1'").arg(*user));
    ASSERT_TRUE(stored);
    EXPECT_EQ(commonlib::Utilidades().Desencriptar(*stored),
              launchValue(launch, QStringLiteral("@Password")));

    // A later run in the same folder keeps the demo as it is (with the rows of the first run) and
    // prints the same launch text, so the program reaches it again.
    ASSERT_TRUE(admin_testing::tryExecute(mainFile, QStringLiteral("INSERT INTO BRELKATO VALUES ('  13', "
                                                                   "'Grua')"))
                    .isEmpty());
    // A second run finds the demo already there and reports it with "ya estaban". The 13th row
    // added by hand survives, so the demo was neither remade nor refilled.
    const ToolRun again = runTool({QStringLiteral("demo"), QStringLiteral("bases")}, folder.path());
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out.trimmed(), launch);
    EXPECT_TRUE(again.err.contains(QStringLiteral("ya estaban"))) << again.err.toStdString();
    EXPECT_EQ(queryValue(mainFile, QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), QStringLiteral("13"));

    // Once the administrator's password has changed, the demo's launch text no longer signs in:
    // refused, nothing touched, nothing printed.
    ASSERT_EQ(runTool({QStringLiteral("usuario"), mainFile, *user, QStringLiteral("propia")}).exitCode, 0);
    // The launch text's password no longer matches the stored one, so the demo is refused with
    // exit code 1. The row count stays at 13.
    const ToolRun changed = runTool({QStringLiteral("demo"), QStringLiteral("bases")}, folder.path());
    EXPECT_EQ(changed.exitCode, 1);
    EXPECT_TRUE(changed.err.contains(QStringLiteral("ya existe"))) << changed.err.toStdString();
    EXPECT_TRUE(changed.out.isEmpty());
    EXPECT_EQ(queryValue(mainFile, QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), QStringLiteral("13"));
}

// Files in the demo's place that are not the demo as made are never taken for it nor replaced.
TEST(adminCli, DemoRefusesFilesThatAreNotTheDemo) {
    testing_support::TempFolder folder;
    // This main file is an empty database made by nueva, with no statistics file beside it. The
    // demo must not adopt it or fill it in.
    ASSERT_EQ(runTool({QStringLiteral("nueva"), folder.file(QStringLiteral("brelkato.db"))}).exitCode, 0);
    const ToolRun onlyMain = runTool({QStringLiteral("demo"), folder.path()});
    EXPECT_EQ(onlyMain.exitCode, 1);
    EXPECT_TRUE(onlyMain.err.contains(QStringLiteral("falta"))) << onlyMain.err.toStdString();
    // The refused run must not create the missing statistics file.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("DV_ESTADISTICAS"))));

    {
        // An empty statistics file is added. Both files now exist, but the main file from nueva
        // has no users, so it still is not the demo.
        QFile statistics(folder.file(QStringLiteral("DV_ESTADISTICAS")));
        ASSERT_TRUE(statistics.open(QIODevice::WriteOnly));
    }
    const ToolRun noAdministrator = runTool({QStringLiteral("demo"), folder.path()});
    EXPECT_EQ(noAdministrator.exitCode, 1);
    EXPECT_TRUE(noAdministrator.err.contains(QStringLiteral("no es la demostracion")))
        << noAdministrator.err.toStdString();
    EXPECT_TRUE(noAdministrator.out.isEmpty());
    // The empty statistics file keeps 0 bytes, so it was not overwritten.
    EXPECT_EQ(QFileInfo(folder.file(QStringLiteral("DV_ESTADISTICAS"))).size(), 0);
}

// Questions answer on standard output and write nothing: no data folder, no file.
TEST(adminCli, HelpAndVersionHaveNoSideEffects) {
    testing_support::TempFolder install;
    testing_support::TempFolder dataHome;
    {
        // The install folder holds only this marker. It must still be its only entry at the end,
        // hidden files included.
        QFile marker(install.file(QStringLiteral("carpeta-compartida")));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
    const ToolRun help = runTool({QStringLiteral("--help")}, {}, install.path(), dataHome.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Uso:")));
    // The help names the brelkato folder under XDG_DATA_HOME. The check at the end shows that this
    // folder is named but not created.
    EXPECT_TRUE(help.out.contains(QDir::toNativeSeparators(dataHome.file(QStringLiteral("brelkato")))))
        << "names the user's data folder of a shared install";
    const ToolRun version = runTool({QStringLiteral("--version")}, {}, install.path(), dataHome.path());
    EXPECT_EQ(version.exitCode, 0);
    // BRELKATO_VERSION is pasted into the literal, so the whole output must be exactly one line.
    EXPECT_EQ(version.out, QStringLiteral("brelkato-admin " BRELKATO_VERSION "\n"));
    EXPECT_TRUE(version.err.isEmpty());
    EXPECT_EQ(QDir(dataHome.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(QDir(install.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("carpeta-compartida")});
}

// From the demo to real data: an empty database, its first user an administrator.
TEST(adminCli, NuevaThenUsuarioAdminMakeARealDatabase) {
    testing_support::TempFolder folder;
    // The database sits in a subfolder that does not exist yet, so nueva must create the missing
    // folder.
    const QString base = folder.file(QStringLiteral("empresa/datos.db"));
    const ToolRun created = runTool({QStringLiteral("nueva"), base});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_TRUE(created.out.isEmpty());
    // Standard error names the next step: a usuario command on this database, with the path in
    // native separators.
    EXPECT_TRUE(created.err.contains(QStringLiteral("usuario ") + QDir::toNativeSeparators(base)))
        << created.err.toStdString();
    // Each of the five tables exists and is empty.
    for (const char* table : {"BRELKATO", "TA_USUARIOS", "TA_CONFIGURACION", "Control_Acceso", "AUX_ERR"}) {
        EXPECT_EQ(queryValue(base, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(table))),
                  QStringLiteral("0"))
            << table;
    }
    EXPECT_EQ(queryValue(base, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));

    // Running nueva again on the same path is refused with exit code 1.
    const ToolRun again = runTool({QStringLiteral("nueva"), base});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("ya existe")));

    // Returns the deciphered password and the Administrador value of the single row with that
    // name. Zero rows or several rows give one entry, "<n filas>", so a mismatch shows the count.
    const auto userRow = [&](const QString& name) {
        const auto rows = admin_testing::queryRows(
            base,
            QStringLiteral("SELECT Password, Administrador FROM TA_USUARIOS WHERE Nombre = '%1'").arg(name));
        return rows.size() == 1 ? QStringList{commonlib::Utilidades().Desencriptar(rows[0][0]), rows[0][1]}
                                : QStringList{QStringLiteral("<%1 filas>").arg(rows.size())};
    };
    // The steps run in order, and each one depends on the state the last one left. "gerente" then
    // changes the existing GERENTE row, so a name matches regardless of case. "--ADMIN" is
    // accepted after the arguments and in capitals.
    const struct {
        QStringList arguments;
        const char* name;
        QStringList row; // deciphered password, administrator mark
    } steps[] = {
        {{QStringLiteral("--admin"), base, QStringLiteral("GERENTE"), QStringLiteral("g1")},
         "GERENTE",
         {QStringLiteral("g1"), QStringLiteral("1")}},
        {{base, QStringLiteral("CAJERO"), QStringLiteral("c1")},
         "CAJERO",
         {QStringLiteral("c1"), QStringLiteral("0")}},
        // A new password alone keeps the administrator an administrator.
        {{base, QStringLiteral("gerente"), QStringLiteral("g2")},
         "GERENTE",
         {QStringLiteral("g2"), QStringLiteral("1")}},
        // --admin on an existing user makes them one.
        {{base, QStringLiteral("CAJERO"), QStringLiteral("c2"), QStringLiteral("--ADMIN")},
         "CAJERO",
         {QStringLiteral("c2"), QStringLiteral("1")}},
    };
    for (const auto& step : steps) {
        // Each step's arguments follow the usuario command. The row is then read back by the
        // expected name.
        const ToolRun run = runTool(QStringList{QStringLiteral("usuario")} + step.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(userRow(QString::fromUtf8(step.name)), step.row) << step.arguments.join(u' ').toStdString();
    }
    EXPECT_EQ(queryValue(base, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST(adminCli, UsuarioAddsThenChangesAUser) {
    testing_support::TempFolder folder;
    // The demo supplies a database that already has users and all the tables.
    ASSERT_EQ(runTool({QStringLiteral("demo"), folder.path()}).exitCode, 0);
    const QString base = folder.file(QStringLiteral("brelkato.db"));
    // Returns the deciphered password, or "<sin fila>" when no row has that name, so a missing
    // user fails visibly.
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
    // Exactly one row matches the lower-case name. The change therefore updated the user instead
    // of adding a second one.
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
    // Exit code 2 marks a wrong call, and exit code 1 marks a failed operation. The blank-name and
    // empty-password cases use the text file, yet still give 2. So the name and password are
    // checked before the database is opened.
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
        {{QStringLiteral("nueva")}, 2, "nueva espera un argumento"},
        {{QStringLiteral("nueva"), plainFile}, 1, "ya existe"},
        {{QStringLiteral("nueva"), plainFile + QStringLiteral("/sub.db")}, 1, "no es una carpeta"},
        {{QStringLiteral("usuario"), plainFile, QStringLiteral("JUAN"), QStringLiteral("c"),
          QStringLiteral("--server")},
         2,
         "--server espera el nombre del servidor"},
        {{QStringLiteral("demo"), plainFile + QStringLiteral("/sub")}, 1, "No se pudo crear la carpeta"},
    };
    // Each case runs the tool and checks its exit code and the expected part of its message.
    // Nothing may appear on standard output.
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
    // The usuario call on the missing path must not create the database.
    EXPECT_FALSE(QFile::exists(missing));
}

// The company's name goes where the listing reads it (the configuration's NOMBRE key), in one
// transaction with the tables; a wrong name makes no file.
TEST(adminCli, NuevaWithEmpresaSetsTheCompanysName) {
    testing_support::TempFolder folder;
    // Leading and trailing spaces are trimmed, and the option name is read regardless of case. An
    // apostrophe and non-ASCII letters must be stored unchanged.
    const struct {
        QStringList arguments;
        const char* file;
        const char* stored;
    } cases[] = {
        {{QStringLiteral("--empresa"), QStringLiteral("  Transportes O'Higgins S.R.L. ")},
         "a.db",
         "Transportes O'Higgins S.R.L."},
        {{QStringLiteral("--EMPRESA"), QStringLiteral("Ñandú Cargas")}, "b.db", "Ñandú Cargas"},
    };
    for (const auto& c : cases) {
        const QString base = folder.file(QString::fromUtf8(c.file));
        // The option before the database, as after it.
        const ToolRun run = runTool(QStringList{QStringLiteral("nueva")} + c.arguments + QStringList{base});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("Empresa: ") + QString::fromUtf8(c.stored)))
            << run.err.toStdString();
        // Exactly one configuration row has the key NOMBRE, in group Empresa, holding the trimmed
        // name.
        EXPECT_EQ(admin_testing::queryRows(base, QStringLiteral("SELECT Grupo, Valor FROM TA_CONFIGURACION "
                                                                "WHERE Clave = 'NOMBRE'")),
                  (QList<QStringList>{{QStringLiteral("Empresa"), QString::fromUtf8(c.stored)}}));
        // The configuration table holds no row other than the name.
        EXPECT_EQ(queryValue(base, QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION")),
                  QStringLiteral("1"));
    }

    // Without the option the database has no name, and the tool says how to give it one.
    const ToolRun plain = runTool({QStringLiteral("nueva"), folder.file(QStringLiteral("c.db"))});
    ASSERT_EQ(plain.exitCode, 0);
    // Without --empresa, creation still succeeds, and standard error hints that no company name
    // was set.
    EXPECT_TRUE(plain.err.contains(QStringLiteral("Sin nombre de empresa"))) << plain.err.toStdString();

    // Every wrong call targets this same path, which must still not exist after each one.
    const QString failed = folder.file(QStringLiteral("d.db"));
    const struct {
        QStringList arguments;
        const char* messagePart;
    } wrong[] = {
        {{failed, QStringLiteral("--empresa")}, "--empresa espera el nombre"},
        {{failed, QStringLiteral("--empresa"), QStringLiteral("  ")}, "--empresa espera el nombre"},
        {{failed, QStringLiteral("--empresa"), QStringLiteral("A"), QStringLiteral("--empresa"),
          QStringLiteral("B")},
         "--empresa espera el nombre"},
        {{failed, QStringLiteral("--empresa"), QString(256, u'x')}, "caben 255"},
    };
    for (const auto& c : wrong) {
        const ToolRun run = runTool(QStringList{QStringLiteral("nueva")} + c.arguments);
        // Each is a wrong call, exit code 2, rejected before any file is made.
        EXPECT_EQ(run.exitCode, 2) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.messagePart))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(failed));
    }
}
