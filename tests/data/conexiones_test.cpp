/*
 * Tests how the shared database object opens connections: which connection string each platform
 * gets, the administrator check against the user table, the retry box after a failed open and its
 * exact text, asking for parameters through the scripted connection dialog, silent reopening,
 * picking a local file and the provider names. Most cases set fields on gDB(), call
 * OpenServerADODB, ReintentaConectar or OpenLocalADODB, then check the fields, the connection
 * state and the boxes recorded by dialogos. Answers for message boxes and for the connection
 * dialog are queued before the call that shows them, because the scripted dialogs answer in queue
 * order.
 */
#include "base_prueba.h"
#include "dialogo_conexion_guionado.h"

#include "platform/process.h"

#include <gtest/gtest.h>

using data::gDB;
using namespace data_testing;
using testing_support::ScriptedDialogs;

namespace {
// Adds nothing to BaseDePrueba and only names the suite.
class Conexiones : public BaseDePrueba {};

// Fills only the database name, the server and the platform, and leaves every other field at its
// default. The cases below pass 1 for Oracle, 2 for the local file, 3 for PostgreSQL and the
// default 0 with the server "sqlite".
data::ParametrosConexion parametros(const QString& base, const QString& servidor, int plataforma = 0) {
    data::ParametrosConexion p;
    p.TxtDbName = base;
    p.TxtServidor = servidor;
    p.CboPlataformaDB = plataforma;
    return p;
}
} // namespace

