/*
 * Runs program start-up: it reads the launch text, opens the main and statistics connections,
 * prepares the configuration and signs the user in. Arranque carries the run. ejecutar calls
 * leerParametros, then conectar, then repeats preparar and iniciarSesion until the sign-in
 * succeeds; a repeat happens only after iniciarSesion has connected to another database or server.
 * State is shared through DatosSesion, gDB, gDBEstadisticas and the two function-local paths
 * below. A RuntimeError or std::exception escaping the run closes the banner and ends the program
 * with status 1.
 */
#include "inicio_sesion.h"

#include "access/frm_acceso.h"
#include "commonlib/aplicacion.h"
#include "commonlib/utilidades.h"
#include "data/db_dll.h"
#include "data/global_state.h"
#include "display/dll_display.h"
#include "display/lbf_ctrl_display.h"
#include "platform/error_styles.h"
#include "platform/files.h"
#include "platform/operator_dialogs.h"
#include "platform/process.h"
#include "platform/text_rules.h"
#include "services/auditoria.h"
#include "services/configuracion.h"
#include "services/mascaras_consultas.h"

#include <QDir>
#include <QLineEdit>

namespace startup {

using data::DatosSesion;
using data::gDB;
using platform::equalsNoCase;
using platform::trimBlanks;

namespace {

// Marker in ClaveUsuario meaning the password is to be read from TA_USUARIOS; leerParametros sets
// it when the launch password equals the database name.
const QString kMarcaClave = QStringLiteral("* *");
// Number of sign-in dialogs shown after the first check fails.
constexpr int kIntentos = 3;

} // namespace

// Set by ejecutar to the help file under the application folder's htmlhelp folder; it is empty
// before start-up.
QString& ArchivoAyuda() {
    static QString archivo;
    return archivo;
}

// Set by preparar to the data file consultas.dvn.
QString& RutaMascaraConsultas() {
    static QString ruta;
    return ruta;
}

std::optional<QString> LeerClaveInicio(const QString& texto, const QString& clave, bool* sinPuntoYComa) {
    // positionNoCase is 1-based, and 0 means the key is absent.
    const qsizetype p = platform::positionNoCase(texto, clave);
    if (p == 0)
        return std::nullopt;
    const qsizetype inicio = p - 1 + clave.size(); // 0-based, just after the key
    // The search starts at the key, so the value runs up to the first ";" after it. Example:
    // "@Server=SRV1;" gives p = 1, inicio = 7, q = 12 and crudo "=SRV1", which ExtraerParte with
    // "=" and trimBlanks turn into the result.
    const qsizetype q = texto.indexOf(u';', p - 1);
    QString crudo;
    if (q < 0) {
        // The flag is set for any key without a closing ";", even when no value is returned.
        if (sinPuntoYComa)
            *sinPuntoYComa = true;
        if (!equalsNoCase(clave, QStringLiteral("@ParametroAdicional")))
            return std::nullopt;
        // Only @ParametroAdicional may lack the ";", and it then takes at most the 19 characters
        // after the key.
        crudo = texto.mid(inicio, 19);
    } else {
        // max keeps the length from going negative.
        crudo = texto.mid(inicio, std::max<qsizetype>(0, q - inicio));
    }
    return trimBlanks(commonlib::utilidades().ExtraerParte(crudo, QStringLiteral("=")));
}

ParametrosInicio LeerParametrosInicio(const QString& texto) {
    ParametrosInicio p;
    bool abierta = false;
    // Every read shares abierta, so sinPuntoYComa is true when any present key lacks its ";".
    const auto leer = [&](const char* clave) {
        return LeerClaveInicio(texto, QString::fromLatin1(clave), &abierta);
    };
    p.ParametroAdicional = leer("@ParametroAdicional").value_or(QString());
    p.Server = leer("@Server").value_or(QString());
    p.DbName = leer("@DbName").value_or(QString());
    p.Usuario = leer("@Usuario").value_or(QString());
    // These three stay optional because leerParametros treats an absent key differently from an
    // empty value.
    p.UsuarioLogeado = leer("@UsuarioLogeado");
    p.Password = leer("@Password");
    p.Caja = leer("@Caja");
    // "1" is the register of a launch text without the key; a key without its closing ";" gives
    // no value, and the register stays empty.
    if (!p.Caja && platform::positionNoCase(texto, QStringLiteral("@Caja")) > 0)
        p.Caja = QString();
    p.sinPuntoYComa = abierta;
    return p;
}

QString NormalizarServidor(const QString& Servidor) {
    // Everything up to the first "/" and from the first ":" on is dropped, so "tcp/HOST:1433"
    // becomes "HOST".
    QString servidor = Servidor;
    const qsizetype barra = servidor.indexOf(u'/');
    if (barra >= 0)
        servidor = servidor.mid(barra + 1);
    const qsizetype dosPuntos = servidor.indexOf(u':');
    if (dosPuntos >= 0)
        servidor = servidor.left(dosPuntos);
    return servidor;
}

bool ValidarUsuario(const QString& Usuario, const QString& Clave) {
    // A user named like the database (case-blind) is accepted without any password check.
    if (equalsNoCase(gDB().gDBName, Usuario)) {
        DatosSesion().UsuarioLogeado = Usuario;
        return true;
    }
    // The executable named KAMPOR looks only at rows whose SISTEMA is KAMPOR; any other name looks
    // at the qm731xa and QUIR rows.
    const QString sistemas = equalsNoCase(platform::executableName(), QStringLiteral("KAMPOR"))
                                 ? QStringLiteral("SISTEMA = 'KAMPOR'")
                                 : QStringLiteral("(SISTEMA = 'qm731xa' OR SISTEMA = 'QUIR')");
    QString sentencia = QStringLiteral("SELECT * FROM TA_USUARIOS WHERE NOMBRE = '") +
                        platform::doubleApostrophes(trimBlanks(Usuario)) + QStringLiteral("' AND ") +
                        sistemas;
    ado::Recordset usuarios;
    gDB().AbrirRecordset(sentencia, usuarios, &gDB().gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly);
    // BOF on a freshly opened forward-only recordset means no row matched.
    if (usuarios.BOF()) {
        gDB().CierraRecordset(usuarios);
        return false;
    }
    usuarios.MoveFirst();
    // The session user is set once the name is found, even when the password then fails.
    DatosSesion().UsuarioLogeado = Usuario;
    const QString guardada = commonlib::utilidades().Desencriptar(
        commonlib::utilidades().ValorNoNulo(usuarios.Fields(QStringLiteral("Password")).Value()).toText());
    gDB().CierraRecordset(usuarios);
    // The decrypted stored password is compared without regard to letter case.
    return equalsNoCase(guardada, Clave);
}

void ConectarEstadisticas() {
    auto& estadisticas = data::gDBEstadisticas();
    auto& sesion = DatosSesion();
    bool abierta = false;
    // Each step runs even when an earlier one fails, so the 90 set first stays as the timeout when
    // the statistics database cannot be reached.
    platform::runIgnoringErrors({
        [&] { sesion.TiempoEspera = 90; },
        [&] {
            if (estadisticas.gOpenFlag)
                estadisticas.gCnn.Close();
        },
        [&] {
            // The statistics connection reuses the main server, and its database, login and
            // password are all DV_ESTADISTICAS.
            estadisticas.gProveedor = gDB().pSQLOLEDB();
            estadisticas.gServidor = gDB().gServidor;
            estadisticas.gDBName = QStringLiteral("DV_ESTADISTICAS");
            estadisticas.gUsuario = QStringLiteral("DV_ESTADISTICAS");
            estadisticas.gUserPassWord = QStringLiteral("DV_ESTADISTICAS");
        },
        [&] { estadisticas.OpenServerADODB(false, 3, QString(), true, false); },
        [&] { abierta = estadisticas.gOpenFlag; },
        [&] {
            if (abierta)
                estadisticas.gCnn.setDefaultDatabase(QStringLiteral("DV_ESTADISTICAS"));
        },
        [&] {
            if (!abierta)
                return;
            sesion.TiempoEspera =
                platform::toInteger16(platform::leadingNumber(services::CfgDV(QStringLiteral("TimeOut"))));
            // A TimeOut whose leading number is 0 is written back as 0 through GrabaCfgDV, and the
            // next step then uses 90.
            if (sesion.TiempoEspera == 0)
                services::GrabaCfgDV(QStringLiteral("TimeOut"), platform::Value::fromInteger(0), QString(),
                                     false, QStringLiteral("BaseDeDatos"), true);
        },
        [&] {
            if (sesion.TiempoEspera == 0)
                sesion.TiempoEspera = 90;
        },
    });
}

namespace {

// The run of start-up, from reading the launch text to the signed-in user.
class Arranque {
public:
    Arranque(const QString& textoInicio, QString& cadenaConexion, long ubicacionCursor)
        : textoInicio_(textoInicio), cadena_(cadenaConexion), cursor_(ubicacionCursor) {}

