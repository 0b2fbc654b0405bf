/*
 * Checks the demo databases that createDemo builds. It covers making the folder and both files,
 * the rows the main and statistics databases hold, a launch text that opens the main database as
 * the administrator, and reading through the program's own provider. Most tests share the
 * adminDemoDatabase fixture, which builds a fresh demo in a temporary folder for each test. Rows
 * are read back through the independent SQLite reader, while the provider test sends statements in
 * the form the program sends them. A second call on the same folder must either give back the
 * untouched demo or refuse it.
 */
#include "admin/admin_error.h"
#include "admin/demo.h"
#include "admin/users.h"
#include "ado/connection.h"
#include "commonlib/utilidades.h"
#include "database_reader.h"
#include "platform/text_rules.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using admin::AdminError;
using admin_testing::launchValue;
using admin_testing::queryRows;
using admin_testing::queryValue;

TEST(adminDemo, CreatesMissingFolderWithBothDatabases) {
    testing_support::TempFolder folder;
    // "nueva/demo" does not exist yet, so createDemo has to make both levels of folder.
    const QString target = folder.file(QStringLiteral("nueva/demo"));
    const admin::DemoDatabases demo = admin::createDemo(target);

    // The file's folder equals the target itself, so both databases sit directly in it and not in
    // a subfolder.
    EXPECT_EQ(QFileInfo(demo.mainFile).absolutePath(), QFileInfo(target).absoluteFilePath());
    EXPECT_EQ(QFileInfo(demo.statisticsFile).absolutePath(), QFileInfo(target).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(demo.mainFile).isAbsolute());
    EXPECT_TRUE(QFile::exists(demo.mainFile));
    EXPECT_TRUE(QFile::exists(demo.statisticsFile));
    // Start-up opens the statistics database by the name DV_ESTADISTICAS.
    EXPECT_EQ(QFileInfo(demo.statisticsFile).fileName(), QStringLiteral("DV_ESTADISTICAS"));
}

class adminDemoDatabase : public ::testing::Test {
protected:
    testing_support::TempFolder folder;
    // Initialized after folder because it is declared after it, so the temporary folder exists
    // when createDemo runs.
    admin::DemoDatabases demo = admin::createDemo(folder.path());
};

TEST_F(adminDemoDatabase, HoldsADozenVehicleTypesWithJustifiedCodes) {
    const QList<QStringList> rows =
        queryRows(demo.mainFile, QStringLiteral("SELECT codigo, descripcion FROM BRELKATO"));
    ASSERT_EQ(rows.size(), 12);
    QStringList numbers;
    for (const QStringList& row : rows) {
        // Stored as the window stores a code: right-justified in the column's four characters.
        EXPECT_EQ(row[0].size(), 4) << row[0].toStdString();
        // Re-justifying the trimmed number with the same helper must reproduce the stored text, so
        // the padding can only be the helper's.
        EXPECT_EQ(row[0], commonlib::Utilidades().AjustarDerecha(platform::trimBlanks(row[0]), 4));
        EXPECT_FALSE(platform::trimBlanks(row[1]).isEmpty());
        numbers.append(platform::trimBlanks(row[0]));
    }
    // The proposed next code comes from MAX(codigo): justified codes make it the largest number.
    const auto largest =
        queryValue(demo.mainFile, QStringLiteral("SELECT MAX(codigo) AS MAYOR FROM brelkato"));
    // Text MAX gives the numeric maximum only because the codes share a width: "  12" sorts above
    // "   9" since a blank sorts below a digit, while unpadded "12" would sort below "9".
    int highest = 0;
    for (const QString& number : numbers)
        highest = std::max(highest, number.toInt());
    EXPECT_EQ(platform::leadingNumber(largest.value_or(QString())), highest);
}

TEST_F(adminDemoDatabase, UsersSignInWithTheirEncipheredPasswords) {
    ASSERT_EQ(admin::demoUsers().size(), 2u);
    int administrators = 0;
    for (const admin::DemoUser& user : admin::demoUsers()) {
        // The sign-in's own lookup: the name, a system code it accepts.
        const QList<QStringList> rows = queryRows(
            demo.mainFile, QStringLiteral("SELECT Password, Administrador FROM TA_USUARIOS WHERE Nombre = "
                                          "'%1' AND (SISTEMA = 'qm731xa' OR SISTEMA = 'QUIR')")
                               .arg(user.name));
        ASSERT_EQ(rows.size(), 1) << user.name.toStdString();
        EXPECT_NE(rows[0][0], user.password); // not stored in plain text
        // The stored text differs from the password, yet Utilidades().Desencriptar turns it back
        // into the plain password.
        EXPECT_EQ(commonlib::Utilidades().Desencriptar(rows[0][0]), user.password);
        // Administrador reads as the text "1" for the administrator and "0" for the other user.
        EXPECT_EQ(rows[0][1], user.administrator ? QStringLiteral("1") : QStringLiteral("0"));
        administrators += user.administrator ? 1 : 0;
    }
    // Of the two demo users, exactly one is an administrator.
    EXPECT_EQ(administrators, 1);
}