TEST_F(Conexiones, OpensTheEmbeddedDatabaseAndChecksTheAdministrator) {
    // The logged user decides gEsAdmin after the open. "admin" leaves it true here, and "OPERADOR"
    // clears it on the reopen below.
    data::DatosSesion().UsuarioLogeado = QStringLiteral("admin");
    conectar(true);
    // The string names the SQLite provider, yet gProveedor still reports SQLOLEDB, so the two
    // fields must be checked separately.
    EXPECT_EQ(gDB().gConnString, QStringLiteral("Provider=SQLite;Data Source=") + ruta + u';');
    EXPECT_EQ(gDB().gProveedor, QStringLiteral("SQLOLEDB"));
    EXPECT_EQ(gDB().gCnn.State(), ado::adStateOpen);
    EXPECT_TRUE(gDB().gEsAdmin);

    data::DatosSesion().UsuarioLogeado = QStringLiteral("OPERADOR");
    // The cases below show that the fourth argument turns the administrator check on and that the
    // fifth lets message boxes be shown.
    gDB().OpenServerADODB(false, 3, QString(), true, true); // already open: closed once and opened again
    EXPECT_TRUE(gDB().gOpenFlag);
    EXPECT_FALSE(gDB().gEsAdmin);
    // A successful open shows no box.
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_F(Conexiones, WithoutTheUserTableTheAdministratorFlagIsKept) {
    const QString otra = carpeta.file(QStringLiteral("sin_usuarios.db"));
    // This database has only BRELKATO and no user table, so the administrator check has nothing to
    // look up.
    crearBase(otra, "CREATE TABLE BRELKATO (codigo char(4) PRIMARY KEY, descripcion varchar(50));");
    auto& db = gDB();
    db.gEsAdmin = true;
    db.gServidor = QStringLiteral("sqlite");
    db.gDBName = otra;
    // The server value "sqlite" picks the connection string, and gProveedor stays as set. The
    // third argument holds only blanks, and the string is still built from the fields.
    db.gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
    db.OpenServerADODB(false, 3, QStringLiteral("   "), true, true);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_TRUE(db.gEsAdmin);
    EXPECT_EQ(db.gProveedor, QStringLiteral("OraOLEDB.Oracle.1"));
    EXPECT_TRUE(db.gConnString.startsWith(QStringLiteral("Provider=SQLite;")));
}

TEST_F(Conexiones, FailedOpenAsksToTryAgainWithTheExactMessage) {
    auto& db = gDB();
    db.gServidor = QStringLiteral("sqlite");
    db.gDBName = carpeta.file(QStringLiteral("no_existe.db"));
    db.gUsuario = QStringLiteral("EMPRESA");
    // Answering No ahead of time stops the retry loop after a single box.
    dialogos.answerMessage(platform::answer::No);
    db.OpenServerADODB(false, 3, QString(), true, true);
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_FALSE(QFile::exists(db.gDBName)) << "a missing database must not be created";

    ASSERT_EQ(dialogos.shown().size(), 1u);
    const auto& caja = dialogos.last();
    EXPECT_EQ(caja.title, QStringLiteral(" Error de Conexion a Base de Datos"));
    EXPECT_EQ(caja.buttons, platform::Buttons::YesNo);
    EXPECT_EQ(caja.icon, platform::Icon::Critical);
    ASSERT_GT(db.gCnn.Errors().Count(), 0);
    const ado::Error& error = db.gCnn.Errors().Item(0);
    // The text takes the first error's state, number, description and native code, separated by
    // bare \r. The process name and the hints follow. Because the server is "sqlite", the second
    // hint names the database file path.
    const QString esperado =
        QStringLiteral(" Estado de Sql: ") + error.SQLState + QStringLiteral("\rNumero de Error: ") +
        QString::number(error.Number) + QStringLiteral("\rDescripcion: ") + error.Description +
        QStringLiteral("\rCodigo Nativo: ") + QString::number(error.NativeError) +
        QStringLiteral("\r\r\nNombre de Proceso: ") + platform::executableName() +
        QStringLiteral("\r\r\n\r\n1. Verifique el Usuario, contraseña y base de datos\r\n"
                       "2. Verifique la ruta del archivo de la base de datos, ") +
        db.gDBName + QStringLiteral("\r\n\r\n\r\n - Desea Intentarlo Nuevamente??? ");
    EXPECT_EQ(caja.text, esperado);
}

TEST_F(Conexiones, YesAsksForParametersAndTriesAgain) {
    DialogoConexionGuionado dialogo;
    data::DatosSesion().UsuarioLogeado = QStringLiteral("ADMIN");
    auto& db = gDB();
    db.gServidor = QStringLiteral("sqlite");
    db.gDBName = carpeta.file(QStringLiteral("no_existe.db"));
    db.gUsuarioClave = QStringLiteral("clave");
    // Yes opens the connection dialog, and the queued parameters point it at the fixture's
    // database with the "sqlite" server.
    dialogos.answerMessage(platform::answer::Yes);
    dialogo.responder(parametros(ruta, QStringLiteral("sqlite")));
    db.OpenServerADODB(false, 3, QString(), true, true);

    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gDBName, ruta);
    EXPECT_EQ(db.gUsuario, ruta) << "login and password follow the database name";
    EXPECT_EQ(db.gUserPassWord, ruta);
    EXPECT_EQ(db.gCnn.State(), ado::adStateOpen);
    ASSERT_EQ(dialogo.mostrados.size(), 1u);
    // The dialog is prefilled with the logged user, with gUsuarioClave as the password and with
    // platform 0.
    EXPECT_EQ(dialogo.mostrados[0].TxtUserId, QStringLiteral("ADMIN"));
    EXPECT_EQ(dialogo.mostrados[0].TxtUserPassword, QStringLiteral("clave"));
    EXPECT_EQ(dialogo.mostrados[0].CboPlataformaDB, 0);
    // The dialog is hidden at least once after it answers.
    EXPECT_GE(dialogo.ocultado, 1);
}