    void ejecutar() {
        // The banner stays up through connection and sign-in; it is closed at the end of ejecutar
        // and in terminar.
        cartel_.CartelInicio(QStringLiteral("Conectando Base de Datos"), false);
        bool cancelado = false;
        cartel_.CartelMostrar(cancelado, platform::Value(QStringLiteral("Iniciando Aplicacion")),
                              platform::Value(platform::executableName()),
                              platform::Value(QStringLiteral("Espere por favor")));
        carpeta_ = commonlib::utilidades().CarpetaConBarra(platform::applicationFolder());
        ArchivoAyuda() =
            carpeta_ + QStringLiteral("htmlhelp") + QDir::separator() + QStringLiteral("vurezaraviv.chm");
        data::ConfiguracionGeneral().ColorLetra = 0;
        data::ConfiguracionGeneral().ColorFondo = 16777215;

        leerParametros();
        conectar(launchBase_, launchServidor_);
        // Loops only when iniciarSesion has just connected to another database or server, so
        // preparar runs again against it.
        for (;;) {
            preparar();
            if (iniciarSesion())
                break;
        }
        // The entry is recorded only after a successful sign-in.
        services::RegistrarIngreso(QString());
        cartel_.CartelCerrar();
    }

    void terminar(int estado) {
        cartel_.CartelCerrar();
        platform::endProgram(estado);
    }

private:
    void leerParametros() {
        // An empty textoInicio_ falls back to the platform's launch text.
        const QString texto = textoInicio_.isEmpty() ? platform::launchText() : textoInicio_;
        parametros_ = LeerParametrosInicio(texto);
        // A key without its ";" closes the banner early.
        if (parametros_.sinPuntoYComa)
            cartel_.CartelCerrar();
        auto& sesion = DatosSesion();
        sesion.ParametroAdicional = parametros_.ParametroAdicional;
        sesion.UsuarioLogeado = parametros_.UsuarioLogeado.value_or(QString());
        // A blank @UsuarioLogeado falls back to the trimmed @Usuario.
        if (trimBlanks(sesion.UsuarioLogeado).isEmpty())
            sesion.UsuarioLogeado = trimBlanks(parametros_.Usuario);
        // Without @Password, ClaveUsuario keeps its value; a password equal to @DbName becomes the
        // marker for the stored-password lookup.
        if (parametros_.Password)
            sesion.ClaveUsuario =
                equalsNoCase(*parametros_.Password, parametros_.DbName) ? kMarcaClave : *parametros_.Password;
        sesion.Caja = parametros_.Caja.value_or(QStringLiteral("1"));

        launchServidor_ = parametros_.Server;
        launchBase_ = parametros_.DbName;
        // A server starting with "#" marks Oracle: the "#" is dropped, and when the caller gave no
        // connection string one is built from @DbName, @Usuario and @Password. cadena_ is the
        // caller's variable, so the caller sees that string.
        if (!trimBlanks(launchServidor_).isEmpty() && launchServidor_.startsWith(u'#')) {
            launchServidor_ = launchServidor_.mid(1);
            if (cadena_.isEmpty())
                cadena_ = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + parametros_.DbName +
                          QStringLiteral(";User Id=") + parametros_.Usuario + QStringLiteral(";Password=") +
                          parametros_.Password.value_or(QString()) + u';';
        }
    }

