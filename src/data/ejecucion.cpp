// Statement execution and recordsets of DB_Dll: the statement normalisation, the harmless
// truncation warning, the connection-loss recovery and the safe close of a recordset.
#include "db_dll.h"

#include "platform/error_styles.h"
#include "platform/operator_dialogs.h"
#include "platform/process.h"
#include "platform/text_rules.h"

#include <QCoreApplication>

namespace data {

using platform::containsNoCase;
using platform::RuntimeError;

namespace {

// These native codes are compared with the first provider record: the first one starts the
// reconnection, and the second is the truncation warning.
constexpr long NativoConexionPerdida = 11;
constexpr long NativoTruncamiento = 8152;

// A statement mentions transactions when it holds the letters TRANS anywhere. Such statements are
// never retried and keep their error records intact for the script transactions.
bool mencionaTransacciones(const QString& sentencia) {
    // Any word that contains TRANS counts, so a name such as DVTRANS counts as much as BEGIN
    // TRANSACTION.
    return containsNoCase(sentencia, QStringLiteral("TRANS"));
}

QString quitarMarcaAdmin(const QString& sentencia) {
    return QString(sentencia).remove(QStringLiteral("@Admin_"), Qt::CaseInsensitive);
}

// The administrator marker is removed; only statements that create and drop objects (and delete
// nothing) go through the synonym translation, unless they carry the marker.
QString normalizarSentencia(const DB_Dll& base, const QString& sentencia) {
    // There are three cases. Without both CREATE and DROP, only the marker is removed. With both
    // and no DELETE, a marked statement loses its marker and an unmarked one goes through
    // SS_TSinonimos. With DELETE as well, an unmarked statement passes unchanged.
    const bool creaYBorra = containsNoCase(sentencia, QStringLiteral("CREATE")) &&
                            containsNoCase(sentencia, QStringLiteral("DROP"));
    const bool marcada = containsNoCase(sentencia, QStringLiteral("@ADMIN_"));
    if (!creaYBorra)
        return quitarMarcaAdmin(sentencia);
    if (!containsNoCase(sentencia, QStringLiteral("DELETE")))
        return marcada ? quitarMarcaAdmin(sentencia) : base.SS_TSinonimos(sentencia);
    return marcada ? quitarMarcaAdmin(sentencia) : sentencia;
}

// The truncation warning (native 8152) alone, or with one companion record, is cleared after a
// statement that succeeded. When the statement failed on it, the row was not written: the record
// stays for the caller, so that the failure is not taken for a success.
void limpiarAdvertencia(ado::Errors& errores, const QString& sentencia) {
    if ((errores.Count() == 1 || errores.Count() == 2) && !mencionaTransacciones(sentencia) &&
        errores.Item(0).NativeError == NativoTruncamiento)
        errores.Clear();
}

bool nativoEs(const ado::Errors& errores, long nativo) {
    // An empty collection never matches.
    return errores.Count() > 0 && errores.Item(0).NativeError == nativo;
}

} // namespace

void DB_Dll::MensajeConexionPerdida() {
    const QString CRLF = QStringLiteral("\r\n");
    // The names shown come from gDB(), whichever instance lost its link.
    const QString texto = CRLF + CRLF + CRLF + QStringLiteral("Se perdio la conexion con la base de datos ") +
                          gDB().gDBName + CRLF + QStringLiteral(" Servidor ") + gDB().gServidor + CRLF +
                          CRLF + QStringLiteral("Elija SI para reintentar conectarse") + CRLF +
                          QStringLiteral("Elija NO para cerrar la aplicacion") + CRLF + CRLF + CRLF;
    // Any answer but Yes ends the program with exit code 1; Yes returns, so the caller tries to
    // reconnect again.
    if (platform::MsgBox(texto, platform::Buttons::YesNo, platform::Icon::Critical,
                         QStringLiteral("AVISO AL OPERADOR")) != platform::answer::Yes)
        platform::endProgram(1);
}

// On the first attempt, a success allows a retry only while the incremented count stays under 3;
// for example, contador 2 becomes 3 and the step is not retried.
bool DB_Dll::RecuperarConexion(int& contador, bool formaCorta) {
    ReintentaConectar();
    if (gOpenFlag)
        return ++contador < 3;
    // The short form tries once more, then asks the operator after every failure until a
    // reconnection succeeds or the program ends.
    if (formaCorta) {
        ReintentaConectar();
        if (gOpenFlag)
            return ++contador < 3;
        for (;;) {
            MensajeConexionPerdida();
            ReintentaConectar();
            if (gOpenFlag)
                return ++contador < 3;
        }
    }
    // The long form counts failed reconnections until contador reaches 3, then asks the operator
    // and tries once after each answer; a success here always allows the retry. Starting from 0,
    // two failures and then a success return true with contador at 2.
    for (;;) {
        do {
            ReintentaConectar();
            if (gOpenFlag)
                return true;
            ++contador;
        } while (contador < 3);
        MensajeConexionPerdida();
    }
}

void DB_Dll::Ejecutar(QString& sentencia, long* RecordsAffected, ado::Recordset* Lrcs, ado::Errors& avisos) {
    long afectados = 0;
    // Oracle is chosen by the connection string; the script runner fills no recordset, so Lrcs is
    // left as it was.
    if (containsNoCase(gCnn.ConnectionString(), QStringLiteral("ORACLE"))) {
        EjecutaScriptOracle(sentencia, afectados);
    } else {
        ado::Recordset devuelto = gCnn.Execute(sentencia, &afectados, ado::adCmdUnspecified);
        if (Lrcs)
            *Lrcs = std::move(devuelto);
    }
    if (RecordsAffected)
        *RecordsAffected = afectados;
    // This is reached only when the execution did not throw, so a failed statement keeps its
    // warning records.
    limpiarAdvertencia(avisos, sentencia);
}

std::optional<RuntimeError> DB_Dll::EjecutaConsultaSQL(QString& SentenciaSQL, long* RecordsAffected,
                                                       ado::Recordset* Lrcs) {
    // The caller's statement is normalised in place.
    SentenciaSQL = normalizarSentencia(*this, SentenciaSQL);
    int contador = 0;
    for (;;) {
        auto fallo =
            platform::tryStep([&] { Ejecutar(SentenciaSQL, RecordsAffected, Lrcs, gDB().gCnn.Errors()); });
        if (!fallo)
            return std::nullopt;
        ado::Errors& errores = gDB().gCnn.Errors();
        // When there is no provider record, or the statement mentions transactions, the failure is
        // returned without a retry.
        if (errores.Count() == 0 || mencionaTransacciones(SentenciaSQL))
            return fallo;
        // After a lost connection the statement runs again if the recovery succeeds; once
        // RecuperarConexion refuses, the failure goes back to the caller.
        if (nativoEs(errores, NativoConexionPerdida) && RecuperarConexion(contador, false))
            continue;
        return fallo;
    }
}

void DB_Dll::EjecutaConsultaRSQL(QString& SentenciaSQL, long* RecordsAffected, ado::Recordset* Lrcs) {
    SentenciaSQL = normalizarSentencia(*this, SentenciaSQL);
    // There is only one attempt, and its warnings are read from gDBR()'s connection; nothing is
    // returned to the caller.
    const auto fallo =
        platform::tryStep([&] { Ejecutar(SentenciaSQL, RecordsAffected, Lrcs, gDBR().gCnn.Errors()); });
    if (!fallo)
        return;
    const long numero = fallo->Number;
    const bool conocido = numero == ado::errors::ProviderFailure ||
                          numero == ado::errors::IntegrityViolation ||
                          numero == ado::errors::ObjectNotFound || numero == ado::errors::CommandFailed;
    // Failures outside the four known numbers are shown to the operator unless the statement
    // mentions transactions; every other failure is swallowed.
    if (!conocido && !mencionaTransacciones(SentenciaSQL))
        platform::MsgBox(fallo->Description, platform::Buttons::OK, platform::Icon::Critical,
                         QStringLiteral("Aviso al operador!!!"));
}

void DB_Dll::AbrirRecordset(QString& SentenciaSQL, ado::Recordset& Lrcs, ado::Connection* Conexionactiva,
                            long CursorType, long LockType, long Options, bool ConvOracle) {
    // Starting at 2 leaves room for one failed reconnection before the operator is asked.
    int contador = 2;
    // The steps close any earlier recordset, translate synonyms in the caller's string, open the
    // recordset, and then let pending events run.
    const std::vector<platform::Step> pasos{
        [&] { CierraRecordset(Lrcs); },
        [&] { SentenciaSQL = SS_TSinonimos(SentenciaSQL); },
        [&] {
            // The recordset opens on Conexionactiva when one is given, yet the Oracle test reads
            // this instance's gCnn.
            ado::Connection& conexion = Conexionactiva ? *Conexionactiva : gCnn;
            const bool oracle =
                platform::positionNoCase(gCnn.ConnectionString(), QStringLiteral("ORACLE")) > 1;
            Lrcs.Open(oracle && ConvOracle ? ORACLE_Dicc(SentenciaSQL) : SentenciaSQL, conexion, CursorType,
                      LockType, Options);
        },
        [&] { QCoreApplication::processEvents(); },
    };
    platform::runTrapped(pasos, [&](const RuntimeError& error) -> int {
        // A provider failure or an unusable connection, with at least one provider record,
        // triggers a recovery, and a successful one answers Retry; every other case goes to
        // TratamientoErrores.
        const bool enlaceCaido =
            error.Number == ado::errors::ProviderFailure || error.Number == ado::errors::ConnectionUnusable;
        if (enlaceCaido && gCnn.Errors().Count() > 0 && RecuperarConexion(contador, false))
            return platform::AnswerRetry;
        return TratamientoErrores(error, std::nullopt, platform::Value(QStringLiteral("AbrirRecordset")));
    });
}

void DB_Dll::CierraRecordset(ado::Recordset& LrcsTemp) {
    platform::runTrapped(std::vector<platform::Step>{[&] {
                             // Only an open recordset is closed.
                             if (LrcsTemp.State() != ado::adStateClosed)
                                 LrcsTemp.Close();
                         }},
                         [&](const RuntimeError& error) -> int {
                             // When a close is refused in this context, the pending update is
                             // cancelled and the close is tried again, ignoring any further error,
                             // and the handler answers Abort.
                             if (error.Number == ado::errors::NotAllowedInContext) {
                                 platform::runIgnoringErrors({[&] { LrcsTemp.CancelUpdate(); },
                                                              [&] {
                                                                  if (LrcsTemp.State() != ado::adStateClosed)
                                                                      LrcsTemp.Close();
                                                              }});
                                 return platform::AnswerAbort;
                             }
                             return TratamientoErrores(error, std::nullopt,
                                                       platform::Value(QStringLiteral("CierraRecordset")));
                         });
}

} // namespace data