TEST_F(adminDemoDatabase, HoldsTheConfigurationStartUpReads) {
    // Each key must exist in the main database with a value that is not blank once trimmed.
    for (const char* key : {"CFondo", "CLetra", "Top_Default", "NOMBRE", "cuit", "CONDIVAEMPRESA"}) {
        const auto value =
            queryValue(demo.mainFile, QStringLiteral("SELECT VALOR FROM ta_configuracion WHERE "
                                                     "CLAVE = '%1'")
                                          .arg(QString::fromUtf8(key)));
        ASSERT_TRUE(value) << key;
        EXPECT_FALSE(platform::trimBlanks(*value).isEmpty()) << key;
    }
    // The statistics database must hold a positive TimeOut. A missing row becomes an empty string,
    // toInt gives 0, and the check fails.
    EXPECT_GT(
        queryValue(demo.statisticsFile, QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = "
                                                       "'TimeOut'"))
            .value_or(QString())
            .toInt(),
        0);
    // Each demo user's business unit exists.
    EXPECT_EQ(queryValue(demo.mainFile, QStringLiteral("SELECT COUNT(*) FROM TA_USUARIOS t LEFT JOIN "
                                                       "v_ta_unidadNegocio u ON u.codigo = t.UNegocio WHERE "
                                                       "u.codigo IS NULL")),
              QStringLiteral("0"));
}

TEST_F(adminDemoDatabase, LaunchTextOpensTheMainDatabaseAsTheAdministrator) {
    // The first demo user is taken as the administrator, and the assertion stops the test if that
    // order changes.
    const admin::DemoUser& administrator = admin::demoUsers().front();
    ASSERT_TRUE(administrator.administrator);
    EXPECT_EQ(launchValue(demo.launchText, QStringLiteral("@Server")), QStringLiteral("sqlite"));
    EXPECT_EQ(launchValue(demo.launchText, QStringLiteral("@DbName")), demo.mainFile);
    EXPECT_EQ(launchValue(demo.launchText, QStringLiteral("@Usuario")), administrator.name);
    EXPECT_EQ(launchValue(demo.launchText, QStringLiteral("@UsuarioLogeado")), administrator.name);
    // The launch text carries the plain password, not the enciphered text stored in TA_USUARIOS.
    EXPECT_EQ(launchValue(demo.launchText, QStringLiteral("@Password")), administrator.password);
    EXPECT_EQ(launchValue(demo.launchText, QStringLiteral("@Caja")), QStringLiteral("1"));
}

TEST_F(adminDemoDatabase, ProgramsStatementsReadItThroughTheProvider) {
    ado::Connection main;
    // Opened with the provider's connection string, as the program opens it, rather than through
    // the independent reader.
    main.Open(QStringLiteral("Provider=SQLite;Data Source={%1}").arg(demo.mainFile));

    // The window's table: column types and sizes as the save relies on them.
    ado::Recordset table = main.Execute(QStringLiteral("SELECT * FROM BRELKATO"));
    ASSERT_FALSE(table.EOF_());
    // The provider must report char(4) as a fixed-size type of 4 and varchar(50) as a variable one
    // of 50, taken from the declarations the schema gives these columns.
    EXPECT_EQ(table.Fields()[u"codigo"].Type(), ado::adChar);
    EXPECT_EQ(table.Fields()[u"codigo"].DefinedSize(), 4);
    EXPECT_EQ(table.Fields()[u"descripcion"].Type(), ado::adVarChar);
    EXPECT_EQ(table.Fields()[u"descripcion"].DefinedSize(), 50);
    table.Close();

    // The same MAX statement, sent through the provider, must give 12.
    ado::Recordset largest = main.Execute(QStringLiteral("SELECT MAX(codigo) AS MAYOR FROM brelkato"));
    EXPECT_EQ(platform::leadingNumber(largest.Fields()[u"MAYOR"].Value().toText()), 12);
    largest.Close();

    // The sign-in's password lookup, with the user name in another letter case.
    ado::Recordset user = main.Execute(QStringLiteral(
        "Select * from ta_usuarios  with(nolock)  where Nombre = 'admin' and (SISTEMA = 'qm731xa' "
        "or SISTEMA = 'QUIR')"));
    ASSERT_FALSE(user.EOF_());
    EXPECT_EQ(commonlib::Utilidades().Desencriptar(user.Fields()[u"Password"].Value().toText()),
              admin::demoUsers().front().password);
    user.Close();

    // The administrator check reads the numeric value of Administrador.
    ado::Recordset administrator = main.Execute(
        QStringLiteral("SELECT TOP 1 * FROM ta_usuarios with(nolock)  WHERE LTRIM(RTRIM(nombre)) ='ADMIN' "));
    ASSERT_FALSE(administrator.EOF_());
    // The field's text must start with the number 1, whatever type the provider gives the column.
    EXPECT_EQ(platform::leadingNumber(administrator.Fields()[u"Administrador"].Value().toText()), 1);
    administrator.Close();
    main.Close();

    ado::Connection statistics;
    // The statistics database is opened the same way, through its own file.
    statistics.Open(QStringLiteral("Provider=SQLite;Data Source={%1}").arg(demo.statisticsFile));
    ado::Recordset timeout = statistics.Execute(
        QStringLiteral("SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'TimeOut'"));
    ASSERT_FALSE(timeout.EOF_());
    EXPECT_GT(platform::leadingNumber(timeout.Fields()[u"VALOR"].Value().toText()), 0);
    timeout.Close();
    statistics.Close();
}

