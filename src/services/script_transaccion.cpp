/*
 * Runs a list of SQL statements as one transaction on the main connection and reports the outcome
 * through the reference parameters. The non-blank statements are joined into one batch after BEGIN
 * TRANSACTION; the provider's error records are read after the batch, and the COMMIT is sent
 * separately only when none were found. On any failure the transaction is rolled back, the batch
 * is recorded with GrabaErrorAux and the messages are shown when MostrarMensaje is set.
 * Duplicate-key and 547 errors can be accepted by flag: the batch is still rolled back and Fallo
 * set, but only the first description is returned and nothing is shown. The steps run in order
 * under platform::runTrapped, with GestionErrores labelled "GActualizarDatoScript" as the handler.
 */
#include "script_transaccion.h"

#include "gestion_errores.h"

#include "data/db_dll.h"
#include "platform/error_styles.h"
#include "platform/operator_dialogs.h"
#include "platform/process.h"
#include "platform/text_rules.h"

namespace services {

void GActualizarDatoScript(const QStringList& Sentencias, bool& Fallo, std::int32_t& NumeroError,
                           bool AceptaDuplicado, bool AceptaReferencia, QString& ScriptEjecutado,
                           QString& MensajeError, bool MostrarMensaje) {
    data::DB_Dll& db = data::gDB();
    const QString CR = QStringLiteral("\r");
    QString unidas;
    QString lote;
    QString loteEjecutado;
    QString lineas;
    // Error number of the failure, 0 on success; copied to NumeroError only by the last step.
    std::int32_t numero = 0;
    // The run-time error EjecutaConsultaSQL gives back for the batch, if any.
    std::optional<platform::RuntimeError> fallido;

    // Used when a failure left no provider records: the run-time error's number and description
    // become the reported error.
    const auto fallarSinRegistros = [&](const platform::RuntimeError& error) {
        numero = static_cast<std::int32_t>(error.Number);
        Fallo = true;
        lineas = QString::number(error.Number) + QStringLiteral(" : ") + error.Description +
                 QStringLiteral("\r\n");
        MensajeError = lineas;
    };
    // Rolls the failed batch back, records it in AUX_ERR and shows the messages when asked.
    const auto deshacer = [&] {
        QString rollback = QStringLiteral("ROLLBACK TRANSACTION");
        // The rollback's own failure is absorbed by tryStep, so the record and the message below
        // still happen.
        platform::tryStep([&] { db.EjecutaConsultaSQL(rollback); });
        // A closed connection has nowhere to record it.
        if (db.gCnn.State() != ado::adStateClosed)
            GrabaErrorAux(loteEjecutado, platform::executableName(), numero, lineas);
        // Accepted duplicates and 547 errors leave lineas empty, so they are recorded in AUX_ERR
        // but not shown.
        if (!platform::trimBlanks(lineas).isEmpty() && MostrarMensaje)
            platform::MsgBox(lineas, platform::Buttons::OK, platform::Icon::Critical,
                             QStringLiteral("Aviso al Operador!"));
    };

    platform::runTrapped(std::vector<platform::FinalStep>{
                             [&] {
                                 // Reset first so an earlier call's result never carries over.
                                 Fallo = false;
                                 unidas.clear();
                                 for (const QString& sentencia : Sentencias) {
                                     if (!platform::trimBlanks(sentencia).isEmpty())
                                         unidas += CR + sentencia;
                                 }
                                 // unidas is empty when Sentencias is empty or every statement is
                                 // blank, and this step then gives false.
                                 return !unidas.isEmpty();
                             },
                             [&] {
                                 // For that example the batch is "BEGIN TRANSACTION \r\r\rA\rB\r".
                                 lote = QStringLiteral("BEGIN TRANSACTION ") + CR + CR + unidas + CR;
                                 ScriptEjecutado = lote;
                                 return true;
                             },
                             [&] {
                                 // The batch's own failure is read from the error records below.
                                 QString enviado = lote;
                                 fallido = db.EjecutaConsultaSQL(enviado);
                                 // The text left in enviado after the call is what GrabaErrorAux
                                 // records.
                                 loteEjecutado = enviado;
                                 return true;
                             },
                             [&] {
                                 ado::Errors& errores = db.gCnn.Errors();
                                 if (errores.Count() == 0) {
                                     // A failure without provider records (a closed connection): nothing ran,
                                     // and the batch failed with the run-time error's number.
                                     if (fallido)
                                         fallarSinRegistros(*fallido);
                                     return true;
                                 }
                                 // The first record's native number decides acceptance and becomes
                                 // NumeroError.
                                 numero = static_cast<std::int32_t>(errores.Item(0).NativeError);
                                 Fallo = true;
                                 // Several records end with the provider's closing notice, which is not
                                 // listed.
                                 const long listados = errores.Count() == 1 ? 1 : errores.Count() - 1;
                                 lineas.clear();
                                 for (long i = 0; i < listados; ++i) {
                                     const ado::Error& error = errores.Item(i);
                                     lineas += QString::number(error.NativeError) + QStringLiteral(" : ") +
                                               error.Description + QStringLiteral("\r\n");
                                 }
                                 MensajeError = lineas;
                                 if ((AceptaDuplicado && EsClaveDuplicada(numero)) ||
                                     (AceptaReferencia && numero == 547)) {
                                     // An accepted error still sets Fallo and is rolled back; the
                                     // caller gets only its description.
                                     MensajeError = errores.Item(0).Description;
                                     lineas.clear();
                                 }
                                 // Cleared so later statements on the connection start with an
                                 // empty collection.
                                 errores.Clear();
                                 return true;
                             },
                             [&] {
                                 if (Fallo) {
                                     deshacer();
                                     return true;
                                 }
                                 QString commit = QStringLiteral("COMMIT TRANSACTION");
                                 // Cleared so only the commit's own records are read if it fails.
                                 db.gCnn.Errors().Clear();
                                 if (const auto fallaCommit = db.EjecutaConsultaSQL(commit)) {
                                     // A commit refused (another workstation's lock) leaves nothing written:
                                     // the transaction is rolled back and the batch reported as failed.
                                     ado::Errors& errores = db.gCnn.Errors();
                                     if (errores.Count() > 0) {
                                         numero = static_cast<std::int32_t>(errores.Item(0).NativeError);
                                         Fallo = true;
                                         lineas = QString::number(numero) + QStringLiteral(" : ") +
                                                  errores.Item(0).Description + QStringLiteral("\r\n");
                                         MensajeError = lineas;
                                         errores.Clear();
                                     } else {
                                         fallarSinRegistros(*fallaCommit);
                                     }
                                     deshacer();
                                 }
                                 return true;
                             },
                             [&] {
                                 // Reached after both success and rollback; 0 means the batch and
                                 // its commit went through.
                                 NumeroError = numero;
                                 return true;
                             },
                         },
                         TrampaGestionErrores(QStringLiteral("GActualizarDatoScript")));
}

} // namespace services
