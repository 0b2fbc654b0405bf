// Start-up and sign-in on the demo databases, with the operator's boxes scripted.
#include "access/conexiones_registradas.h"
#include "access/frm_acceso.h"
#include "admin/database_reader.h"
#include "admin/demo.h"
#include "commonlib/equipo.h"
#include "data/db_dll.h"
#include "data/global_state.h"
#include "platform/files.h"
#include "platform/process.h"
#include "services/menu_exes.h"
#include "startup/inicio_sesion.h"
#include "support/base_postgres.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

using data::DatosSesion;
using data::gDB;
using namespace startup;

// The value runs from "key=" to the next ";". The key is matched regardless of letter case, spaces
// around the value are dropped, and the key matches as a prefix, so "@Usuario" reads "Logeado" out
// of "@UsuarioLogeado=ANA;". A missing key gives nullopt, and a key with no closing ";" gives
// nullopt with abierta set. "@ParametroAdicional" is the exception: it takes the rest of the text,
// cut to 18 characters. An empty value is an empty string, not nullopt.
TEST(ClavesInicio, ExtractionRule) {
    struct Caso {
        const char* texto;
        const char* clave;
        std::optional<QString> valor;
        bool abierta;
    } casos[] = {
        {"@Server=SRV01;@DbName=EMPRESA;", "@Server", QStringLiteral("SRV01"), false},
        {"@server = SRV01 ;", "@Server", QStringLiteral("SRV01"), false},
        {"@DbName=EMPRESA;", "@Server", std::nullopt, false},
        {"@Server=SRV01", "@Server", std::nullopt, true},
        {"@UsuarioLogeado=ANA;", "@Usuario", QStringLiteral("Logeado"), false},
        {"@Caja=;", "@Caja", QString(), false},
        {"@ParametroAdicional=corto", "@ParametroAdicional", QStringLiteral("corto"), true},
        {"@ParametroAdicional=123456789012345678901234", "@ParametroAdicional",
         QStringLiteral("123456789012345678"), true},
        {"x;@Password=;", "@Password", QString(), false},
    };
    for (const auto& c : casos) {
        bool abierta = false;
        EXPECT_EQ(LeerClaveInicio(QString::fromUtf8(c.texto), QString::fromUtf8(c.clave), &abierta), c.valor)
            << c.texto;
        EXPECT_EQ(abierta, c.abierta) << c.texto;
    }
}

// A "tcp/" prefix and a ":port" suffix are removed. A named instance after a backslash is kept.
TEST(ClavesInicio, ServerNames) {
    EXPECT_EQ(NormalizarServidor(QStringLiteral("tcp/SRV01:1433")), QStringLiteral("SRV01"));
    EXPECT_EQ(NormalizarServidor(QStringLiteral("SRV01\\QUIRVEX")), QStringLiteral("SRV01\\QUIRVEX"));
    EXPECT_EQ(NormalizarServidor(QStringLiteral("SRV01:1500")), QStringLiteral("SRV01"));
    // A PostgreSQL server's value goes whole: its port follows a comma, not a colon.
    EXPECT_EQ(NormalizarServidor(QStringLiteral("postgresql+db01,5433")),
              QStringLiteral("postgresql+db01,5433"));
}

// With no "@Usuario" key, Usuario comes from the prefix match on "@UsuarioLogeado", as the third
// case shows. A blank logged-in user is trimmed to an empty value rather than nullopt. A server
// starting with "#" and an unterminated "@ParametroAdicional" are both kept whole.
TEST(ClavesInicio, EdgeCasesOfTheLaunchText) {
    struct Caso {
        const char* texto;
        const char* server;
        const char* usuario;
        std::optional<QString> logeado;
        std::optional<QString> password;
        std::optional<QString> caja;
        const char* adicional;
    } casos[] = {
        {"", "", "", std::nullopt, std::nullopt, std::nullopt, ""},
        {"@Server=S;@Usuario=ANA;@UsuarioLogeado= ;", "S", "ANA", QStringLiteral(""), std::nullopt,
         std::nullopt, ""},
        {"@Server=S;@UsuarioLogeado=ANA;", "S", "Logeado", QStringLiteral("ANA"), std::nullopt, std::nullopt,
         ""},
        {"@Password=;", "", "", std::nullopt, QStringLiteral(""), std::nullopt, ""},
        {"@Caja=;", "", "", std::nullopt, std::nullopt, QStringLiteral(""), ""},
        // The key as the last item without its ";": no value is taken, the register is empty
        // (not the "1" of a text without the key).
        {"@Server=S;@Caja=5", "S", "", std::nullopt, std::nullopt, QStringLiteral(""), ""},
        {"@Server=#ORA1;@DbName=D;", "#ORA1", "", std::nullopt, std::nullopt, std::nullopt, ""},
        {"@Caja=2;@ParametroAdicional=extra", "", "", std::nullopt, std::nullopt, QStringLiteral("2"),
         "extra"},
    };
    for (const auto& c : casos) {
        const auto p = LeerParametrosInicio(QString::fromUtf8(c.texto));
        EXPECT_EQ(p.Server, QString::fromUtf8(c.server)) << c.texto;
        EXPECT_EQ(p.Usuario, QString::fromUtf8(c.usuario)) << c.texto;
        EXPECT_EQ(p.UsuarioLogeado, c.logeado) << c.texto;
        EXPECT_EQ(p.Password, c.password) << c.texto;
        EXPECT_EQ(p.Caja, c.caja) << c.texto;
        EXPECT_EQ(p.ParametroAdicional, QString::fromUtf8(c.adicional)) << c.texto;
    }
}

