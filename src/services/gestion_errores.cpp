/*
 * Handles run-time errors for the program's trapping routines. GestionErrores shows an error to
 * the operator, appends a line to DVERR.LOG in CarpetaLogErrores and returns the operator's
 * answer; TrampaGestionErrores wraps it with a routine label for platform::runTrapped.
 * ErrorActualizarDatos first reads the first provider error record of the main connection to give
 * its own messages for conversion, null and duplicate-key failures, and passes anything else to
 * GestionErrores. GrabaErrorAux stores a failed statement as a row of AUX_ERR through the shared
 * data::gDB() connection. No state is kept between calls beyond that connection and its error
 * collection, which ErrorActualizarDatos clears only in the cases it handles itself.
 */
#include "gestion_errores.h"

#include "servicios.h"

#include "commonlib/equipo.h"
#include "commonlib/utilidades.h"
#include "data/db_dll.h"
#include "data/global_state.h"
#include "platform/clock.h"
#include "platform/error_styles.h"
#include "platform/files.h"
#include "platform/operator_dialogs.h"
#include "platform/process.h"
#include "platform/text_rules.h"

#include <QDateTime>
#include <QDir>

namespace services {

using platform::Value;

namespace {

// Line break between the paragraphs of the operator messages.
const QString CRLF = QStringLiteral("\r\n");

// Text shared by both conversion cases (run-time 3421 and native 1010): the two likely causes,
// then the name passed as Campo.
QString mensajeConversion(const QString& campo) {
    return QStringLiteral("Verifique las siguientes opciones: ") + CRLF + CRLF +
           QStringLiteral("1) Ha ingresado letras donde debe ingresar numeros") + CRLF + CRLF +
           QStringLiteral("2) Debe ingresar una fecha y el formato es incorrecto") + CRLF + CRLF +
           QStringLiteral("En el campo: ") + campo;
}

} // namespace

QString CarpetaLogErrores() {
    QString carpeta;
    if (!platform::environmentVariable(QStringLiteral("temp")).isEmpty())
        carpeta = platform::environmentVariable(QStringLiteral("tmp"));
    // Trimmed so a variable holding only blanks counts as unset and falls through to the platform
    // folder.
    carpeta = platform::trimBlanks(carpeta);
    // Without them (as on Linux, where neither is usual) the log goes to the temporary folder the
    // platform gives: the data-access layer keeps its own DVERR.LOG in the data folder, and the
    // two logs stay apart.
    if (carpeta.isEmpty())
        carpeta = platform::temporaryFolder();
    // The result ends in the separator, so callers append a bare file name, as GestionErrores does
    // with "DVERR.LOG".
    return platform::withTrailingSeparator(commonlib::Utilidades().CarpetaConBarra(carpeta));
}

std::int16_t GestionErrores(const platform::RuntimeError& Error, std::optional<int> Botones,
                            const std::optional<QString>& Rutina) {
    QString archivo;
    QString mensaje;
    QString rutina;
    QString titulo;
    // Default style flags, kept when the step that reads Botones fails.
    int botones = 18;
    // Stays 0 when the message box fails, so the handler then answers 0.
    int respuesta = 0;
    // The handler must never fail its caller: each step is skipped when it fails.
    platform::runIgnoringErrors({
        [&] {
            // When the folder lookup fails, archivo stays empty and the log step below returns
            // without writing.
            archivo = CarpetaLogErrores() + QStringLiteral("DVERR.LOG");
            platform::appendText(archivo, QString()); // opened for appending: created when missing
        },
        [&] {
            // For error 13 described as "Type mismatch" this gives "Ha ocurrido el Siguiente Error
            // (13) Type mismatch".
            mensaje = QStringLiteral("Ha ocurrido el Siguiente Error (") +
                      platform::trimBlanks(QString::number(Error.Number)) + QStringLiteral(") ") +
                      platform::trimBlanks(Error.Description);
        },
        [&] {
            // With Rutina "MenuExes" the suffix is " - MenuExes"; without a label it is empty and
            // the title is the error's source followed by the notice.
            rutina = Rutina ? QStringLiteral(" - ") + *Rutina : QString();
            titulo = platform::titleSource(Error) + rutina + QStringLiteral(" Aviso al operador!!! - 2 ");
        },
        [&] { botones = Botones.value_or(18); },
    });
    // Checked only after the text is built, so a zero error still touches the log file but shows
    // no box and writes no line.
    if (Error.Number == 0)
        return 0;
    // Dialog and log are separate steps: a failed dialog leaves respuesta 0 and the line is still
    // written with the answer text for 0.
    platform::runIgnoringErrors({
        [&] { respuesta = platform::MsgBox(mensaje, botones, titulo); },
        [&] {
            if (archivo.isEmpty())
                return;
            const QDateTime ahora = platform::now();
            // Month first, then the time; the routine keeps its dash after trimming, so " -
            // MenuExes" is written as "Rutina: - MenuExes".
            const QString linea = ahora.date().toString(QStringLiteral("MM-dd-yyyy")) + u' ' +
                                  ahora.time().toString(QStringLiteral("HH:mm:ss")) +
                                  QStringLiteral(" Rutina: ") + platform::trimBlanks(rutina) +
                                  QStringLiteral(" Mensaje ") + platform::trimBlanks(mensaje) +
                                  QStringLiteral(" Respondió : ") + platform::answerLogText(respuesta);
            platform::appendTextLine(archivo, linea);
        },
    });
    // Narrowed to 16 bits; the answers the callers test are small codes such as 3, 4 or 5.
    return static_cast<std::int16_t>(respuesta);
}

std::function<int(const platform::RuntimeError&)> TrampaGestionErrores(const QString& Rutina) {
    // Rutina is captured by value, so the handler stays usable after the caller's string is gone.
    return [Rutina](const platform::RuntimeError& error) -> int {
        return GestionErrores(error, std::nullopt, Rutina);
    };
}

bool EsClaveDuplicada(long NativeError) {
    return NativeError == 2627 || NativeError == 2601;
}

std::int16_t ErrorActualizarDatos(const platform::RuntimeError& Error, const QString& Campo) {
    using platform::Buttons;
    using platform::Icon;
    // Recognised before the provider records are read, so this case leaves those records as they
    // are.
    if (Error.Number == 3421) {
        platform::MsgBox(mensajeConversion(Campo), Buttons::OK, Icon::Critical,
                         QStringLiteral("Error en conversion de datos"));
        return 0;
    }
    // Only the first provider record decides the message; the handled cases clear the whole
    // collection.
    ado::Errors& errores = data::gDB().gCnn.Errors();
    if (errores.Count() > 0) {
        const ado::Error primero = errores.Item(0);
        switch (primero.NativeError) {
        case 1010:
            platform::MsgBox(mensajeConversion(Campo), Buttons::OK, Icon::Critical,
                             QStringLiteral("Error en conversion de datos "));
            errores.Clear();
            return 0;
        case 515:
            platform::MsgBox(QStringLiteral("Descripcion del Error: ") + QStringLiteral("515") +
                                 QStringLiteral(" - ") + primero.Description,
                             Buttons::OK, Icon::Critical,
                             QStringLiteral("Error en conversion de datos - NULOS NO PERMITIDO"));
            errores.Clear();
            return 0;
        default:
            break;
        }
        // Duplicate keys go through EsClaveDuplicada, the same test GActualizarDatoScript uses, so
        // both agree on which numbers count.
        if (EsClaveDuplicada(primero.NativeError)) {
            platform::MsgBox(QStringLiteral("Descripcion del Error: ") +
                                 QString::number(primero.NativeError) + QStringLiteral(" - ") +
                                 primero.Description + CRLF + CRLF +
                                 QStringLiteral("La grabacion se ha cancelado... Cambie el campo principal e "
                                                "intente grabar nuevamente"),
                             Buttons::OK, Icon::Critical, QStringLiteral("Clave Duplicada"));
            errores.Clear();
            return 0;
        }
    }
    // Unhandled errors, including a non-empty collection whose first number is not handled above,
    // reach here with the provider records left uncleared.
    const int respuesta = GestionErrores(Error, std::nullopt, QStringLiteral("Actualizar Datos"));
    // Only the Retry, Next and Abort answers reach the caller; Ignore or a failed dialog give 0,
    // the same as a handled case.
    if (respuesta == platform::AnswerRetry || respuesta == platform::AnswerNext ||
        respuesta == platform::AnswerAbort)
        return static_cast<std::int16_t>(respuesta);
    return 0;
}

void GrabaErrorAux(const QString& Sentencia, const QString& Proceso, std::int32_t NumeroError,
                   const QString& Descripcion) {
    // The column always names the running program, whatever the caller passes.
    static_cast<void>(Proceso);
    // Each field assignment is its own step, so a column that fails to take its value still lets
    // the others and the Update run.
    data::DB_Dll& db = data::gDB();
    ado::Recordset rs;
    // Opened dynamic with optimistic locking so AddNew and Update can write through it.
    QString sql = QStringLiteral("select  top 1 * from AUX_ERR  with(nolock) ");
    const commonlib::Utilidades utilidades;
    platform::runIgnoringErrors({
        [&] { db.AbrirRecordset(sql, rs, nullptr, ado::adOpenDynamic, ado::adLockOptimistic); },
        [&] { rs.AddNew(); },
        [&] { rs.Fields(QStringLiteral("Proceso")) = Value(platform::executableName()); },
        [&] {
            // Local time, formatted with the program's common date-time format.
            rs.Fields(QStringLiteral("FECHA")) =
                Value(FormatearFecha(QDateTime::currentDateTime(), FormatoFechaHora()));
        },
        [&] { rs.Fields(QStringLiteral("Error")) = Value::fromLong(NumeroError); },
        [&] { rs.Fields(QStringLiteral("Descripcion")) = Value(utilidades.LimitarTexto(Descripcion, 250)); },
        [&] { rs.Fields(QStringLiteral("sql")) = Value(Sentencia); },
        [&] { rs.Fields(QStringLiteral("PC")) = Value(commonlib::Equipo().NombreEquipo()); },
        [&] { rs.Fields(QStringLiteral("Usuario")) = Value(data::DatosSesion().UsuarioLogeado); },
        [&] { rs.Update(); },
        [&] { db.CierraRecordset(rs); },
    });
    // Closes the recordset when a failed step skipped CierraRecordset.
    rs.closeQuietly();
}

} // namespace services