    // Sets the connection parameters (login and password follow the database name) and opens the
    // main connection; ends the program when it cannot.
    void conectar(const QString& base, const QString& servidor) {
        gDB().gUsuario = base;
        gDB().gDBName = base;
        gDB().gUserPassWord = base;
        gDB().gServidor = NormalizarServidor(servidor);
        // pide is true when the server or the launch @Usuario is blank, and it is passed as
        // OpenServerADODB's first argument.
        const bool pide = trimBlanks(servidor).isEmpty() || trimBlanks(parametros_.Usuario).isEmpty();
        gDB().OpenServerADODB(pide, cursor_, cadena_, true, true);
        if (!gDB().gOpenFlag)
            terminar(1);
        ConectarEstadisticas();
        // The timeout is set after ConectarEstadisticas because that call is what fills
        // TiempoEspera.
        gDB().gCnn.setCommandTimeout(DatosSesion().TiempoEspera);
        gDB().gCnn.setIsolationLevel(ado::adXactReadUncommitted);
    }

    void preparar() {
        // Nothing is prepared without a database name.
        if (gDB().gDBName.isEmpty())
            return;
        aplicacion_.FijarCarpetaAplicacion(carpeta_);
        gDB().gCnn.setDefaultDatabase(gDB().gDBName);
        RutaMascaraConsultas() = platform::dataFile(QStringLiteral("consultas.dvn"));
        // The mask file is created only when it is missing.
        if (!platform::fileExists(RutaMascaraConsultas()))
            services::CrearMascarasConsultas(RutaMascaraConsultas());
        // The default database is set again right before CargarConfiguracion.
        gDB().gCnn.setDefaultDatabase(gDB().gDBName);
        services::CargarConfiguracion(carpeta_);
    }

