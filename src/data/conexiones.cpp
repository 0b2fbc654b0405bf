// Connections of DB_Dll: opening the server connection (with the parameter dialog, the
// administrator check and the connection-error question), re-opening a lost one, and opening a
// local database file.
#include "db_dll.h"

#include "global_state.h"

#include "platform/error_styles.h"
#include "platform/operator_dialogs.h"
#include "platform/process.h"
#include "platform/text_rules.h"

#include <QDir>
#include <QFileInfo>

namespace data {

using platform::RuntimeError;
using platform::trimBlanks;

namespace {
// Set through setDialogoConexion and not owned here. Without one, PedirParametros treats every
// request for parameters as refused.
DialogoConexion* instalado = nullptr;

const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");

// The embedded database: a server named "sqlite" opens the file named by the database value,
// a relative path being taken from the folder of the program's writable files.
bool esBaseEmbebida(const QString& servidor) {
    return platform::equalsNoCase(trimBlanks(servidor), QStringLiteral("sqlite"));
}

// The server value of a PostgreSQL server: "postgresql+" and the host (with ",port" when not the
// default), as the launch text writes it; a value that already says so is kept.
QString valorServidorPostgreSql(const QString& servidor) {
    // "db1,5433" becomes "postgresql+db1,5433". "PostgreSQL+db1" and a bare "postgresql" are kept
    // unchanged, since the comparison ignores case.
    const QString valor = trimBlanks(servidor);
    const QString prefijo = QStringLiteral("postgresql");
    if (platform::equalsNoCase(valor, prefijo) || valor.startsWith(prefijo + u'+', Qt::CaseInsensitive))
        return valor;
    return prefijo + u'+' + valor;
}

QString rutaBaseEmbebida(const QString& base) {
    const QString ruta = trimBlanks(base);
    // An empty or absolute path is kept. A relative one is appended directly to dataFolder(), with
    // no separator added here.
    if (ruta.isEmpty() || QFileInfo(ruta).isAbsolute())
        return ruta;
    return platform::dataFolder() + ruta;
}
} // namespace

void setDialogoConexion(DialogoConexion* dialogo) {
    instalado = dialogo;
}
DialogoConexion* dialogoConexion() {
    return instalado;
}

QString DB_Dll::ArmarCadenaConexion() const {
    // The order of the tests matters: a '#' anywhere in the server name selects the Oracle string,
    // which carries no gExtended. The "sqlite" server comes next. Any other server, PostgreSQL
    // included, gets the SQL Server provider string with gExtended after its last ';'.
    if (gServidor.contains(u'#'))
        return QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + gDBName +
               QStringLiteral(";User Id=") + gUsuario + QStringLiteral(";Password=") + gUserPassWord + u';';
    if (esBaseEmbebida(gServidor))
        return QStringLiteral("Provider=SQLite;Data Source=") + rutaBaseEmbebida(gDBName) + u';' + gExtended;
    return QStringLiteral("PROVIDER=") + gDB().pSQLOLEDB() + QStringLiteral(";Server=") + gServidor +
           QStringLiteral(";Database =") + gDBName + QStringLiteral(";UId=") + gUsuario +
           QStringLiteral(";Pwd=") + gUserPassWord + u';' + gExtended;
}

// The dialog opens filled from the current globals and the logged-in user, with platform 0
// selected. The result equals whether it was accepted, and the dialog is hidden either way.
bool DB_Dll::PedirParametros() {
    ParametrosConexion datos;
    datos.TxtDbName = gDBName;
    datos.TxtServidor = gServidor;
    datos.TxtUserId = DatosSesion().UsuarioLogeado;
    datos.TxtUserPassword = gUsuarioClave;
    datos.CboPlataformaDB = 0;
    const bool aceptado = instalado && instalado->Mostrar(datos);
    if (aceptado) {
        gOpenFlag = true;
        gDBName = datos.TxtDbName;
        gServidor = datos.TxtServidor;
        gUsuario = datos.TxtDbName;
        gUserPassWord = datos.TxtDbName;
        if (datos.CboPlataformaDB == 1) {
            gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
            // The '#' is what ArmarCadenaConexion reads as Oracle, and it is not added twice.
            if (!gServidor.contains(u'#'))
                gServidor = u'#' + gServidor;
        } else if (datos.CboPlataformaDB == 2) {
            // The local file platform: the database box holds the file's path.
            gProveedor = gDB().pSQLOLEDB();
            gServidor = QStringLiteral("sqlite");
        } else if (datos.CboPlataformaDB == 3) {
            // A PostgreSQL server: the server value says so ("postgresql+host[,port]"), and the
            // data-access layer reaches it through the SQL Server connection string.
            gProveedor = gDB().pSQLOLEDB();
            gServidor = valorServidorPostgreSql(gServidor);
        } else {
            gProveedor = gDB().pSQLOLEDB();
        }
    } else {
        gOpenFlag = false;
    }
    if (instalado)
        instalado->Ocultar();
    return gOpenFlag;
}

namespace {
// The advice on the server and the login: the instance name is SQL Server's; a database file
// and a PostgreSQL server get advice of their own.
QString consejoServidor() {
    // The advice is built from the current server and user in gDB(), not from the failed
    // connection string.
    const QString servidor = gDB().gServidor;
    const QString login = QStringLiteral("3. Verifique si el inicio de sesion para el usuario ") +
                          gDB().gUsuario + QStringLiteral(" existe") + CRLF;
    if (esBaseEmbebida(servidor))
        return QStringLiteral("2. Verifique la ruta del archivo de la base de datos, ") +
               rutaBaseEmbebida(gDB().gDBName) + CRLF;
    if (servidor.trimmed().startsWith(QStringLiteral("postgresql"), Qt::CaseInsensitive))
        return QStringLiteral("2. Verifique el nombre del servidor PostgreSQL y su puerto, ") + servidor +
               CRLF + login;
    return QStringLiteral(
               "2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de la instancia, ") +
           servidor + QStringLiteral("\\QUIRVEX") + CRLF + login;
}

QString mensajeErrorConexion(const ado::Error& error) {
    // Reports the fields of the first connection error, the process name and the advice. It ends
    // with a question the operator answers yes or no.
    return QStringLiteral(" Estado de Sql: ") + error.SQLState + CR + QStringLiteral("Numero de Error: ") +
           QString::number(error.Number) + CR + QStringLiteral("Descripcion: ") + error.Description + CR +
           QStringLiteral("Codigo Nativo: ") + QString::number(error.NativeError) + CR + CRLF +
           QStringLiteral("Nombre de Proceso: ") + platform::executableName() + CR + CRLF + CRLF +
           QStringLiteral("1. Verifique el Usuario, contraseña y base de datos") + CRLF + consejoServidor() +
           CRLF + CRLF + QStringLiteral(" - Desea Intentarlo Nuevamente??? ");
}
} // namespace

void DB_Dll::OpenServerADODB(bool PideParametrosSQL, long lCursor, const QString& ConnString,
                             bool ValidaAdmin, bool MuestraError) {
    bool cerradaUnaVez = false;
    // Cleared only by a refused dialog or an aborting error answer.
    gOpenFlag = true;
    if (gProveedor.isEmpty())
        gProveedor = QStringLiteral("SQLOLEDB");

    const std::vector<platform::FinalStep> pasos{
        [&] {
            // A given connection string wins over the globals, but a parameter dialog in the next
            // step replaces it.
            gConnString = trimBlanks(ConnString).isEmpty() ? ArmarCadenaConexion() : ConnString;
            return true;
        },
        [&] {
            if (!PideParametrosSQL)
                return true;
            // Refusing the dialog stops before anything is opened, and PedirParametros has already
            // cleared gOpenFlag.
            if (!PedirParametros())
                return false;
            gConnString = ArmarCadenaConexion();
            return true;
        },
        [&] {
            gCnn.setCursorLocation(lCursor);
            gCnn.Open(gConnString, QString(), QString(), ado::adCmdUnspecified);
            return true;
        },
        [&] {
            // Without the check, everyone is an administrator. An empty database name or a missing
            // TA_USUARIOS table stops the step with gEsAdmin unchanged.
            if (!ValidaAdmin) {
                gEsAdmin = true;
                return false;
            }
            if (trimBlanks(gDBName).isEmpty())
                return false;
            gCnn.setDefaultDatabase(gDBName);
            if (!gDB().ExisteTablaDB(QStringLiteral("TA_USUARIOS")))
                return false;
            if (!MuestraError) {
                gEsAdmin = true;
                return false;
            }
            const platform::Value administrador = DatosTabla(
                QStringLiteral("ta_usuarios"), DatosSesion().UsuarioLogeado, QStringLiteral("Administrador"),
                QStringLiteral("nombre"), platform::Value::fromInteger(8), QString(), true, false);
            // The user is looked up by trimmed name, and is an administrator only when the leading
            // number of the Administrador column is exactly 1.
            gEsAdmin = platform::leadingNumber(administrador.toText()) == 1.0;
            return true;
        },
    };

    // An open connection is closed once and the step tried again.
    const auto cerrarUnaVez = [&](const RuntimeError& error) {
        // Allowed once per call. A second "already open" error falls through to the usual
        // handling.
        if (error.Number != ado::errors::ObjectOpen || cerradaUnaVez)
            return false;
        cerradaUnaVez = true;
        gCnn.closeQuietly();
        return true;
    };

    platform::runTrapped(pasos, [&](const RuntimeError& error) -> int {
        // Without MuestraError no message is shown: only the one close-and-retry is tried, and
        // anything else clears gOpenFlag and aborts.
        if (!MuestraError) {
            if (cerrarUnaVez(error))
                return platform::AnswerRetry;
            gOpenFlag = false;
            return platform::AnswerAbort;
        }
        if (gCnn.Errors().Count() > 0) {
            const int respuesta = platform::MsgBox(mensajeErrorConexion(gCnn.Errors().Item(0)),
                                                   platform::Buttons::YesNo, platform::Icon::Critical,
                                                   QStringLiteral(" Error de Conexion a Base de Datos"));
            // On yes, the errors are cleared, the dialog is shown again and the string is rebuilt,
            // and the failing step is retried with it.
            if (respuesta != platform::answer::Yes) {
                gOpenFlag = false;
                return platform::AnswerAbort;
            }
            gCnn.Errors().Clear();
            if (instalado)
                instalado->Ocultar();
            if (!PedirParametros())
                return platform::AnswerAbort;
            gConnString = ArmarCadenaConexion();
            return platform::AnswerRetry;
        }
        if (cerrarUnaVez(error))
            return platform::AnswerRetry;
        // An error without provider errors is shown by its description alone, and the steps stop.
        platform::MsgBox(error.Description);
        return platform::AnswerAbort;
    });
}

void DB_Dll::ReintentaConectar() {
    // The stored connection string is reopened with the global user and password. gOpenFlag stays
    // false unless the final step is reached.
    const std::vector<platform::Step> pasos{
        [&] { gOpenFlag = false; },
        [&] { gCnn.setCommandTimeout(90); },
        [&] { gCnn.Close(); },
        [&] {
            gCnn.Open(gCnn.ConnectionString(), gDB().gUsuario, gDB().gUserPassWord, ado::adCmdUnspecified);
        },
        [&] { gOpenFlag = true; },
    };
    platform::runTrapped(pasos, [&](const RuntimeError& error) -> int {
        // An ObjectClosed error is answered with AnswerNext and leaves gOpenFlag alone. Any other
        // error clears the flag first.
        if (error.Number == ado::errors::ObjectClosed)
            return platform::AnswerNext;
        gOpenFlag = false;
        // A provider failure aborts without passing through TratamientoErrores.
        if (error.Number == ado::errors::ProviderFailure)
            return platform::AnswerAbort;
        return TratamientoErrores(error, std::nullopt, platform::Value(QStringLiteral("AbrirRecordset")));
    });
}

// With no database name, the operator picks a file first, and cancelling ends the call. CadenaID
// and CadenaPWD are the key names written before the user and the password.
void DB_Dll::OpenLocalADODB(const QString& ConnString, const QString& CadenaID, const QString& CadenaPWD) {
    QString cadena;
    // Picks the database file; false when the operator cancelled.
    const auto elegirArchivo = [&] {
        CmdDlg.TituloDialogo = QStringLiteral("Buscar Base de Datos");
        CmdDlg.FiltroDialogo = QStringLiteral("Base de Datos de Microsoft Access |*.MDB");
        CmdDlg.MostrarAbrir();
        if (CmdDlg.DialogoCancelado())
            return false;
        gDBName = CmdDlg.ArchivoElegido();
        return true;
    };
    const auto armarCadena = [&] {
        // A given ConnString is used as it is, so a file picked afterwards does not change the
        // string.
        cadena = !ConnString.isEmpty()
                     ? ConnString
                     : QStringLiteral("PROVIDER=") + gProveedor + QStringLiteral(";Data Source =") + gDBName +
                           u';' + CadenaID + u'=' + gUsuario + u';' + CadenaPWD + u'=' + gUserPassWord +
                           u';' + gExtended;
    };

    for (;;) {
        if (trimBlanks(gDBName).isEmpty() && !elegirArchivo())
            return;
        armarCadena();
        for (;;) {
            const auto fallo = platform::tryStep([&] {
                gCnn.Open(cadena, QString(), QString(), ado::adCmdUnspecified);
                // gConnString changes only after Open has succeeded.
                gConnString = cadena;
            });
            if (!fallo)
                return;
            if (gCnn.Errors().Count() == 0) {
                platform::MsgBox(QString::number(fallo->Number) + QStringLiteral("  ") + fallo->Description,
                                 platform::Buttons::OK, platform::Icon::Critical, QString());
                return;
            }
            const QString estado = gCnn.Errors().Item(0).SQLState;
            // For these three states the operator picks another file, and the string is built
            // again for it.
            if (estado == QStringLiteral("3024") || estado == QStringLiteral("3051") ||
                estado == QStringLiteral("3044")) {
                if (!elegirArchivo())
                    return;
                break; // start over with the new file
            }
            if (estado == QStringLiteral("3031")) {
                // The password is asked for unless gIgnoraPassWord is set and true, in which case
                // gUserPassWord is used. A cancelled prompt adds an empty password. Each retry
                // appends another password clause to the same string.
                if (gIgnoraPassWord.isNull() || gIgnoraPassWord.isEmpty() || !gIgnoraPassWord.toBoolean()) {
                    const auto clave = platform::dialogs().inputBox({QStringLiteral("ingrese el password:"),
                                                                     QStringLiteral("Password Access"),
                                                                     {},
                                                                     true});
                    cadena +=
                        QStringLiteral(" Jet OLEDB:Database Password=") + clave.value_or(QString()) + u';';
                } else {
                    cadena += QStringLiteral("Jet OLEDB:Database Password=") + gUserPassWord + u';';
                }
                continue;
            }
            // Any other state is shown with the error number and description, and the call gives
            // up.
            platform::MsgBox(QString::number(fallo->Number) + QStringLiteral("  ") + fallo->Description,
                             platform::Buttons::OK, platform::Icon::Critical, QString());
            return;
        }
    }
}

} // namespace data