// A later run finds the demo as it left it: kept with the operator's changes, and the same launch
// text given back. Once its administrator's password has changed it is refused, never replaced.
TEST_F(adminDemoDatabase, AnExistingDemoIsKeptAndRefusedOnceItsPasswordChanged) {
    // Removes the justified code "   1" so the second run can show whether it kept the rows: 12
    // minus one leaves 11.
    ASSERT_EQ(admin_testing::tryExecute(demo.mainFile,
                                        QStringLiteral("DELETE FROM BRELKATO WHERE codigo = '   1'")),
              QString());
    // Same folder again: createDemo must find the existing demo and give back its launch text and
    // file path unchanged.
    const admin::DemoDatabases again = admin::createDemo(folder.path());
    EXPECT_TRUE(again.alreadyThere);
    // The first call, made on an empty folder, reported a new demo.
    EXPECT_FALSE(demo.alreadyThere);
    EXPECT_EQ(again.launchText, demo.launchText);
    EXPECT_EQ(again.mainFile, demo.mainFile);
    EXPECT_EQ(queryValue(demo.mainFile, QStringLiteral("SELECT COUNT(*) FROM BRELKATO")),
              QStringLiteral("11"));

    // After this password change, createDemo must throw a Failure whose message contains "ya
    // existe", rather than return.
    admin::saveUser(demo.mainFile, QStringLiteral("admin"), QStringLiteral("propia"));
    try {
        admin::createDemo(folder.path());
        // Reached only if createDemo returned instead of throwing.
        ADD_FAILURE() << "took a changed demo for the demo";
    } catch (const AdminError& error) {
        EXPECT_EQ(error.kind(), AdminError::Kind::Failure);
        EXPECT_TRUE(error.message().contains(QStringLiteral("ya existe"))) << error.message().toStdString();
    }
    // The refused call must not have touched the file: it still holds 11 rows, and SQLite's
    // integrity check reports ok.
    EXPECT_EQ(queryValue(demo.mainFile, QStringLiteral("SELECT COUNT(*) FROM BRELKATO")),
              QStringLiteral("11"));
    EXPECT_EQ(queryValue(demo.mainFile, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST(adminDemoFolder, UnusableFoldersFailWithoutLeavingFiles) {
    testing_support::TempFolder folder;
    // An ordinary file, used below both as the folder itself and as the parent of a folder.
    const QString plainFile = folder.file(QStringLiteral("archivo"));
    {
        QFile file(plainFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Only the statistics file is there: nothing may be created beside it.
    const QString halfDone = folder.file(QStringLiteral("mitad"));
    ASSERT_TRUE(QDir().mkpath(halfDone));
    {
        QFile file(halfDone + QStringLiteral("/DV_ESTADISTICAS"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Each case pairs a folder with the error kind and a piece of the message that createDemo must
    // throw. Only the blank folder counts as bad arguments.
    const struct {
        QString folder;
        AdminError::Kind kind;
        const char* messagePart;
    } cases[] = {
        {plainFile, AdminError::Kind::Failure, "no es una carpeta"},
        {plainFile + QStringLiteral("/sub"), AdminError::Kind::Failure, "No se pudo crear la carpeta"},
        {folder.file(QStringLiteral("con;punto")), AdminError::Kind::Failure, "\";\""},
        {halfDone, AdminError::Kind::Failure, "ya existe"},
        {QStringLiteral("  "), AdminError::Kind::BadArguments, "Falta la carpeta"},
    };
    // Every case must throw AdminError. A return is recorded as a failure, and the loop goes on to
    // the next case.
    for (const auto& c : cases) {
        try {
            admin::createDemo(c.folder);
            ADD_FAILURE() << "accepted " << c.folder.toStdString();
        } catch (const AdminError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.folder.toStdString();
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.messagePart)))
                << error.message().toStdString();
        }
    }
    // After the refusals, nothing was created beside the lone statistics file, and the folder
    // named with ";" was never made.
    EXPECT_FALSE(QFile::exists(halfDone + QStringLiteral("/brelkato.db")));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("con;punto"))));
}