    // The password lookup and the sign-in check with its three attempts. False when start-up has
    // to connect again to the database and server the operator named.
    bool iniciarSesion() {
        auto& sesion = DatosSesion();
        // With the marker, the stored password of the session user is decrypted into ClaveUsuario.
        // When the user is not found, the marker stays and the check below fails unless the user
        // is named like the database.
        if (equalsNoCase(sesion.ClaveUsuario, kMarcaClave)) {
            QString sentencia = QStringLiteral("Select * from ta_usuarios  with(nolock)  where Nombre = '") +
                                platform::doubleApostrophes(sesion.UsuarioLogeado) + u'\'';
            ado::Recordset usuario;
            gDB().AbrirRecordset(sentencia, usuario, &gDB().gCnn, ado::adOpenForwardOnly,
                                 ado::adLockReadOnly);
            if (!usuario.BOF()) {
                usuario.MoveFirst();
                sesion.ClaveUsuario = commonlib::utilidades().Desencriptar(
                    commonlib::utilidades()
                        .ValorNoNulo(usuario.Fields(QStringLiteral("Password")).Value())
                        .toText());
            }
            gDB().CierraRecordset(usuario);
        }
        if (ValidarUsuario(sesion.UsuarioLogeado, sesion.ClaveUsuario))
            return true;

        platform::MsgBox(
            QStringLiteral("El usuario o clave en la base de datos es incorrecto!\r\nIntentelo nuevamente"),
            platform::Buttons::OK, platform::Icon::Critical, QStringLiteral("Atencion!"));
        // Up to kIntentos dialogs are shown; each failed check shows a message and records a
        // failed attempt before the next.
        for (int intento = 0; intento < kIntentos; ++intento) {
            acceso::frmAcceso& dialogo = acceso::frmAccesoCargado();
            dialogo.TxtDbName->setText(gDB().gDBName);
            // The dialog opens on the platform of the server value (a PostgreSQL server's port
            // in its box).
            dialogo.MostrarServidor(gDB().gServidor);
            dialogo.TxtUserId->setText(sesion.UsuarioLogeado);
            dialogo.TxtUserPassword->setText(sesion.ClaveUsuario);
            acceso::MostrarAcceso(dialogo);
            // Cancelling the dialog ends the program with status 0.
            if (!dialogo.Aceptar)
                terminar(0);
            const QString base = dialogo.TxtDbName->text();
            const QString servidor = dialogo.ValorServidor();
            // Registering a connection from the dialog closes the main connection; it is opened
            // again before the user is checked.
            reabrirSiCerrada();
            if (ValidarUsuario(sesion.UsuarioLogeado, sesion.ClaveUsuario)) {
                // Database and server are compared case-blind with the current connection.
                if (equalsNoCase(base, gDB().gDBName) && equalsNoCase(servidor, gDB().gServidor))
                    return true;
                // Another database or server: connect there, the login following its name.
                gDB().gCnn.closeQuietly();
                // cadena_ is cleared so the earlier connection string is not passed to
                // OpenServerADODB again; returning false sends ejecutar back through preparar.
                cadena_.clear();
                conectar(base, servidor);
                return false;
            }
            platform::MsgBox(QStringLiteral("Usuario o Clave incorrecta"), platform::Buttons::OK,
                             platform::Icon::Information, QStringLiteral("Atencion"));
            QString complemento = QStringLiteral("0");
            services::RegistrarAccion(QString(), QString(), complemento, true, false, QString(),
                                      QStringLiteral("Intento de inicio de sesion fallido"), QString(),
                                      false);
        }
        platform::MsgBox(
            QStringLiteral("Demasiados intentos para iniciar sesión!\r\nComuniquese con el administrador de "
                           "sistemas"),
            platform::Buttons::OK, platform::Icon::Critical, QStringLiteral("Atencion!"));
        // After three failures the program ends with status 1.
        terminar(1);
        return false;
    }