TEST_F(Conexiones, AskingForParameters) {
    DialogoConexionGuionado dialogo;
    auto& db = gDB();

    // Cancelled: nothing is opened.
    dialogo.responder(std::nullopt);
    // A first argument of true asks for parameters before any open is tried, so cancelling leaves
    // the connection closed.
    db.OpenServerADODB(true, 3, QString(), true, true);
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn.State(), ado::adStateClosed);

    // Oracle chosen: the server is marked with "#" and the Oracle string is built.
    dialogo.responder(parametros(QStringLiteral("ORADB"), QStringLiteral("SRV"), 1));
    // No Oracle server answers here, so the open fails. The No stops the retry, and only the
    // fields set before the attempt are checked.
    dialogos.answerMessage(platform::answer::No);
    // With the fourth argument false, no administrator check runs.
    db.OpenServerADODB(true, 3, QString(), false, true);
    EXPECT_EQ(db.gServidor, QStringLiteral("#SRV"));
    EXPECT_EQ(db.gProveedor, QStringLiteral("OraOLEDB.Oracle.1"));
    EXPECT_EQ(db.gConnString,
              QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=ORADB;User Id=ORADB;Password=ORADB;"));

    // PostgreSQL chosen: the server value says so, the login follows the database's name and
    // the string is SQL Server's, which the ODBC provider takes to PostgreSQL's driver.
    for (const char* servidor : {"127.0.0.1,1", "PostgreSQL+127.0.0.1,1"}) {
        SCOPED_TRACE(servidor);
        dialogo.responder(parametros(QStringLiteral("EMPRESA"), QString::fromUtf8(servidor), 3));
        dialogos.answerMessage(platform::answer::No);
        db.OpenServerADODB(true, 3, QString(), false, true);
        EXPECT_TRUE(db.gServidor.compare(QStringLiteral("postgresql+127.0.0.1,1"), Qt::CaseInsensitive) == 0)
            << db.gServidor.toStdString();
        EXPECT_EQ(db.gProveedor, QStringLiteral("SQLOLEDB"));
        // The string embeds gServidor as stored, and the space in "Database =" is part of the
        // expected text.
        EXPECT_EQ(db.gConnString, QStringLiteral("PROVIDER=SQLOLEDB;Server=") + db.gServidor +
                                      QStringLiteral(";Database =EMPRESA;UId=EMPRESA;Pwd=EMPRESA;"));
    }

    // The local file platform opens the file typed in the database box.
    dialogo.responder(parametros(ruta, QString(), 2));
    // Platform 2 with an empty server opens the file directly. No answer is queued because no
    // failure box is expected.
    db.OpenServerADODB(true, 3, QString(), false, true);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_TRUE(db.gEsAdmin) << "without the administrator check everyone is one";
    EXPECT_EQ(db.gCnn.State(), ado::adStateOpen);
}