TEST(ClavesInicio, TheLineForOtherProgramsReadsBack) {
    // Puts server, database and session values into the globals, builds the line that other
    // programs receive, and parses it back. Each field should come back unchanged.
    data::gDB().gServidor = QStringLiteral("SRV01");
    data::gDB().gDBName = QStringLiteral("EMPRESA");
    DatosSesion().UsuarioLogeado = QStringLiteral("ANA");
    DatosSesion().ClaveUsuario = QStringLiteral("secreta");
    DatosSesion().Caja = QStringLiteral("3");
    const QString linea = services::LineaParametrosMenu(QStringLiteral("otro"));
    const auto p = LeerParametrosInicio(linea);
    EXPECT_EQ(p.Server, QStringLiteral("SRV01")) << linea.toStdString();
    EXPECT_EQ(p.DbName, QStringLiteral("EMPRESA"));
    EXPECT_EQ(p.UsuarioLogeado, QStringLiteral("ANA"));
    EXPECT_EQ(p.Password, QStringLiteral("secreta"));
    EXPECT_EQ(p.Caja, QStringLiteral("3"));
    EXPECT_EQ(p.ParametroAdicional, QStringLiteral("otro"));
    // Resets the globals so that later tests start from an empty session. Only EXPECTs come before
    // this point, so the reset always runs.
    data::gDB().gServidor.clear();
    data::gDB().gDBName.clear();
    DatosSesion() = {};
}

TEST(ClavesInicio, ReadInTheirOrderWithTheirDefaults) {
    auto p = LeerParametrosInicio(QStringLiteral("@Server=S;@DbName=D;@Usuario=U;@Password=d;"));
    EXPECT_EQ(p.Server, QStringLiteral("S"));
    EXPECT_EQ(p.Usuario, QStringLiteral("U"));
    EXPECT_EQ(p.UsuarioLogeado, std::nullopt);
    EXPECT_EQ(p.Password, QStringLiteral("d"));
    EXPECT_EQ(p.Caja, std::nullopt);
    // Reuses p, so the second parse must overwrite every field. An empty text yields an empty
    // server and sinPuntoYComa false.
    p = LeerParametrosInicio(QString());
    EXPECT_TRUE(p.Server.isEmpty());
    EXPECT_FALSE(p.sinPuntoYComa);
}

namespace {

// The end-program hook throws this, carrying the exit status. Ending the program then unwinds out
// of IniciarSesion instead of stopping the test process.
struct ProgramaTerminado {
    int estado;
};

class InicioSesion : public ::testing::Test {
protected:
    // The environment variable is redirected before createDemo, so the demo databases and the
    // connection file live in this test's folder. Connections, the open flag, the provider and the
    // session are globals shared by all tests, so they are reset here. The hook and the connection
    // dialog are installed last.
    void SetUp() override {
        guardado_ = qgetenv("BRELKATO_HOME");
        qputenv("BRELKATO_HOME", carpeta.path().toLocal8Bit());
        demo = admin::createDemo(carpeta.path());
        acceso::RutaConexiones().clear(); // the connection file of this test's application folder
        gDB().gCnn.closeQuietly();
        data::gDBEstadisticas().gCnn.closeQuietly();
        gDB().gOpenFlag = false;
        gDB().gProveedor.clear();
        DatosSesion() = {};
        platform::setEndProgramHook([](int estado) { throw ProgramaTerminado{estado}; });
        data::setDialogoConexion(&dialogoConexion);
    }
    // Undoes SetUp: it unregisters the dialog, unloads the access form, removes the hook and
    // closes both connections. An empty saved value is treated as not set and the variable is
    // unset.
    void TearDown() override {
        data::setDialogoConexion(nullptr);
        acceso::DescargarfrmAcceso();
        platform::setEndProgramHook({});
        gDB().gCnn.closeQuietly();
        data::gDBEstadisticas().gCnn.closeQuietly();
        guardado_.isEmpty() ? qunsetenv("BRELKATO_HOME") : qputenv("BRELKATO_HOME", guardado_);
    }