    void reabrirSiCerrada() {
        // Only a closed main connection is reopened, using its stored connection text. When that
        // raises nothing, conectar runs again with the current names, which also reconnects
        // statistics and resets the timeout.
        if (gDB().gCnn.State() != ado::adStateClosed)
            return;
        if (platform::tryStep([] { gDB().gCnn.Open(gDB().gConnString); }))
            conectar(gDB().gDBName, gDB().gServidor);
    }

    QString textoInicio_;
    // Reference to the caller's connection string, so building or clearing it here changes the
    // caller's variable.
    QString& cadena_;
    // Passed unchanged as OpenServerADODB's second argument.
    long cursor_;
    QString carpeta_;
    ParametrosInicio parametros_;
    QString launchBase_;
    QString launchServidor_;
    // The start-up banner, opened in ejecutar and closed there or by terminar.
    display::Dll_Display cartel_;
    commonlib::Aplicacion aplicacion_;
};

} // namespace

void IniciarSesion(const QString& TextoInicio, QString& CadenaConexion, long UbicacionCursor) {
    Arranque arranque(TextoInicio, CadenaConexion, UbicacionCursor);
    try {
        arranque.ejecutar();
    } catch (const platform::RuntimeError&) {
        arranque.terminar(1);
    } catch (const std::exception&) {
        arranque.terminar(1);
    }
}

} // namespace startup
