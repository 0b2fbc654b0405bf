// The data-access class's own error dialog and log: shows a run-time error to the operator,
// appends one line to its log file and gives back the answer.
#include "db_dll.h"

#include "platform/clock.h"
#include "platform/error_styles.h"
#include "platform/files.h"
#include "platform/operator_dialogs.h"
#include "platform/process.h"
#include "platform/text_rules.h"

#include <QDateTime>

namespace data {

using platform::trimBlanks;

// Builds the texts first, and returns 0 with no dialog and no log line when the error number is 0.
// Otherwise it shows the message and appends one log line, and returns the operator's answer,
// which is still 0 if the dialog step never set it.
std::int16_t DB_Dll::TratamientoErrores(const platform::RuntimeError& CodErr, std::optional<int> Botones,
                                        const platform::Value& Rutina) {
    QString archivo;
    QString mensaje;
    QString rutina;
    QString titulo;
    int respuesta = 0;
    platform::runIgnoringErrors({
        [&] {
            // A non-empty gLogErr replaces the default log, DVERR.LOG from dataFile.
            if (!gLogErr.isEmpty()) {
                archivo = gLogErr;
            } else {
                archivo = platform::dataFile(QStringLiteral("DVERR.LOG"));
            }
        },
        [&] {
            mensaje = QStringLiteral("Ha ocurrido el Siguiente Error (") +
                      trimBlanks(QString::number(CodErr.Number)) + QStringLiteral(") ") +
                      trimBlanks(CodErr.Description);
            // An empty or null Rutina adds nothing. A name adds " - name" to both the title and
            // the log line.
            const QString nombre = Rutina.isEmpty() || Rutina.isNull() ? QString() : Rutina.toText();
            rutina = nombre.isEmpty() ? QString() : QStringLiteral(" - ") + nombre;
            titulo = platform::titleSource(CodErr) + rutina + QStringLiteral(" Aviso al operador!!! - 5 ");
        },
    });
    if (CodErr.Number == 0)
        return 0;
    platform::runIgnoringErrors({
        [&] { respuesta = platform::MsgBox(mensaje, Botones.value_or(18), titulo); },
        [&] {
            const QDateTime ahora = platform::now();
            // One line per error: the date and time in month-day-year order, then the routine, the
            // message and the answer's text.
            platform::appendTextLine(
                archivo, ahora.toString(QStringLiteral("MM-dd-yyyy")) + u' ' +
                             ahora.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" Rutina: ") +
                             trimBlanks(rutina) + QStringLiteral(" Mensaje ") + trimBlanks(mensaje) +
                             QStringLiteral(" Respondió : ") + platform::answerLogText(respuesta));
        },
    });
    return static_cast<std::int16_t>(respuesta);
}

} // namespace data