    // Names the same user as @Usuario and @UsuarioLogeado, and ends with ";" so every key, the
    // password included, is terminated.
    QString texto(const QString& usuario, const QString& clave) {
        return QStringLiteral("@Server=sqlite;@DbName=") + demo.mainFile + QStringLiteral(";@Usuario=") +
               usuario + QStringLiteral(";@UsuarioLogeado=") + usuario + QStringLiteral(";@Password=") +
               clave + u';';
    }
    // Runs start-up; the status the program ended with, or std::nullopt when it signed in.
    std::optional<int> iniciar(const QString& textoInicio) {
        // cadena receives an output of IniciarSesion that these tests do not check.
        QString cadena;
        try {
            IniciarSesion(textoInicio, cadena, 3);
        } catch (const ProgramaTerminado& fin) {
            return fin.estado;
        }
        return std::nullopt;
    }
    // The operator types into the access dialog and presses Conectar (or Cancelar).
    void operador(const QString& usuario, const QString& clave, bool conecta = true) {
        // Queues a handler that runs when the modal dialog opens, so the values are captured by
        // copy. The dynamic_cast throws if a different dialog appears. Returning result() lets the
        // scripted modal report whatever Conectar or Cancelar decided.
        dialogos.answerModal([=](QDialog& ventana) {
            auto& acceso = dynamic_cast<acceso::frmAcceso&>(ventana);
            EXPECT_EQ(acceso.windowTitle(), QStringLiteral("Control de Acceso"));
            acceso.TxtUserId->setText(usuario);
            acceso.TxtUserPassword->setText(clave);
            if (conecta)
                acceso.Conectar();
            else
                acceso.Cancelar();
            return acceso.result();
        });
    }

    // Declared members are built before SetUp and destroyed after TearDown, so the temporary
    // folder outlives the demo databases and the dialogs.
    testing_support::TempFolder carpeta;
    testing_support::ScriptedDialogs dialogos;
    acceso::DialogoConexionAcceso dialogoConexion;
    admin::DemoDatabases demo;
    QByteArray guardado_;
};

} // namespace

