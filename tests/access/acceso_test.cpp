// The access dialog "Control de Acceso" and the workstation's connection file, on real widgets.
#include "access/conexiones_registradas.h"
#include "access/frm_acceso.h"
#include "access/plataforma_servidor.h"
#include "commonlib/utilidades.h"
#include "data/db_dll.h"
#include "data/global_state.h"
#include "platform/files.h"
#include "support/base_postgres.h"
#include "support/dialogs_with_actions.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using acceso::frmAcceso;

namespace {

// Reads the whole file as raw bytes, so tests can compare exact on-disk content, including line
// endings and code-page bytes. A file that cannot be opened, such as one that does not exist yet,
// gives an empty array instead of a failure; that lets a test check that a refused write left
// nothing behind.
QByteArray bytesDe(const QString& ruta) {
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

// Writes the bytes verbatim and replaces any earlier content, because WriteOnly truncates. The
// ASSERT sits inside a void helper, so on failure it only returns from the helper: gtest records
// the fatal failure, but the calling test keeps running with the file unwritten.
void escribirBytes(const QString& ruta, const QByteArray& bytes) {
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write(bytes);
}

// Each test runs with BRELKATO_HOME pointed at its own temporary folder, so BASES.TXT, the ini
// file and the error log it reads or writes belong to that test. The scripted dialogs answer
// message boxes and modal dialogs in the order the test queues the answers, and they record every
// message shown.
class Acceso : public ::testing::Test {
protected:
    // The old BRELKATO_HOME is saved before it is overwritten, so TearDown can put it back. The
    // connection-file path held by acceso and the session data are emptied, so a path or signed-in
    // user left by an earlier test cannot change what this one sees.
    void SetUp() override {
        guardado_ = qgetenv("BRELKATO_HOME");
        qputenv("BRELKATO_HOME", carpeta.path().toLocal8Bit());
        bases = carpeta.file(QStringLiteral("BASES.TXT"));
        acceso::RutaConexiones().clear();
        data::DatosSesion() = {};
    }
    // An empty saved value is taken as "was unset". A variable that was set but empty therefore
    // comes back unset.
    void TearDown() override {
        acceso::RutaConexiones().clear();
        guardado_.isEmpty() ? qunsetenv("BRELKATO_HOME") : qputenv("BRELKATO_HOME", guardado_);
    }
    // Builds one line of the connection file: name, the database name twice, the enciphered
    // password and the server, ended by CRLF. For example, registro("DB1 / SRV1", "db1", "db1",
    // "SRV1:1500") gives "DB1 / SRV1,db1,db1," + cipher of "db1" + ",SRV1:1500\r\n". The third
    // field is what LeerConexiones returns as Usuario.
    QByteArray registro(const char* nombre, const char* base, const char* clave, const char* servidor) {
        return QByteArray(nombre) + ',' + base + ',' + base + ',' +
               commonlib::Utilidades().Encriptar(QString::fromUtf8(clave)).toLatin1() + ',' + servidor +
               "\r\n";
    }

    // The folder that BRELKATO_HOME names for the duration of the test.
    testing_support::TempFolder carpeta;
    // Queued answers are consumed in order. pending() counts answers not yet used, shown() lists
    // every message displayed and last() is the most recent one.
    testing_support::ScriptedDialogs dialogos;
    // Path of BASES.TXT in the test folder. The file does not exist until a test writes it or a
    // registration creates it.
    QString bases;
    // Value BRELKATO_HOME had before the test, empty when it was unset.
    QByteArray guardado_;
};

} // namespace

// The combo's item order matters: other tests compare currentIndex with the acceso::Plataforma
// constants, and one reads "PostgreSQL" as the current text.
TEST_F(Acceso, ControlsCaptionsAndTooltips) {
    frmAcceso dialogo;
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Control de Acceso"));
    EXPECT_EQ(dialogo.TxtUserId->toolTip(), QStringLiteral("Ingrese el nombre de usuario"));
    EXPECT_EQ(dialogo.TxtUserPassword->toolTip(), QStringLiteral("Ingrese la contraseña"));
    EXPECT_EQ(dialogo.TxtUserPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialogo.TxtDbName->toolTip(), QStringLiteral("ingrese el nombre de la base de datos"));
    EXPECT_EQ(dialogo.TxtServidor->toolTip(), QStringLiteral("ingrese el nombre del servidor e instancia"));
    EXPECT_EQ(dialogo.TxtPuerto->toolTip(), QStringLiteral("Ingrese el Puerto "));
    // The port box starts at SQL Server's port before any platform or record is chosen.
    EXPECT_EQ(dialogo.TxtPuerto->text(), QStringLiteral("1433"));
    // ASSERT rather than EXPECT, because the itemText checks below read four entries.
    ASSERT_EQ(dialogo.CboPlataformaDB->count(), 4);
    EXPECT_EQ(dialogo.CboPlataformaDB->itemText(0), QStringLiteral("SQL Server"));
    EXPECT_EQ(dialogo.CboPlataformaDB->itemText(1), QStringLiteral("ORACLE"));
    EXPECT_EQ(dialogo.CboPlataformaDB->itemText(2), QStringLiteral("SQLite (archivo local)"));
    EXPECT_EQ(dialogo.CboPlataformaDB->itemText(3), QStringLiteral("PostgreSQL"));
    EXPECT_EQ(dialogo.bcAceptar->text(), QStringLiteral("Conectar"));
    EXPECT_EQ(dialogo.bcCancelar->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(dialogo.CmdRegistrar->text(), QStringLiteral("Registrar"));
    EXPECT_EQ(dialogo.CmdLineaComando->text(), QStringLiteral("Crear Acceso Directo"));
    // The labels are looked up by object name, so renaming them in the form makes findChild return
    // null here.
    EXPECT_EQ(dialogo.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Usuario"));
    EXPECT_EQ(dialogo.findChild<QLabel*>(QStringLiteral("LabelConexiones"))->text(),
              QStringLiteral("Conexiones registradas"));
    // Without a connection file the list stays empty and the hints show.
    EXPECT_EQ(dialogo.lstBases->count(), 0);
    // The hint is the box's real text(), not a Qt placeholder, so code that reads these boxes gets
    // the hint when nothing was typed.
    EXPECT_EQ(dialogo.TxtUserId->text(), QStringLiteral("Ingrese el usuario"));
    EXPECT_EQ(dialogo.TxtServidor->text(), QStringLiteral("ingrese el nombre del servidor e instancia"));
}

// Two records: the first carries a port after ":", the second has none.
TEST_F(Acceso, RegisteredConnectionsFillTheBoxes) {
    escribirBytes(bases, registro("DB1 / SRV1", "db1", "db1", "SRV1:1500") +
                             registro("DB2 / SRV2", "db2", "db2", "srv2"));
    // Building the dialog reads the file at once, selects the first row and fills the boxes from
    // it.
    frmAcceso dialogo;
    ASSERT_EQ(dialogo.lstBases->count(), 2);
    EXPECT_EQ(dialogo.lstBases->currentRow(), 0);
    // "SRV1:1500" is split at the colon, giving server "SRV1" and port "1500".
    EXPECT_EQ(dialogo.TxtServidor->text(), QStringLiteral("SRV1"));
    EXPECT_EQ(dialogo.TxtPuerto->text(), QStringLiteral("1500"));
    EXPECT_EQ(dialogo.TxtDbName->text(), QStringLiteral("db1"));
    // Clave holds the password after deciphering, not the enciphered field.
    EXPECT_EQ(dialogo.Clave, QStringLiteral("db1")) << "the stored password is deciphered";
    EXPECT_EQ(dialogo.TxtUserId->text(), QStringLiteral("Ingrese el usuario")) << "cleared, then the hint";

    // AsignarDatosBase copies the now-selected record into the boxes.
    dialogo.lstBases->setCurrentRow(1);
    dialogo.AsignarDatosBase();
    EXPECT_EQ(dialogo.TxtServidor->text(), QStringLiteral("srv2"));
    // "srv2" has no ":", so nothing overwrites the port box and it keeps 1500 from the first
    // record.
    EXPECT_EQ(dialogo.TxtPuerto->text(), QStringLiteral("1500"))
        << "a server without port keeps the last port";
}

// Emptying a box puts its hint back, fully selected so that typing replaces it, and painted in the
// hint colour checked below.
TEST_F(Acceso, HintsComeBackSelectedWhenABoxIsEmptied) {
    frmAcceso dialogo;
    dialogo.TxtServidor->setText(QStringLiteral("SRV9"));
    EXPECT_EQ(dialogo.TxtServidor->text(), QStringLiteral("SRV9"));
    dialogo.TxtServidor->clear();
    EXPECT_EQ(dialogo.TxtServidor->text(), QStringLiteral("ingrese el nombre del servidor e instancia"));
    EXPECT_EQ(dialogo.TxtServidor->selectedText(), dialogo.TxtServidor->text());
    // The hint colour is compared exactly, so a change to the palette the dialog sets shows up
    // here.
    EXPECT_EQ(dialogo.TxtServidor->palette().color(QPalette::Text), QColor(2, 0, 0));
}

// The first dialog lives in its own scope and is destroyed before the second is built. Each dialog
// reads the file afresh.
TEST_F(Acceso, ConnectAndCancel) {
    escribirBytes(bases, registro("DB1 / SRV1", "db1", "db1", "SRV1"));
    // A marker user: if Cancelar wrote the typed "ANA" into the session, the check below would see
    // it.
    data::DatosSesion().UsuarioLogeado = QStringLiteral("antes");
    {
        frmAcceso dialogo;
        dialogo.TxtUserId->setText(QStringLiteral("ANA"));
        QTest::mouseClick(dialogo.bcCancelar, Qt::LeftButton);
        EXPECT_FALSE(dialogo.Aceptar);
        // Cancelar leaves Aceptar false and the session untouched, even with a user typed.
        EXPECT_EQ(data::DatosSesion().UsuarioLogeado, QStringLiteral("antes"));
    }
    frmAcceso dialogo;
    dialogo.TxtUserId->setText(QStringLiteral("ANA"));
    dialogo.TxtUserPassword->setText(QStringLiteral("clave"));
    // Conectar copies the typed user and password into DatosSesion and sets Aceptar.
    QTest::mouseClick(dialogo.bcAceptar, Qt::LeftButton);
    EXPECT_TRUE(dialogo.Aceptar);
    EXPECT_EQ(data::DatosSesion().UsuarioLogeado, QStringLiteral("ANA"));
    EXPECT_EQ(data::DatosSesion().ClaveUsuario, QStringLiteral("clave"));

    // A double click on an entry connects at once with empty user and password.
    frmAcceso otro;
    // This typed user is not used: the double-click path connects with empty credentials, so
    // UsuarioLogeado becomes empty.
    otro.TxtUserId->setText(QStringLiteral("ANA"));
    // The dialog must be shown and exposed before visualItemRect gives real coordinates and mouse
    // events reach the list's viewport.
    otro.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&otro));
    const QRect fila = otro.lstBases->visualItemRect(otro.lstBases->item(0));
    // The single click selects the row, then the double click at the same point connects.
    QTest::mouseClick(otro.lstBases->viewport(), Qt::LeftButton, {}, fila.center());
    QTest::mouseDClick(otro.lstBases->viewport(), Qt::LeftButton, {}, fila.center());
    EXPECT_TRUE(otro.Aceptar);
    EXPECT_EQ(data::DatosSesion().UsuarioLogeado, QString());
}

// The window must be active, or focus changes from key presses are not delivered and focusWidget()
// stays put.
TEST_F(Acceso, EnterMovesThroughTheBoxes) {
    frmAcceso dialogo;
    dialogo.show();
    dialogo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
    dialogo.TxtUserId->setFocus();
    // The focus order is user, password, database, server, then the Conectar button. The port box
    // is not part of this chain.
    const QWidget* orden[] = {dialogo.TxtUserPassword, dialogo.TxtDbName, dialogo.TxtServidor,
                              dialogo.bcAceptar};
    for (const QWidget* siguiente : orden) {
        // Each Return goes to whatever holds the focus, so every step depends on the one before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), siguiente);
    }
}

// AgregarConexion writes to the file that RutaConexiones() names, so the path is set first.
TEST_F(Acceso, AppendedRecordsAreByteExact) {
    acceso::RutaConexiones() = bases;
    // The fields are given with spaces around them and come out trimmed: " DB1 / SRV1 " is stored
    // as "DB1 / SRV1", and "db1 " and " db1" as "db1".
    acceso::AgregarConexion(QStringLiteral(" DB1 / SRV1 "), QStringLiteral("db1 "), QStringLiteral(" db1"),
                            QStringLiteral("db1"), QStringLiteral("SRV1:1433"));
    const QByteArray primera = "DB1 / SRV1,db1,db1," +
                               commonlib::Utilidades().Encriptar(QStringLiteral("db1")).toLatin1() +
                               ",SRV1:1433\r\n";
    EXPECT_EQ(bytesDe(bases), primera);

    // A file whose last line has no line break gets a lone carriage return first.
    escribirBytes(bases, "X / Y,x,x,k,y");
    // The file now ends "...,y" with no line break. The appended record is preceded by a bare
    // "\r", not by "\r\n".
    acceso::AgregarConexion(QStringLiteral("DB1 / SRV1"), QStringLiteral("db1"), QStringLiteral("db1"),
                            QStringLiteral("db1"), QStringLiteral("SRV1:1433"));
    EXPECT_EQ(bytesDe(bases), "X / Y,x,x,k,y\r" + primera);
    // LeerConexiones treats the lone CR as a line end, so the file still reads as two records.
    const auto leidas = acceso::LeerConexiones(bases);
    ASSERT_EQ(leidas.size(), 2u);
    EXPECT_EQ(leidas[1].Nombre, QStringLiteral("DB1 / SRV1"));
    // The stored Clave is the enciphered text. Desencriptar recovers "db1" from it.
    EXPECT_EQ(commonlib::Utilidades().Desencriptar(leidas[1].Clave), QStringLiteral("db1"));
}

// A duplicate is found even though the typed server "srv1:1500" differs in letter case from the
// stored "SRV1:1500".
TEST_F(Acceso, RegisteringAnExistingConnectionChangesNothing) {
    const QByteArray contenido = registro("DB1 / SRV1", "db1", "db1", "SRV1:1500");
    escribirBytes(bases, contenido);
    frmAcceso dialogo;
    dialogo.TxtDbName->setText(QStringLiteral("db1"));
    dialogo.TxtServidor->setText(QStringLiteral("srv1:1500"));
    // The "already exists" warning is a message box that needs an answer, so OK is queued before
    // Registrar.
    dialogos.answerMessage(platform::answer::OK);
    dialogo.Registrar();
    EXPECT_EQ(dialogos.last().text, QStringLiteral("La conexion que intenta registrar ya existe "));
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Atencion"));
    // Nothing is appended: the file is unchanged byte for byte.
    EXPECT_EQ(bytesDe(bases), contenido);
}

TEST_F(Acceso, RegisteringAnEmbeddedDatabaseStoresIt) {
    // An empty file is enough: it only has to exist for the SQLite connection to be opened.
    const QString base = carpeta.file(QStringLiteral("empresa.db"));
    {
        QFile archivo(base);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    }
    frmAcceso dialogo;
    dialogo.TxtDbName->setText(base);
    dialogo.TxtServidor->setText(QStringLiteral("sqlite"));
    // A non-numeric port such as "abc" is replaced by 1433 once Registrar has run.
    dialogo.TxtPuerto->setText(QStringLiteral("abc"));
    dialogo.Registrar();
    EXPECT_EQ(dialogo.Puerto.toLong(), 1433);
    const auto leidas = acceso::LeerConexiones(bases);
    ASSERT_EQ(leidas.size(), 1u);
    // The name is the database path in capitals plus " / SQLITE". For example, ".../empresa.db"
    // gives ".../EMPRESA.DB / SQLITE", while the Usuario field keeps the path as typed.
    EXPECT_EQ(leidas[0].Nombre, base.toUpper() + QStringLiteral(" / SQLITE"));
    EXPECT_EQ(leidas[0].Usuario, base);
    EXPECT_EQ(data::gDB().gCnn.State(), ado::adStateClosed)
        << "a registration leaves the main connection closed";
    EXPECT_EQ(dialogo.lstBases->count(), 1) << "the list is filled again";
    // Closed here as well, so the next test does not start with the global connection open.
    data::gDB().gCnn.closeQuietly();
}

// The same for a database of a PostgreSQL server, with the login the operator types (the server's
// role names keep their letter case, so the probe by the database's name in capitals finds no
// role): the record keeps the server value, quoted for its comma.
TEST_F(Acceso, RegisteringAPostgreSqlDatabaseStoresIt) {
    // BRELKATO_REQUIRE_POSTGRES receives odbc and guards the test's need for a PostgreSQL server.
    // BasePostgres then must report that it is on a server.
    QString odbc;
    BRELKATO_REQUIRE_POSTGRES(odbc);
    testing_support::BasePostgres servidor;
    ASSERT_TRUE(servidor.enServidor());
    // crear returns an empty string on success; otherwise the string is the error text, which the
    // failing ASSERT prints.
    ASSERT_EQ(
        servidor.crear(QStringLiteral("acceso_registro"), {QStringLiteral("database/postgresql/schema.sql")}),
        QString());
    frmAcceso dialogo;
    // The test database's name also serves as its login and password.
    dialogo.TxtDbName->setText(servidor.nombre());
    dialogo.TxtServidor->setText(servidor.servidor());
    dialogo.TxtUserId->setText(servidor.nombre());
    dialogo.TxtUserPassword->setText(servidor.nombre());
    dialogo.Registrar();
    // A successful registration shows no message at all; if one appears, its text is printed.
    EXPECT_TRUE(dialogos.shown().empty()) << dialogos.last().text.toStdString();
    const auto leidas = acceso::LeerConexiones(bases);
    ASSERT_EQ(leidas.size(), 1u);
    // The record's name is the database in capitals, then " / ", then the whole server value in
    // capitals.
    EXPECT_EQ(leidas[0].Nombre, QStringLiteral("ACCESO_REGISTRO / ") + servidor.servidor().toUpper());
    EXPECT_EQ(leidas[0].Base, servidor.nombre());
    EXPECT_EQ(leidas[0].Servidor, servidor.servidor());
    // The check looks for the quoted server as the last field of a CRLF-ended line.
    EXPECT_TRUE(bytesDe(bases).contains(",\"" + servidor.servidor().toUtf8() + "\"\r\n"));
    EXPECT_EQ(data::gDB().gCnn.State(), ado::adStateClosed)
        << "a registration leaves the main connection closed";

    // A database the server does not have is not registered: the connection error, not tried
    // again, then the registration's own message.
    dialogo.TxtDbName->setText(QStringLiteral("no_existe_en_el_servidor"));
    // Answers go in the order the messages appear: No to the connection error's offer to try
    // again, then OK to the registration's own failure message.
    dialogos.answerMessage(platform::answer::No);
    dialogos.answerMessage(platform::answer::OK);
    dialogo.Registrar();
    // Exactly two messages, which shows the connection was not tried a second time.
    ASSERT_EQ(dialogos.shown().size(), 2u);
    EXPECT_EQ(dialogos.shown()[0].title, QStringLiteral(" Error de Conexion a Base de Datos"));
    EXPECT_TRUE(dialogos.last().text.startsWith(QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR ")))
        << dialogos.last().text.toStdString();
    // The failed registration adds no record: the file still holds only the first one.
    EXPECT_EQ(acceso::LeerConexiones(bases).size(), 1u);
    data::gDB().gCnn.closeQuietly();
}

// BASES.TXT keeps the suite's code page: a database whose path holds letters Windows-1252 cannot
// write would be stored with "?" and be unusable when picked. The registration is refused with a
// message naming those letters, and the file is not written.
TEST_F(Acceso, RegisteringLettersTheFileCannotHoldIsRefused) {
    // This path holds letters the code page lacks (Ł, ź). The ó is one it has.
    const QString base = carpeta.file(QStringLiteral("Łódź.db"));
    {
        QFile archivo(base);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    }
    frmAcceso dialogo;
    dialogo.TxtDbName->setText(base);
    dialogo.TxtServidor->setText(QStringLiteral("sqlite"));
    dialogos.answerMessage(platform::answer::OK);
    dialogo.Registrar();
    ASSERT_EQ(dialogos.shown().size(), 1u);
    // Ź comes from the name written in capitals. The ó and its capital are not listed, because the
    // code page holds them.
    EXPECT_EQ(dialogos.last().text,
              QStringLiteral("No se puede registrar la conexion: el archivo BASES.TXT no "
                             "admite las letras Ł ź Ź. Use un nombre de base de datos y "
                             "de servidor sin ellas."));
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Atencion"));
    EXPECT_EQ(dialogos.last().icon, platform::Icon::Information);
    // The refusal happens before the file is opened for writing, so the file is never created.
    EXPECT_FALSE(QFile::exists(bases)) << bytesDe(bases).toStdString();

    // The shared procedure refuses it too, leaving a file as it was; letters of the code page
    // (ó, ñ, €) are written.
    const QByteArray antes = registro("DB1 / SRV1", "db1", "db1", "SRV1");
    escribirBytes(bases, antes);
    acceso::RutaConexiones() = bases;
    // A server value in Cyrillic letters makes AgregarConexion raise platform::RuntimeError
    // instead of writing "?" characters.
    EXPECT_THROW(acceso::AgregarConexion(QStringLiteral("X / S"), QStringLiteral("x"), QStringLiteral("x"),
                                         QStringLiteral("x"), QStringLiteral("Ѕервер")),
                 platform::RuntimeError);
    EXPECT_EQ(bytesDe(bases), antes);
    // These letters belong to the code page, so this record is written. The name is stored as
    // given, not upper-cased again.
    acceso::AgregarConexion(QStringLiteral("AÑO / S"), QStringLiteral("año€"), QStringLiteral("año€"),
                            QStringLiteral("x"), QStringLiteral("S"));
    // In the code page Ñ is byte D1, ñ is F1 and € is 80, so the record is written in that code
    // page rather than UTF-8.
    EXPECT_TRUE(bytesDe(bases).startsWith(antes + "A\xD1O / S,a\xF1o\x80,a\xF1o\x80,"));
}

// The launcher file is named after the running executable and is written into the folder passed
// in.
TEST_F(Acceso, DesktopLauncherRunsTheProgramWithItsIcon) {
    // The application folder is the test's (BRELKATO_HOME): the launcher still runs the program
    // that made it, which does not live there.
    const QString lanzador = acceso::CrearLanzadorEscritorio(carpeta.path());
    EXPECT_TRUE(lanzador.endsWith(QStringLiteral("acceso_tests.desktop")));
    const QString texto = QString::fromUtf8(bytesDe(lanzador));
    EXPECT_TRUE(texto.startsWith(QStringLiteral("[Desktop Entry]")));
    // canonicalFilePath resolves links, so the text compared matches the Exec line exactly.
    const QString programa = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    EXPECT_TRUE(texto.contains(QStringLiteral("\nExec=\"") + programa + QStringLiteral("\"\n")))
        << texto.toStdString();
    // Exec must not point at a copy under the application folder.
    EXPECT_FALSE(texto.contains(carpeta.path() + QStringLiteral("/acceso_tests")));
    // No icon file beside this program: the icon the package gives the desktop's theme; never
    // the executable itself.
    EXPECT_TRUE(texto.contains(QStringLiteral("\nIcon=brelkato\n"))) << texto.toStdString();
}

// "Crear Acceso Directo" where the desktop folder cannot be made (a file stands in its way): the
// common error dialog names the failure; Abortar leaves without a launcher, Reintentar tries again
// (here once the file is gone) and the launcher is written.
TEST_F(Acceso, CrearAccesoDirectoReportsAnUnusableDesktopAndRetries) {
    // The three variables are saved here and restored by the scope guard, even when an ASSERT
    // leaves the test early.
    const QByteArray configAnterior = qgetenv("XDG_CONFIG_HOME");
    const QByteArray tempAnterior = qgetenv("temp");
    const QByteArray tmpAnterior = qgetenv("tmp");
    // isNull, unlike the fixture's isEmpty, tells an unset variable from one set but empty, so
    // each comes back exactly as it was.
    const auto restaurar = qScopeGuard([&] {
        for (const auto& [variable, valor] : {std::pair{"XDG_CONFIG_HOME", configAnterior},
                                              std::pair{"temp", tempAnterior}, std::pair{"tmp", tmpAnterior}})
            valor.isNull() ? qunsetenv(variable) : qputenv(variable, valor);
    });
    // Both spellings point at the test folder, so whichever one the code reads lands there.
    qputenv("temp", carpeta.path().toUtf8());
    qputenv("tmp", carpeta.path().toUtf8());
    const QString configuracion = carpeta.file(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(configuracion));
    const QString estorbo = carpeta.file(QStringLiteral("estorbo"));
    const QString escritorio = estorbo + QStringLiteral("/Escritorio");
    // The desktop folder is declared under "estorbo". The user-dirs.dirs file is read from
    // XDG_CONFIG_HOME, set just below.
    escribirBytes(configuracion + QStringLiteral("/user-dirs.dirs"),
                  "XDG_DESKTOP_DIR=\"" + escritorio.toUtf8() + "\"\n");
    qputenv("XDG_CONFIG_HOME", configuracion.toUtf8());
    // "estorbo" becomes a regular file, so a folder beneath it cannot be created.
    escribirBytes(estorbo, "un archivo, no una carpeta");
    const QString lanzador = escritorio + QStringLiteral("/acceso_tests.desktop");

    frmAcceso dialogo;
    // Abort answers the error dialog the first click raises.
    dialogos.answerMessage(platform::answer::Abort);
    QTest::mouseClick(dialogo.CmdLineaComando, Qt::LeftButton);
    ASSERT_EQ(dialogos.shown().size(), 1u);
    // The text and its code come from the platform's error report; the test compares the whole
    // string.
    EXPECT_EQ(dialogos.last().text, QStringLiteral("Ha ocurrido el Siguiente Error (76) Path not found"));
    EXPECT_TRUE(dialogos.last().title.endsWith(QStringLiteral(" - Click Aviso al operador!!! - 2 ")))
        << dialogos.last().title.toStdString();
    EXPECT_EQ(dialogos.last().buttons, platform::Buttons::AbortRetryIgnore);
    EXPECT_FALSE(QFile::exists(lanzador));
    EXPECT_TRUE(QFileInfo(estorbo).isFile()) << "the file in the way is left as it was";

    // The wrapper runs the action when a message appears: it removes the obstructing file as the
    // error box shows, so the retry that follows finds the way clear.
    testing_support::DialogsWithActions acciones(dialogos);
    acciones.onMessage([&] { QFile::remove(estorbo); });
    // Retry answers the second click's error and OK answers the success message. pending() then
    // confirms that both were used.
    dialogos.answerMessage(platform::answer::Retry);
    dialogos.answerMessage(platform::answer::OK);
    QTest::mouseClick(dialogo.CmdLineaComando, Qt::LeftButton);
    // shown() accumulates over both clicks: the first click's error, the second click's error,
    // then the success message.
    ASSERT_EQ(dialogos.shown().size(), 3u) << "one failure, then the retry goes through and says where";
    EXPECT_TRUE(dialogos.last().text.endsWith(lanzador)) << dialogos.last().text.toStdString();
    EXPECT_TRUE(QFile::exists(lanzador));
    EXPECT_EQ(dialogos.pending(), 0u);
    // Each of the two errors is appended to DVERR.LOG in the test folder.
    EXPECT_EQ(bytesDe(carpeta.file(QStringLiteral("DVERR.LOG"))).count("Path not found"), 2)
        << "each failure is logged";
}

// A server written "host,port" (as SQL Server takes it) holds a comma: its fields are quoted, so
// the record reads back whole and the connection is found again.
TEST_F(Acceso, AServerWithItsPortAfterACommaRoundTrips) {
    // Both the name and the server contain a comma, the field separator.
    acceso::RutaConexiones() = bases;
    acceso::AgregarConexion(QStringLiteral("DB1 / SRV01,1433"), QStringLiteral("db1"), QStringLiteral("db1"),
                            QStringLiteral("db1"), QStringLiteral("SRV01,1433"));
    // Only the fields that hold a comma are quoted; the others are written bare.
    EXPECT_EQ(bytesDe(bases), "\"DB1 / SRV01,1433\",db1,db1," +
                                  commonlib::Utilidades().Encriptar(QStringLiteral("db1")).toLatin1() +
                                  ",\"SRV01,1433\"\r\n");
    frmAcceso dialogo;
    ASSERT_EQ(dialogo.lstBases->count(), 1);
    // The quotes are removed on reading, so the list shows the name whole.
    EXPECT_EQ(dialogo.lstBases->item(0)->text(), QStringLiteral("DB1 / SRV01,1433"));
    EXPECT_EQ(dialogo.TxtServidor->text(), QStringLiteral("SRV01,1433"));
    EXPECT_EQ(dialogo.TxtDbName->text(), QStringLiteral("db1"));
    EXPECT_EQ(dialogo.Clave, QStringLiteral("db1"));

    const QByteArray antes = bytesDe(bases);
    dialogo.TxtDbName->setText(QStringLiteral("db1"));
    // Duplicate detection also works on the quoted value and ignores letter case.
    dialogo.TxtServidor->setText(QStringLiteral("srv01,1433"));
    dialogos.answerMessage(platform::answer::OK);
    dialogo.Registrar();
    EXPECT_EQ(dialogos.last().text, QStringLiteral("La conexion que intenta registrar ya existe "));
    EXPECT_EQ(bytesDe(bases), antes);
}

// The first dialog runs before any ini file exists; the second runs after one is written.
TEST_F(Acceso, OpensCentredShowsStarsAndTheSupportLinkFromTheIni) {
    {
        frmAcceso dialogo;
        dialogo.TxtUserPassword->setText(QStringLiteral("clave"));
        // The password box echoes one star per character: five for "clave".
        EXPECT_EQ(dialogo.TxtUserPassword->displayText(), QStringLiteral("*****"));
        EXPECT_TRUE(dialogo.Label8->isHidden()) << "no support address configured, no link";
        dialogo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialogo));
        const QPoint centro = QGuiApplication::primaryScreen()->geometry().center();
        // A tolerance of two pixels (Manhattan distance) allows for rounding when the dialog is
        // centred.
        EXPECT_LE((dialogo.geometry().center() - centro).manhattanLength(), 2)
            << "centred at the size its layout gives it";
    }
    // The [Soporte] section's DireccionWeb key in the ini file of the home folder holds the
    // support address.
    escribirBytes(carpeta.file(QStringLiteral("qm731xa.ini")),
                  "[Soporte]\r\nDireccionWeb=https://soporte.example.org/brelkato\r\n");
    frmAcceso dialogo;
    // A dialog built after the ini exists shows Label8 with that address.
    EXPECT_FALSE(dialogo.Label8->isHidden());
    EXPECT_TRUE(dialogo.Label8->text().contains(QStringLiteral("https://soporte.example.org/brelkato")));
}

// Registrar connects with what was typed; when that fails and the operator chooses to try again,
// data access asks for the parameters while the dialog is still shown. The question gets a dialog
// of its own; the one that asked stays alive for the rest of its Registrar and its caller.
TEST_F(Acceso, TryingAgainFromRegistrarLeavesTheShownDialogAlive) {
    // The dialog is installed as the way data access asks for parameters. It is removed at the
    // end, so later tests never reach this local object after it is destroyed.
    acceso::DialogoConexionAcceso conexion;
    data::setDialogoConexion(&conexion);
    const QString falta = carpeta.file(QStringLiteral("no-existe.db"));
    // QPointer turns null when its dialog is deleted, so the test can watch each dialog's lifetime
    // without holding a dangling pointer.
    QPointer<frmAcceso> exterior;
    QPointer<frmAcceso> interior;
    dialogos.answerModal([&](QDialog& ventana) {
        auto& dialogo = static_cast<frmAcceso&>(ventana);
        exterior = &dialogo;
        dialogo.TxtDbName->setText(falta);
        dialogo.TxtServidor->setText(QStringLiteral("sqlite"));
        // The missing file makes the connection fail. Before Registrar returns, the queued Yes,
        // the inner modal and the OK are all used up.
        dialogo.Registrar();
        EXPECT_FALSE(exterior.isNull()) << "the dialog whose Registrar asked is still there";
        // The guard keeps a dialog that has already been deleted from being touched.
        if (exterior) {
            EXPECT_EQ(dialogo.TxtServidor->text(), QStringLiteral("sqlite"));
            dialogo.Cancelar();
        }
        // 0 is QDialog::Rejected, returned as the modal's result.
        return 0;
    });
    dialogos.answerMessage(platform::answer::Yes); // " Error de Conexion a Base de Datos": try again
    dialogos.answerModal([&](QDialog& ventana) {
        auto& dialogo = static_cast<frmAcceso&>(ventana);
        interior = &dialogo;
        EXPECT_NE(interior.data(), exterior.data());
        dialogo.Cancelar();
        return 0;
    });
    dialogos.answerMessage(platform::answer::OK); // "NO SE PUDO CONECTAR AL SERVIDOR ..."

    data::ParametrosConexion datos;
    datos.TxtDbName = QStringLiteral("EMPRESA");
    // Mostrar returns false because the outer dialog was cancelled.
    EXPECT_FALSE(conexion.Mostrar(datos));
    EXPECT_EQ(dialogos.pending(), 0u);
    // At least four messages: the connection error is the second shown and the "NO SE PUDO
    // CONECTAR" message the fourth.
    ASSERT_GE(dialogos.shown().size(), 4u);
    EXPECT_EQ(dialogos.shown()[1].title, QStringLiteral(" Error de Conexion a Base de Datos"));
    EXPECT_TRUE(dialogos.shown()[3].text.startsWith(QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR")));
    EXPECT_TRUE(interior.isNull()) << "the inner dialog lived for its question only";
    EXPECT_TRUE(exterior.isNull()) << "the dialog is unloaded once its caller has read it";
    // Cleared before the local dialog object goes out of scope.
    data::setDialogoConexion(nullptr);
    data::gDB().gCnn.closeQuietly();
}

// A server value opens the dialog on its platform, a PostgreSQL server's port in the port box;
// the boxes give the server value back, the port box's port in it.
TEST_F(Acceso, TheServerValueChoosesThePlatformAndThePortBoxGivesThePort) {
    // Each case gives a server value and the platform, server box and port box it should produce.
    struct Caso {
        const char* valor;
        int plataforma;
        const char* servidor;
        const char* puerto;
    };
    const Caso casos[] = {
        {"postgresql+127.0.0.1,55482", acceso::PlataformaPostgreSql, "127.0.0.1", "55482"},
        {"POSTGRESQL+db01", acceso::PlataformaPostgreSql, "db01", "5432"},
        {"postgresql", acceso::PlataformaPostgreSql, "localhost", "5432"},
        {"sqlite", acceso::PlataformaSqlite, "sqlite", "1433"},
        {"SRV01\\QUIRVEX", acceso::PlataformaSqlServer, "SRV01\\QUIRVEX", "1433"},
        {"#ORCL", acceso::PlataformaOracle, "#ORCL", "1433"},
    };
    for (const Caso& caso : casos) {
        frmAcceso dialogo;
        dialogo.MostrarServidor(QString::fromUtf8(caso.valor));
        EXPECT_EQ(dialogo.CboPlataformaDB->currentIndex(), caso.plataforma) << caso.valor;
        EXPECT_EQ(dialogo.TxtServidor->text(), QString::fromUtf8(caso.servidor)) << caso.valor;
        EXPECT_EQ(dialogo.TxtPuerto->text(), QString::fromUtf8(caso.puerto)) << caso.valor;
        // With the boxes untouched, ValorServidor gives back exactly the value that was shown.
        EXPECT_EQ(dialogo.ValorServidor(), QString::fromUtf8(caso.valor)) << "unchanged boxes give it back";
    }

    struct Valor {
        int plataforma;
        const char* servidor;
        const char* puerto;
        const char* valor;
    };
    // How the value is built: the host is trimmed; the port box is appended after "," only when it
    // is numeric and not 5432; a port already in the server box wins over the port box; a full
    // "postgresql+" value passes through; SQL Server ignores the port box.
    const Valor valores[] = {
        {acceso::PlataformaPostgreSql, "db01", "55482", "postgresql+db01,55482"},
        {acceso::PlataformaPostgreSql, " db01 ", "5432", "postgresql+db01"},
        {acceso::PlataformaPostgreSql, "db01", "abc", "postgresql+db01"},
        {acceso::PlataformaPostgreSql, "db01", "", "postgresql+db01"},
        {acceso::PlataformaPostgreSql, "db01,6000", "55482", "postgresql+db01,6000"},
        {acceso::PlataformaPostgreSql, "postgresql+db02,7000", "55482", "postgresql+db02,7000"},
        {acceso::PlataformaSqlServer, "SRV01", "55482", "SRV01"},
    };
    // Compares the built value for each combination of platform, server box and port box.
    for (const Valor& v : valores)
        EXPECT_EQ(acceso::ValorDelServidor(v.plataforma, QString::fromUtf8(v.servidor),
                                           QString::fromUtf8(v.puerto)),
                  QString::fromUtf8(v.valor))
            << v.servidor << " " << v.puerto;

    // Choosing PostgreSQL puts its default port in place of SQL Server's, and back.
    frmAcceso dialogo;
    // Choosing PostgreSQL swaps SQL Server's 1433 for 5432, and choosing SQL Server again swaps it
    // back.
    ASSERT_EQ(dialogo.TxtPuerto->text(), QStringLiteral("1433"));
    dialogo.CboPlataformaDB->setCurrentIndex(acceso::PlataformaPostgreSql);
    EXPECT_EQ(dialogo.TxtPuerto->text(), QStringLiteral("5432"));
    dialogo.CboPlataformaDB->setCurrentIndex(acceso::PlataformaSqlServer);
    EXPECT_EQ(dialogo.TxtPuerto->text(), QStringLiteral("1433"));
}

// Data access asks for the parameters with the server value it tried: the dialog opens on
// PostgreSQL with that port, and a port the operator types there is the one given back.
TEST_F(Acceso, TheParameterDialogOpensOnThePlatformOfTheServerValue) {
    // It is not installed as data access's dialog here: Mostrar is called directly.
    acceso::DialogoConexionAcceso conexion;
    dialogos.answerModal([&](QDialog& ventana) {
        auto& dialogo = static_cast<frmAcceso&>(ventana);
        EXPECT_EQ(dialogo.CboPlataformaDB->currentText(), QStringLiteral("PostgreSQL"));
        EXPECT_EQ(dialogo.TxtServidor->text(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(dialogo.TxtPuerto->text(), QStringLiteral("55482"));
        dialogo.TxtPuerto->setText(QStringLiteral("55483"));
        // Conectar inside the modal, which returns 1 (QDialog::Accepted).
        dialogo.Conectar();
        return 1;
    });
    // Conectar registers the connection when there is no connection file yet: its probe fails
    // on a port where no server listens, and says so.
    dialogos.answerMessage(platform::answer::No);
    // No declines to try the failed probe again, and OK closes the registration's failure message.
    dialogos.answerMessage(platform::answer::OK);
    data::ParametrosConexion datos;
    datos.TxtDbName = QStringLiteral("empresa");
    // Data access tried port 55482, so the dialog opens with 55482 in the port box.
    datos.TxtServidor = QStringLiteral("postgresql+127.0.0.1,55482");
    ASSERT_TRUE(conexion.Mostrar(datos));
    // The port typed into the box replaces the one in the server value: 55482 becomes 55483.
    EXPECT_EQ(datos.TxtServidor, QStringLiteral("postgresql+127.0.0.1,55483"));
    EXPECT_EQ(datos.CboPlataformaDB, acceso::PlataformaPostgreSql);
    data::gDB().gCnn.closeQuietly();
}

// A click into a box that holds its hint puts the caret inside the hint; the first key typed
// replaces the hint whole.
TEST_F(Acceso, TheFirstKeyReplacesAHintWhereverTheCaretStands) {
    // The window must be active so that clicks and keys reach the boxes.
    frmAcceso dialogo;
    dialogo.show();
    dialogo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
    // The same check runs on each of the three boxes that carry a hint.
    for (QLineEdit* caja : {dialogo.TxtUserId, dialogo.TxtDbName, dialogo.TxtServidor}) {
        caja->clear();
        // MensajeInicial puts the hint back into the box that was just cleared.
        dialogo.MensajeInicial(caja);
        const QString pista = caja->text();
        ASSERT_FALSE(pista.isEmpty()) << caja->objectName().toStdString();
        QTest::mouseClick(caja, Qt::LeftButton, {}, QPoint(caja->width() / 3, caja->height() / 2));
        // Position 8 lies inside each hint. With the selection removed, a plain line edit would
        // insert the keys there instead of replacing the hint.
        caja->setCursorPosition(8); // inside the hint, as the click leaves it
        caja->deselect();
        // The first key replaces the whole hint, so the box ends up holding only "GERENTE".
        QTest::keyClicks(caja, QStringLiteral("GERENTE"));
        EXPECT_EQ(caja->text(), QStringLiteral("GERENTE")) << pista.toStdString();
    }
    // Pasted, as typed.
    QGuiApplication::clipboard()->setText(QStringLiteral("EMPRESA"));
    // A paste with the caret inside the hint also replaces the whole hint.
    dialogo.TxtDbName->clear();
    dialogo.MensajeInicial(dialogo.TxtDbName);
    dialogo.TxtDbName->setCursorPosition(5);
    QTest::keyClick(dialogo.TxtDbName, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialogo.TxtDbName->text(), QStringLiteral("EMPRESA"));
    // A text of the operator's own is edited where the caret stands.
    dialogo.TxtUserId->setText(QStringLiteral("ANA"));
    // Text the operator typed is edited normally: with the caret after "A", typing "X" turns "ANA"
    // into "AXNA".
    dialogo.TxtUserId->setCursorPosition(1);
    QTest::keyClicks(dialogo.TxtUserId, QStringLiteral("X"));
    EXPECT_EQ(dialogo.TxtUserId->text(), QStringLiteral("AXNA"));
}

// The operator chooses PostgreSQL, types the host in Servidor and the port in Puerto: the
// connection is probed and registered through PostgreSQL's driver with that port, and Conectar
// connects there.
TEST_F(Acceso, RegistersAndConnectsToAPostgreSqlDatabaseWithThePortTypedInPuerto) {
    // Needs a PostgreSQL server, through the same guard as the registration test.
    QString odbc;
    BRELKATO_REQUIRE_POSTGRES(odbc);
    testing_support::BasePostgres servidor;
    ASSERT_TRUE(servidor.enServidor());
    // The test server must not use 5432, so that passing proves the port typed into Puerto is the
    // one used.
    ASSERT_NE(servidor.port(), QStringLiteral("5432")) << "the test server runs on a port of its own";
    ASSERT_EQ(
        servidor.crear(QStringLiteral("acceso_puerto"), {QStringLiteral("database/postgresql/schema.sql")}),
        QString());
    // Both dialogs are filled the same way: PostgreSQL, the host and port separately, and the
    // database name as login and password.
    const auto tipear = [&](frmAcceso& dialogo) {
        dialogo.CboPlataformaDB->setCurrentIndex(acceso::PlataformaPostgreSql);
        dialogo.TxtServidor->setText(servidor.host());
        dialogo.TxtPuerto->setText(servidor.port());
        dialogo.TxtDbName->setText(servidor.nombre());
        dialogo.TxtUserId->setText(servidor.nombre());
        dialogo.TxtUserPassword->setText(servidor.nombre());
    };
    {
        // The registering dialog is destroyed before the file is read.
        frmAcceso dialogo;
        tipear(dialogo);
        dialogo.Registrar();
        EXPECT_TRUE(dialogos.shown().empty()) << dialogos.last().text.toStdString();
    }
    const auto leidas = acceso::LeerConexiones(bases);
    ASSERT_EQ(leidas.size(), 1u);
    // The stored server value is the combined value BasePostgres reports, with the typed port
    // included.
    EXPECT_EQ(leidas[0].Servidor, servidor.servidor());
    EXPECT_EQ(leidas[0].Nombre, QStringLiteral("ACCESO_PUERTO / ") + servidor.servidor().toUpper());

    acceso::DialogoConexionAcceso conexion;
    data::setDialogoConexion(&conexion);
    // The modal is answered when OpenServerADODB asks for connection parameters.
    dialogos.answerModal([&](QDialog& ventana) {
        auto& dialogo = static_cast<frmAcceso&>(ventana);
        tipear(dialogo);
        dialogo.Conectar();
        return 1;
    });
    // Closing the connection and emptying gServidor leaves OpenServerADODB no server to use, so it
    // must ask through the dialog.
    auto& db = data::gDB();
    db.gCnn.closeQuietly();
    db.gServidor.clear();
    db.OpenServerADODB(true, 3, QString(), false, true);
    EXPECT_TRUE(db.gOpenFlag) << (dialogos.shown().empty() ? std::string()
                                                           : dialogos.last().text.toStdString());
    // The server value the dialog gave back becomes gServidor.
    EXPECT_EQ(db.gServidor, servidor.servidor());
    EXPECT_EQ(db.gCnn.State(), ado::adStateOpen);
    data::setDialogoConexion(nullptr);
    db.gCnn.closeQuietly();
}

// "Crear Acceso Directo" writes the launcher on the user's desktop folder and says where.
TEST_F(Acceso, TheShortcutButtonSaysWhereItWroteTheLauncher) {
    // HOME is pointed at the test folder and XDG_CONFIG_HOME is unset, so no user-dirs.dirs is
    // found and the desktop folder is HOME/Desktop.
    const QByteArray home = qgetenv("HOME");
    const QByteArray configuracion = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", carpeta.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    dialogos.answerMessage(platform::answer::OK);
    frmAcceso dialogo;
    QTest::mouseClick(dialogo.CmdLineaComando, Qt::LeftButton);
    // The variables are restored right after the click, before any ASSERT could leave the test
    // with HOME changed.
    qputenv("HOME", home);
    configuracion.isEmpty() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", configuracion);

    // The launcher is written under Desktop in the test folder, named after the test executable.
    const QString lanzador = carpeta.file(QStringLiteral("Desktop/acceso_tests.desktop"));
    EXPECT_TRUE(QFileInfo::exists(lanzador));
    ASSERT_EQ(dialogos.shown().size(), 1u);
    // The message puts CRLF between the sentence and the launcher's full path.
    EXPECT_EQ(dialogos.last().text, QStringLiteral("Se creó el acceso directo al programa:\r\n") + lanzador);
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Crear Acceso Directo"));
    EXPECT_EQ(dialogos.last().icon, platform::Icon::Information);
}
