// Registering the current connection in the workstation's connection file, probing a login, and
// the desktop shortcut to the program.
#include "conexiones_registradas.h"
#include "frm_acceso.h"
#include "plataforma_servidor.h"

#include "commonlib/utilidades.h"
#include "data/db_dll.h"
#include "platform/error_styles.h"
#include "platform/files.h"
#include "platform/operator_dialogs.h"
#include "platform/process.h"
#include "platform/text_rules.h"
#include "services/gestion_errores.h"
#include "services/servicios.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>

namespace acceso {

using data::gDB;
using platform::trimBlanks;

// Points ArchivoBases at the workstation's connection file and, only when that file does not exist
// yet, registers the connection in the boxes, so the first run creates it.
void frmAcceso::RegistrarBases() {
    ArchivoBases = ArchivoConexiones();
    if (!services::ExisteArchivo(ArchivoBases))
        Registrar();
}

// Probes a login on the shared gDB connection: any open connection is closed first, so gDB is left
// closed after the probe whatever its outcome. Any raised error clears the result through the
// handler.
bool frmAcceso::ExisteBaseDeDatos(const QString& Servidor, const QString& Dbname, const QString& Usuario,
                                  const QString& Password, const QString& Proveedor) {
    bool resultado = true;
    const auto fallo = [&](const platform::RuntimeError&) {
        resultado = false;
        return platform::AnswerNext;
    };
    platform::runTrapped(std::vector<platform::Step>{[&] {
                                                         if (gDB().gOpenFlag)
                                                             gDB().gCnn.Close();
                                                     },
                                                     [&] {
                                                         gDB().gCnn.Open(
                                                             QStringLiteral("PROVIDER=") + Proveedor +
                                                                 QStringLiteral(";Server=") + Servidor +
                                                                 QStringLiteral(";Database =") + Dbname +
                                                                 QStringLiteral(";UId=") + Usuario +
                                                                 QStringLiteral(";Pwd=") + Password + u';',
                                                             QString(), QString(), ado::adCmdUnspecified);
                                                     },
                                                     [&] {
                                                         // Closes only after an open that did not fail; a
                                                         // failed open left nothing to close.
                                                         if (resultado)
                                                             gDB().gCnn.Close();
                                                     }},
                         fallo);
    return resultado;
}

namespace {

// Errors of the registration that only mean a service was already running or already closed.
bool errorSinConsecuencia(long numero) {
    return numero == ado::errors::ObjectClosed || numero == -2147023840 || numero == 1056 || numero == 440 ||
           numero == 20480;
}

// Harmless numbers let the steps go on; any other error is shown to the operator and ends the
// registration part.
int avisarFalloRegistro(const platform::RuntimeError& error) {
    if (errorSinConsecuencia(error.Number))
        return platform::AnswerNext;
    const QString numero =
        error.Number >= 0 ? u' ' + QString::number(error.Number) : QString::number(error.Number);
    platform::MsgBox(QStringLiteral("SQL Server start failed.  \rSQL-DMO error:  ") + numero + u' ' +
                         error.Description,
                     platform::Buttons::OK, platform::Icon::None, QString());
    return platform::AnswerAbort;
}

} // namespace

// Each registration step returns true to go on or false to stop. A step stopping because of its
// own check sets terminado, which skips the ODBC hand-over, the close and the list refresh. A
// failure trapped by avisarFalloRegistro leaves terminado false, so those still run.
void frmAcceso::Registrar() {
    QString nombre;
    QString servidor;
    QString base;
    bool registrado = false;
    bool terminado = false; // stopped by the action itself: already registered, or no connection
    const commonlib::Utilidades util;

    // Up to the registration itself; a failure there that matters ends this part and the
    // hand-over, the close and the list follow.
    const std::vector<platform::FinalStep> registro{
        [&] {
            // The name keeps only what precedes a ":" in the server value, uppercased. Example:
            // database "ventas" on "srv1:2000" gives "VENTAS / SRV1"; a PostgreSQL value
            // "postgresql+db1,5433" has no colon and is kept whole.
            QString servidorNombre = trimBlanks(ValorServidor()).toUpper();
            const qsizetype dosPuntos = servidorNombre.indexOf(u':');
            if (dosPuntos >= 0)
                servidorNombre = servidorNombre.left(dosPuntos);
            nombre = trimBlanks(TxtDbName->text()).toUpper() + QStringLiteral(" / ") + servidorNombre;
            return true;
        },
        [&] {
            // BASES.TXT keeps the suite's code page: a letter it cannot hold would be stored as "?"
            // and the connection could not be picked again. Refused before anything is tried.
            const QString letras =
                LetrasNoAdmitidas({trimBlanks(TxtDbName->text()), trimBlanks(TxtServidor->text()), nombre});
            if (letras.isEmpty())
                return true;
            platform::MsgBox(AvisoLetrasNoAdmitidas(letras), platform::Buttons::OK,
                             platform::Icon::Information, QStringLiteral("Atencion"));
            terminado = true;
            return false;
        },
        [&] {
            // The duplicate check reads Servidor after DatosBase(nombre); clearing it first keeps
            // a value left from an earlier selection from counting as a duplicate.
            Servidor.clear();
            DatosBase(nombre);
            if (trimBlanks(Servidor).isEmpty())
                return true;
            platform::MsgBox(QStringLiteral("La conexion que intenta registrar ya existe "),
                             platform::Buttons::OK, platform::Icon::Information, QStringLiteral("Atencion"));
            terminado = true;
            return false;
        },
        [&] {
            // A port that converts to zero is stored as the long 1433; any other number is stored
            // as a double.
            const double puerto = util.TextoANumero(TxtPuerto->text()).toDouble();
            Puerto = puerto == 0.0 ? platform::Value::fromLong(1433) : platform::Value::fromDouble(puerto);
            return true;
        },
        [&] {
            // The boxes are trimmed in place before ValorServidor reads them, so the value
            // connected to and registered carries no surrounding blanks.
            for (QLineEdit* box : {TxtServidor, TxtUserId, TxtUserPassword, TxtDbName})
                box->setText(trimBlanks(box->text()));
            // On PostgreSQL the port box's port is part of the server value used and registered.
            servidor = ValorServidor();
            base = TxtDbName->text();
            return true;
        },
        [&] {
            // The probe uses the uppercased database name as database, user and password. If that
            // login opens, the connection is registered at once and the typed-credential steps
            // below are skipped.
            const QString login = base.toUpper();
            // A PostgreSQL server is probed through PostgreSQL's driver, never SQL Server's.
            const QString proveedor = CboPlataformaDB->currentIndex() == PlataformaPostgreSql
                                          ? QStringLiteral("PostgreSQL")
                                          : QStringLiteral("SQLOLEDB");
            if (ExisteBaseDeDatos(servidor, login, login, login, proveedor)) {
                AgregarConexion(nombre, base, base, base, servidor);
                registrado = true;
            }
            return true;
        },
        [&] {
            // The probe failed: gDB is loaded with the trimmed boxes and opened with the
            // operator's own user and password.
            if (registrado)
                return true;
            if (gDB().gOpenFlag)
                gDB().gCnn.closeQuietly();
            gDB().gServidor = servidor;
            gDB().gUsuario = TxtUserId->text();
            gDB().gUserPassWord = TxtUserPassword->text();
            gDB().gDBName = base;
            gDB().OpenServerADODB(false, 3, QString(), true, true);
            return true;
        },
        [&] {
            if (registrado)
                return true;
            // gOpenFlag tells whether that open succeeded; if not, the operator is warned and the
            // action ends without refreshing the list.
            if (!gDB().gOpenFlag) {
                platform::MsgBox(QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR ") + servidor +
                                     QStringLiteral(" VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO"),
                                 platform::Buttons::OK, platform::Icon::Information,
                                 QStringLiteral("AVISO AL OPERADOR"));
                terminado = true;
                return false;
            }
            // Registered only after a real connection with the typed credentials.
            AgregarConexion(nombre, base, base, base, servidor);
            return true;
        },
    };
    platform::runTrapped(registro, avisarFalloRegistro);
    if (terminado)
        return;

    const std::vector<platform::Step> cierre{
        [&] {
            // The hand-over runs only when ODBC.exe exists in the application folder, its name
            // matched case-blind. It is started detached with the server value and gDB's database
            // name.
            const QString carpeta = util.CarpetaConBarra(platform::applicationFolder());
            const QString programa = platform::resolveCaseBlind(carpeta + QStringLiteral("ODBC.exe"));
            if (!platform::fileExists(programa))
                return;
            QProcess::startDetached(programa, {QStringLiteral("Server=") + servidor + QStringLiteral(";DB=") +
                                               gDB().gDBName + u';'});
        },
        [&] { gDB().gCnn.Close(); },
        [&] { llenarlist(); },
    };
    platform::runTrapped(cierre, avisarFalloRegistro);
}

namespace {
// The program's icon beside its executable (a folder install and the package both put it there),
// else the icon the package gives the desktop's icon theme.
QString iconoDelPrograma(const QString& ejecutable) {
    // Looks for the icon in the executable's own folder, the file name matched case-blind.
    const QString icono =
        platform::resolveCaseBlind(platform::withTrailingSeparator(QFileInfo(ejecutable).absolutePath()) +
                                   QStringLiteral("dorvane.ico"));
    // Otherwise the launcher names the icon by theme name instead of a path.
    return platform::fileExists(icono) ? icono : QStringLiteral("brelkato");
}
} // namespace

QString CrearLanzadorEscritorio(const QString& carpetaEscritorio) {
    // The trimmed executable name gives both the launcher's file name and its Name entry.
    const QString programa = trimBlanks(platform::executableName());
    // The running program itself: BRELKATO_HOME moves the application's files, not the program.
    const QString ejecutable = platform::executableFile();
    // Truncate replaces a launcher already made by an earlier run.
    const QString ruta = QDir(carpetaEscritorio).filePath(programa + QStringLiteral(".desktop"));
    QFile archivo(ruta);
    // The error carries Qt's message and the launcher's path.
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw platform::RuntimeError(platform::errors::PathFileAccessError, archivo.errorString(), ruta);
    // No arguments and no working folder: the program reads its connection from its own sources.
    const QString texto = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + programa +
                          QStringLiteral("\nExec=\"") + ejecutable + QStringLiteral("\"\nIcon=") +
                          iconoDelPrograma(ejecutable) + QStringLiteral("\nTerminal=false\n");
    // Desktop entries are read as UTF-8, so accented paths survive.
    archivo.write(texto.toUtf8());
    archivo.close();
    // Adds the owner's execute bit to whatever permissions the file got; desktops commonly decline
    // to run a launcher without it.
    archivo.setPermissions(archivo.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return ruta;
}

// Finds the user's desktop folder, creating it when missing, and writes the launcher there. A
// missing or uncreatable folder raises PathNotFound, and any error goes to the program's error
// handler under the label "Click".
void frmAcceso::CrearAccesoDirecto() {
    QString escritorio;
    const std::vector<platform::Step> pasos{
        [&] {
            escritorio = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
            // An empty location means the platform names no desktop folder.
            if (escritorio.isEmpty() || !QDir().mkpath(escritorio))
                throw platform::RuntimeError(platform::errors::PathNotFound, QStringLiteral("Path not found"),
                                             escritorio);
        },
        [&] {
            // The operator is told where the shortcut went: a desktop folder may not be the one
            // the desktop shows.
            const QString lanzador = CrearLanzadorEscritorio(escritorio);
            platform::MsgBox(QStringLiteral("Se creó el acceso directo al programa:\r\n") +
                                 QDir::toNativeSeparators(lanzador),
                             platform::Buttons::OK, platform::Icon::Information,
                             QStringLiteral("Crear Acceso Directo"));
        },
    };
    platform::runTrapped(pasos, services::TrampaGestionErrores(QStringLiteral("Click")));
}

} // namespace acceso