TEST_F(InicioSesion, SignsInFromTheLaunchText) {
    // The launch text carries both a correct user and a password, so sign-in needs no box. The
    // caja from the text reaches the session, and the default query mask file is written in the
    // application folder.
    EXPECT_EQ(iniciar(texto(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")) + QStringLiteral("@Caja=3;")),
              std::nullopt);
    EXPECT_TRUE(gDB().gOpenFlag);
    EXPECT_EQ(gDB().gCnn.State(), ado::adStateOpen);
    EXPECT_EQ(DatosSesion().UsuarioLogeado, QStringLiteral("ADMIN"));
    EXPECT_EQ(DatosSesion().Caja, QStringLiteral("3"));
    EXPECT_TRUE(gDB().gEsAdmin);
    EXPECT_GT(DatosSesion().TiempoEspera, 0);
    EXPECT_TRUE(platform::fileExists(carpeta.file(QStringLiteral("consultas.dvn"))))
        << "the default query masks";
    EXPECT_TRUE(dialogos.shown().empty());
}

// The same launch text naming a PostgreSQL server: the value passes whole through start-up, the
// login follows the database's name, the user is checked on the server.
TEST_F(InicioSesion, SignsInOnAPostgreSqlServer) {
    QString compartido;
    // The macro receives compartido and is expected to end the test when no PostgreSQL server is
    // available.
    BRELKATO_REQUIRE_POSTGRES(compartido);
    testing_support::BasePostgres servidor;
    ASSERT_TRUE(servidor.enServidor());
    // The process id in the database name keeps concurrent runs from sharing a database.
    const QString fallo =
        servidor.crear(QStringLiteral("brk_inicio_%1").arg(QCoreApplication::applicationPid()), {});
    ASSERT_TRUE(fallo.isEmpty()) << fallo.toStdString();
    const admin::ServerDemo enServidor = admin::createServerDemo(servidor.servidor(), servidor.nombre());
    EXPECT_EQ(iniciar(enServidor.launchText.trimmed()), std::nullopt);
    EXPECT_TRUE(gDB().gOpenFlag);
    EXPECT_EQ(gDB().gServidor, servidor.servidor());
    EXPECT_TRUE(gDB().gConnString.contains(servidor.servidor())) << gDB().gConnString.toStdString();
    EXPECT_EQ(DatosSesion().UsuarioLogeado, QStringLiteral("ADMIN"));
    EXPECT_TRUE(gDB().gEsAdmin);
    EXPECT_TRUE(dialogos.shown().empty());
    gDB().gCnn.closeQuietly();
}

TEST_F(InicioSesion, MissingStatisticsAndAnExistingMaskFile) {
    // Without the statistics database, TiempoEspera falls back to 90. The mask file is written in
    // upper case but read back in lower case, and the existing file is kept as it is.
    QFile::remove(demo.statisticsFile);
    platform::writeTextLines(carpeta.file(QStringLiteral("CONSULTAS.DVN")), {QStringLiteral("propia")});
    EXPECT_EQ(iniciar(texto(QStringLiteral("ADMIN"), QStringLiteral("admin"))), std::nullopt);
    EXPECT_EQ(DatosSesion().TiempoEspera, 90);
    EXPECT_EQ(platform::readTextLines(carpeta.file(QStringLiteral("consultas.dvn"))),
              QStringList{QStringLiteral("propia")})
        << "an existing mask file is neither read nor changed";
}

// Because a folder holds the mask file's name, start-up ends with status 1 and shows no box.
TEST_F(InicioSesion, AMaskFileThatCannotBeWrittenEndsTheProgramSilently) {
    // A folder where the file should be: the default masks cannot be written there.
    QDir(carpeta.path()).mkdir(QStringLiteral("consultas.dvn"));
    EXPECT_EQ(iniciar(texto(QStringLiteral("ADMIN"), QStringLiteral("admin"))), 1);
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_F(InicioSesion, TheDatabaseNamedUserSignsInWithAnyPassword) {
    // The user is the database file name in lower case. The password "cualquiera" is still
    // accepted.
    const QString texto = QStringLiteral("@Server=sqlite;@DbName=") + demo.mainFile +
                          QStringLiteral(";@Usuario=") + demo.mainFile.toLower() +
                          QStringLiteral(";@Password=cualquiera;");
    EXPECT_EQ(iniciar(texto), std::nullopt);
    EXPECT_EQ(DatosSesion().UsuarioLogeado, demo.mainFile.toLower());
}

TEST_F(InicioSesion, PasswordEqualToTheDatabaseIsTakenFromTheUserTable) {
    // "@Password" equal to "@DbName" marks the password to be read from the user's row.
    const QString texto = QStringLiteral("@Server=sqlite;@DbName=") + demo.mainFile +
                          QStringLiteral(";@Usuario=OPERADOR;@Password=") + demo.mainFile.toUpper() + u';';
    EXPECT_EQ(iniciar(texto), std::nullopt);
    EXPECT_EQ(DatosSesion().UsuarioLogeado, QStringLiteral("OPERADOR"));
    // The session password is the one read from the OPERADOR row, and that user is not an
    // administrator.
    EXPECT_EQ(DatosSesion().ClaveUsuario, QStringLiteral("operador"));
    EXPECT_FALSE(gDB().gEsAdmin);
}

TEST_F(InicioSesion, AWrongPasswordIsCorrectedInTheAccessDialog) {
    // Two answers are queued in order: OK for the wrong-password box, then the dialog in which the
    // operator types the right password.
    dialogos.answerMessage(platform::answer::OK);
    operador(QStringLiteral("OPERADOR"), QStringLiteral("OPERADOR"));
    EXPECT_EQ(iniciar(texto(QStringLiteral("OPERADOR"), QStringLiteral("mala"))), std::nullopt);
    EXPECT_EQ(DatosSesion().UsuarioLogeado, QStringLiteral("OPERADOR"));
    EXPECT_EQ(gDB().gCnn.State(), ado::adStateOpen)
        << "open again after the dialog registered the connection";
    const auto& primera = dialogos.shown().front();
    EXPECT_EQ(
        primera.text,
        QStringLiteral("El usuario o clave en la base de datos es incorrecto!\r\nIntentelo nuevamente"));
    EXPECT_EQ(primera.title, QStringLiteral("Atencion!"));
    EXPECT_TRUE(platform::fileExists(carpeta.file(QStringLiteral("BASES.TXT"))))
        << "Conectar registers the connection on a workstation without a connection file";
}

TEST_F(InicioSesion, ThreeRefusalsEndTheProgram) {
    // Answers are queued in the order the boxes appear. The first OK is for the refusal before the
    // dialog. Each of the three attempts then takes a dialog answer and an OK for "Usuario o Clave
    // incorrecta", and a last OK goes to the box about too many attempts. Start-up then ends with
    // status 1.
    dialogos.answerMessage(platform::answer::OK);
    for (int i = 0; i < 3; ++i) {
        operador(QStringLiteral("OPERADOR"), QStringLiteral("otra"));
        dialogos.answerMessage(platform::answer::OK);
    }
    dialogos.answerMessage(platform::answer::OK);
    EXPECT_EQ(iniciar(texto(QStringLiteral("OPERADOR"), QStringLiteral("mala"))), 1);
    QStringList textos;
    for (const auto& caja : dialogos.shown()) {
        if (caja.kind == testing_support::ScriptedDialogs::Kind::Message)
            textos << caja.text;
    }
    EXPECT_EQ(textos.count(QStringLiteral("Usuario o Clave incorrecta")), 3);
    EXPECT_EQ(
        textos.last(),
        QStringLiteral(
            "Demasiados intentos para iniciar sesión!\r\nComuniquese con el administrador de sistemas"));

    // Each refusal in the dialog leaves its audit row; the refusal before the dialog leaves none.
    const auto acciones = admin_testing::queryRows(
        demo.mainFile, QStringLiteral("SELECT TC, IdComprobante, IdComplemento, Tipo_accion, Usuario, PC, "
                                      "SYSTEMUSER, Proceso, ProcesoLote, Cuenta, FECHAHORA FROM "
                                      "V_MV_CPTEACCIONES ORDER BY Id"));
    // Three audit rows, one per dialog refusal. The first ten columns are fixed: an empty TC of
    // four spaces, the user, this machine's name, a fixed process text and the executable name
    // plus a space. Only FECHAHORA varies.
    ASSERT_EQ(acciones.size(), 3);
    for (const QStringList& fila : acciones) {
        EXPECT_EQ(fila.mid(0, 10),
                  (QStringList{QStringLiteral("    "), QString(""), QStringLiteral("0"), QStringLiteral("A"),
                               QStringLiteral("OPERADOR"), commonlib::Equipo().NombreEquipo(),
                               QStringLiteral("Intento de inicio de sesion fallido"),
                               platform::executableName() + u' ', QString(""), QString("")}));
        EXPECT_FALSE(fila[10].isEmpty()) << "the time of the attempt";
    }
}

TEST_F(InicioSesion, AnotherDatabaseTypedInTheDialogIsConnectedTo) {
    // The operator names another database on the same server: start-up connects there and checks
    // the user again there, instead of staying on the database of the launch text.
    const QString otra = carpeta.file(QStringLiteral("otra.db"));
    // A copy of the demo database, given a table of its own, lets the final query show which
    // database is open.
    ASSERT_TRUE(QFile::copy(demo.mainFile, otra));
    EXPECT_EQ(admin_testing::tryExecute(otra, QStringLiteral("CREATE TABLE SOLO_EN_LA_OTRA (x int)")),
              QString());
    // Writes an empty connection file in the application folder before start-up.
    platform::writeTextLines(carpeta.file(QStringLiteral("BASES.TXT")), {});
    dialogos.answerMessage(platform::answer::OK);
    dialogos.answerModal([&](QDialog& ventana) {
        auto& acceso = dynamic_cast<acceso::frmAcceso&>(ventana);
        EXPECT_EQ(acceso.TxtServidor->text(), QStringLiteral("sqlite"));
        acceso.TxtDbName->setText(otra);
        acceso.TxtUserId->setText(QStringLiteral("OPERADOR"));
        acceso.TxtUserPassword->setText(QStringLiteral("operador"));
        acceso.Conectar();
        return acceso.result();
    });
    EXPECT_EQ(iniciar(texto(QStringLiteral("OPERADOR"), QStringLiteral("mala"))), std::nullopt);
    EXPECT_EQ(gDB().gDBName, otra);
    // Stays at -1 if the query throws, since a missing table makes the query fail. A count of 0
    // therefore proves the table exists on the open connection.
    long filas = -1;
    try {
        ado::Recordset rs = gDB().gCnn.Execute(QStringLiteral("SELECT COUNT(*) FROM SOLO_EN_LA_OTRA"));
        filas = rs.Fields(0).Value().toLong();
    } catch (const platform::RuntimeError&) {
    }
    EXPECT_EQ(filas, 0) << "the open connection is the other database's";
}

TEST_F(InicioSesion, AnotherServerTypedInTheDialogIsConnectedTo) {
    // The same database on another server (here one where nothing listens): start-up tries that
    // server, and ends when it cannot connect, instead of signing in on the launch text's server.
    platform::writeTextLines(carpeta.file(QStringLiteral("BASES.TXT")), {});
    dialogos.answerMessage(platform::answer::OK);
    dialogos.answerModal([&](QDialog& ventana) {
        auto& acceso = dynamic_cast<acceso::frmAcceso&>(ventana);
        EXPECT_EQ(acceso.TxtDbName->text(), demo.mainFile);
        // Port 1 after the comma on the loopback address, where no server listens.
        acceso.TxtServidor->setText(QStringLiteral("127.0.0.1,1"));
        acceso.TxtUserId->setText(QStringLiteral("OPERADOR"));
        acceso.TxtUserPassword->setText(QStringLiteral("operador"));
        acceso.Conectar();
        return acceso.result();
    });
    // "No" answers the connection-error question, and start-up then ends with status 1 while
    // keeping the server typed in the dialog.
    dialogos.answerMessage(platform::answer::No);
    EXPECT_EQ(iniciar(texto(QStringLiteral("OPERADOR"), QStringLiteral("mala"))), 1);
    EXPECT_EQ(gDB().gServidor, QStringLiteral("127.0.0.1,1"));
    EXPECT_EQ(dialogos.last().title, QStringLiteral(" Error de Conexion a Base de Datos"));
}

TEST_F(InicioSesion, CancellingTheDialogEndsTheProgramSilently) {
    dialogos.answerMessage(platform::answer::OK);
    operador(QString(), QString(), false);
    // Cancelar ends the program with status 0. The only two boxes are the refusal message and the
    // access dialog.
    EXPECT_EQ(iniciar(texto(QStringLiteral("OPERADOR"), QStringLiteral("mala"))), 0);
    EXPECT_EQ(dialogos.shown().size(), 2u);
}

TEST_F(InicioSesion, AMissingDatabaseEndsTheProgramAfterTheConnectionQuestion) {
    // A database file that does not exist triggers the connection question. Answering "No" ends
    // the program with status 1.
    dialogos.answerMessage(platform::answer::No);
    const QString texto = QStringLiteral("@Server=sqlite;@DbName=") +
                          carpeta.file(QStringLiteral("no_existe.db")) +
                          QStringLiteral(";@Usuario=ADMIN;@Password=admin;");
    EXPECT_EQ(iniciar(texto), 1);
    EXPECT_EQ(dialogos.last().title, QStringLiteral(" Error de Conexion a Base de Datos"));
}

TEST_F(InicioSesion, WithoutServerTheParametersAreAsked) {
    // No server in the launch text: data access asks for the connection through the dialog.
    dialogos.answerModal([&](QDialog& ventana) {
        auto& acceso = dynamic_cast<acceso::frmAcceso&>(ventana);
        acceso.TxtServidor->setText(QStringLiteral("sqlite"));
        acceso.TxtDbName->setText(demo.mainFile);
        acceso.TxtUserId->setText(QStringLiteral("ADMIN"));
        acceso.TxtUserPassword->setText(QStringLiteral("admin"));
        acceso.Conectar();
        return acceso.result();
    });
    // Only "@Usuario" is in the launch text. The dialog handler supplies server, database, user
    // and password, and no message box is queued.
    EXPECT_EQ(iniciar(QStringLiteral("@Usuario=ADMIN;")), std::nullopt);
    EXPECT_EQ(gDB().gDBName, demo.mainFile);
    EXPECT_EQ(DatosSesion().UsuarioLogeado, QStringLiteral("ADMIN"));
}