TEST_F(Conexiones, WithoutMessagesAFailureOnlyClearsTheFlag) {
    auto& db = gDB();
    db.gServidor = QStringLiteral("sqlite");
    db.gDBName = carpeta.file(QStringLiteral("no_existe.db"));
    // The fifth argument false keeps the failure silent, even with no answer queued.
    db.OpenServerADODB(false, 3, QString(), true, false);
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_F(Conexiones, ReopeningALostOrClosedConnection) {
    conectar();
    auto& db = gDB();
    // Closes the connection directly on gCnn, without going through gDB.
    db.gCnn.Close();
    db.ReintentaConectar();
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn.State(), ado::adStateOpen);
    // The reopen also sets a command timeout of 90 seconds.
    EXPECT_EQ(db.gCnn.CommandTimeout(), 90);
    EXPECT_TRUE(dialogos.shown().empty());

    // A missing database is not created on open (see FailedOpenAsksToTryAgainWithTheExactMessage),
    // so deleting the file makes the next reopen fail.
    QFile::remove(ruta);
    db.ReintentaConectar();
    EXPECT_FALSE(db.gOpenFlag) << "a database that cannot be reached leaves the flag down, silently";
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_F(Conexiones, LocalFileIsPickedWithTheFileDialog) {
    auto& db = gDB();
    // With the Jet provider and an empty path, OpenLocalADODB asks for the file with a file
    // dialog.
    db.gProveedor = db.pJETOLEDB40();
    dialogos.answerFile(std::nullopt);
    db.OpenLocalADODB(QString(), QStringLiteral("User ID"), QStringLiteral("Password"));
    EXPECT_EQ(db.gCnn.State(), ado::adStateClosed);
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Buscar Base de Datos"));
    EXPECT_EQ(dialogos.last().filter, QStringLiteral("Base de Datos de Microsoft Access |*.MDB"));

    dialogos.answerFile(ruta);
    // gUsuario fills the key named by the second argument, and the key named by the third argument
    // is left empty. For example, "User ID" and "Password" give ";User ID=Admin;Password=;".
    db.gUsuario = QStringLiteral("Admin");
    db.OpenLocalADODB(QString(), QStringLiteral("User ID"), QStringLiteral("Password"));
    EXPECT_EQ(db.gCnn.State(), ado::adStateOpen);
    EXPECT_EQ(db.gConnString, QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =") + ruta +
                                  QStringLiteral(";User ID=Admin;Password=;"));
}

// The provider names are fixed strings.
TEST_F(Conexiones, ProviderNames) {
    EXPECT_EQ(gDB().pJETOLEDB40(), QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
    EXPECT_EQ(gDB().pJETOLEDB35(), QStringLiteral("Microsoft.Jet.OLEDB.3.51"));
    EXPECT_EQ(gDB().pSQLOLEDB(), QStringLiteral("SQLOLEDB"));
}

// SQL Server through FreeTDS (the default driver on Linux) on a port where nothing listens: the
// driver's refusal reaches the operator in the connection error message.
TEST_F(Conexiones, FreeTdsRefusedOnAClosedPortShowsTheConnectionErrorMessage) {
    auto& db = gDB();
    // With a comma and port, and with no "sqlite", the server value selects the SQL Server string.
    db.gServidor = QStringLiteral("127.0.0.1,1");
    db.gDBName = QStringLiteral("EMPRESA");
    db.gUsuario = QStringLiteral("EMPRESA");
    db.gUserPassWord = QStringLiteral("EMPRESA");
    dialogos.answerMessage(platform::answer::No);
    db.OpenServerADODB(false, 3, QString(), true, true);
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_EQ(
        db.gConnString,
        QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1,1;Database =EMPRESA;UId=EMPRESA;Pwd=EMPRESA;"));
    ASSERT_GT(db.gCnn.Errors().Count(), 0);
    const ado::Error& error = db.gCnn.Errors().Item(0);
    // ProviderFailure is the number that the expected text below prints as -2147467259.
    EXPECT_EQ(error.Number, ado::errors::ProviderFailure);
    // FreeTDS's own number for a server it cannot reach (SYBEFCON), with the link failure state.
    EXPECT_EQ(error.SQLState, QStringLiteral("08S01"));
    EXPECT_EQ(error.NativeError, 20009);
    EXPECT_TRUE(error.Description.startsWith(QLatin1String("[FreeTDS][SQL Server]Unable to connect")))
        << error.Description.toStdString();
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.last().title, QStringLiteral(" Error de Conexion a Base de Datos"));
    // For a network server the hints change: the second suggests adding an instance name to
    // gServidor, and a third asks whether the login in gUsuario exists.
    EXPECT_EQ(
        dialogos.last().text,
        QStringLiteral(" Estado de Sql: ") + error.SQLState +
            QStringLiteral("\rNumero de Error: -2147467259\rDescripcion: ") + error.Description +
            QStringLiteral("\rCodigo Nativo: ") + QString::number(error.NativeError) +
            QStringLiteral("\r\r\nNombre de Proceso: ") + platform::executableName() +
            QStringLiteral(
                "\r\r\n\r\n1. Verifique el Usuario, contraseña y base de datos\r\n"
                "2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de la "
                "instancia, 127.0.0.1,1\\QUIRVEX\r\n3. Verifique si el inicio de sesion para el usuario "
                "EMPRESA existe\r\n\r\n\r\n"
                " - Desea Intentarlo Nuevamente??? "));
}
