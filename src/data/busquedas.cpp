// Lookups of DB_Dll: does a row exist, one column of the row with a key, the largest or smallest
// value of a column. Each builds one SELECT, reads at most one row and closes what it opened.
#include "db_dll.h"

#include "platform/error_styles.h"
#include "platform/operator_dialogs.h"
#include "platform/text_rules.h"

#include <QSet>

#include <algorithm>

namespace data {

using platform::RuntimeError;
using platform::trimBlanks;
using platform::Value;

namespace {

// The native error number that TratarFalloBusqueda treats as a lost connection, which it answers
// by trying to recover the connection.
constexpr long NativoConexionPerdida = 11;

// The generic value-type code of a lookup (8 text, 7 date, 3, 4 and 5 numbers); 0 for none.
int codigoTipo(const Value& tipo) {
    // A text value of a single apostrophe gives the text code. Any other numeric value gives its
    // own integer, so "7" gives 7 and 9 gives 9. An empty, null or non-numeric value gives 0, as
    // does a value whose conversion throws.
    if (tipo.kind() == Value::Kind::Text && tipo.toText() == QStringLiteral("'"))
        return 8;
    if (tipo.isEmpty() || tipo.isNull() || !tipo.isNumeric())
        return 0;
    try {
        return tipo.toInteger();
    } catch (const RuntimeError&) {
        return 0;
    }
}

bool esNumerico(int tipo) {
    return tipo == 3 || tipo == 4 || tipo == 5;
}

// The numeric value of a searched text as SQL text: the leading number, with a decimal point
// whatever the regional settings.
QString numeroSQL(const QString& valor) {
    // QString::number always writes '.' as the decimal point. The 'g' format with 15 significant
    // digits drops trailing zeros, so a leading number of 3.50 is written as "3.5".
    return QString::number(platform::leadingNumber(trimBlanks(valor)), 'g', 15);
}

// The column compared with a value written unquoted: a date as given (trimmed), a number with a
// decimal point, anything else unchanged.
QString comparacionSinComillas(const QString& campo, const QString& valor, int tipo) {
    // A date here is neither quoted nor delimited and is followed by a space. Any code that is
    // neither 7 nor numeric, 0 included, puts the value in exactly as given, so the caller
    // supplies any quoting.
    if (tipo == 7)
        return campo + QStringLiteral(" = ") + trimBlanks(valor) + u' ';
    if (esNumerico(tipo))
        return campo + QStringLiteral(" = ") + numeroSQL(valor);
    return campo + QStringLiteral(" = ") + valor;
}

// A caller's condition after the table: " WHERE " in front unless it already holds one.
QString conWhere(const QString& condicion) {
    // The test looks for " WHERE " with spaces on both sides. "Activo = 1" becomes " WHERE Activo
    // = 1", while "T WHERE x = 1" gets only a leading space.
    return (platform::containsNoCase(condicion, QStringLiteral(" WHERE ")) ? QStringLiteral(" ")
                                                                           : QStringLiteral(" WHERE ")) +
           condicion;
}

bool tieneFila(const ado::Recordset& registros) {
    // This is read right after opening, when BOF is false only if the result holds at least one
    // row.
    return !registros.BOF();
}

// The message of a lookup that failed: abort, retry or ignore.
int reglaGeneral(const RuntimeError& error) {
    // The operator's answer is returned as the error handler's result to runTrapped.
    return platform::MsgBox(error.Description, platform::Buttons::AbortRetryIgnore, platform::Icon::Critical,
                            QStringLiteral("Aviso al Operador"));
}

} // namespace

// A step is retried silently only when the first connection error has the lost-connection code and
// RecuperarConexion succeeds. The caller's contador goes to RecuperarConexion on every failure of
// one lookup. Every other failure goes to the operator.
int DB_Dll::TratarFalloBusqueda(const RuntimeError& error, int& contador, bool formaCorta) {
    const ado::Errors& errores = gDB().gCnn.Errors();
    if (errores.Count() > 0 && errores.Item(0).NativeError == NativoConexionPerdida &&
        RecuperarConexion(contador, formaCorta))
        return platform::AnswerRetry;
    return reglaGeneral(error);
}

bool DB_Dll::ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                           ado::Recordset* Lrcs, const Value& Tipodato, const QString& Condicion,
                           bool SoloLectura) {
    // A lookup that got no answer counts as not found.
    return ExisteEnTablaRespondida(Tabla, ValorBuscado, Campo, Lrcs, Tipodato, Condicion, SoloLectura)
        .value_or(false);
}

std::optional<bool> DB_Dll::ExisteEnTablaRespondida(const QString& Tabla, const QString& ValorBuscado,
                                                    const QString& Campo, ado::Recordset* Lrcs,
                                                    const Value& Tipodato, const QString& Condicion,
                                                    bool SoloLectura) {
    bool resultado = false;
    // Set only once the open step has finished. It separates a lookup that found no row from one
    // that never got an answer.
    bool respondida = false;
    QString sentencia;
    ado::Recordset privado;
    int contador = 0;
    const QString cabeza =
        QStringLiteral("SELECT TOP 1 * FROM ") + Tabla + QStringLiteral(" with(nolock)  WHERE ");
    const std::vector<platform::Step> pasos{
        [&] {
            // A caller's condition replaces the comparison on Campo, so ValorBuscado and Tipodato
            // are then unused.
            if (!Condicion.isEmpty()) {
                sentencia = QStringLiteral("SELECT TOP 1 * FROM ") + Tabla +
                            QStringLiteral(" with(nolock) ") + conWhere(Condicion);
                return;
            }
            const int tipo = codigoTipo(Tipodato);
            // For text, both sides are trimmed: the column through LTRIM(RTRIM()) and the value
            // through trimBlanks. Apostrophes are doubled, so " O'Neil " is compared as 'O''Neil'.
            if (tipo == 8)
                sentencia = QStringLiteral("SELECT TOP 1  * FROM ") + Tabla +
                            QStringLiteral(" with(nolock)  WHERE LTRIM(RTRIM(") + Campo +
                            QStringLiteral(")) ='") + platform::doubleApostrophes(trimBlanks(ValorBuscado)) +
                            u'\'';
            else
                sentencia = cabeza + comparacionSinComillas(Campo, ValorBuscado, tipo);
        },
        [&] { sentencia = SS_TSinonimos(sentencia); },
        [&] {
            // The caller's recordset is reopened with its own cursor and lock unless SoloLectura
            // forces forward-only and read-only. It stays open for the caller. The statement
            // reaches it unchanged, while the private recordset gets it through ORACLE_Dicc.
            if (Lrcs) {
                const long cursor = SoloLectura ? ado::adOpenForwardOnly : Lrcs->CursorType();
                const long bloqueo = SoloLectura ? ado::adLockReadOnly : Lrcs->LockType();
                Lrcs->closeQuietly();
                Lrcs->Open(sentencia, gCnn, cursor, bloqueo, ado::adCmdUnspecified);
                resultado = tieneFila(*Lrcs);
            } else {
                privado.Open(ORACLE_Dicc(sentencia), gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly,
                             ado::adCmdUnspecified);
                resultado = tieneFila(privado);
                privado.Close();
            }
            respondida = true;
        },
    };
    platform::runTrapped(
        pasos, [&](const RuntimeError& error) { return TratarFalloBusqueda(error, contador, true); });
    // Closes the private recordset on every path, including when a step failed between its Open
    // and its Close.
    privado.closeQuietly();
    if (!respondida)
        return std::nullopt;
    return resultado;
}

bool DB_Dll::ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                             ado::Recordset* Lrcs, const Value& Tipodato, const QString& Condicion,
                             bool SoloLectura) {
    // The same lookup as ExisteEnTablaRespondida, but without TOP 1, without the SS_TSinonimos and
    // ORACLE_Dicc passes, and with the text value compared untrimmed. A lookup without an answer
    // simply gives false.
    bool resultado = false;
    QString sentencia;
    ado::Recordset privado;
    int contador = 0;
    const QString cabeza =
        QStringLiteral("SELECT * FROM ") + Tabla + QStringLiteral(" with(nolock)   WHERE ");
    const std::vector<platform::Step> pasos{
        [&] {
            if (!Condicion.isEmpty()) {
                sentencia = QStringLiteral("SELECT * FROM ") + Tabla + QStringLiteral(" with(nolock)  ") +
                            conWhere(Condicion);
                return;
            }
            const int tipo = codigoTipo(Tipodato);
            if (tipo == 8)
                sentencia = cabeza + Campo + QStringLiteral(" ='") +
                            platform::doubleApostrophes(ValorBuscado) + u'\'';
            else
                sentencia = cabeza + comparacionSinComillas(Campo, ValorBuscado, tipo);
        },
        [&] {
            // Without a caller's recordset, the private one is used, always forward-only and
            // read-only.
            ado::Recordset& registros = Lrcs ? *Lrcs : privado;
            const long cursor = !Lrcs || SoloLectura ? ado::adOpenForwardOnly : Lrcs->CursorType();
            const long bloqueo = !Lrcs || SoloLectura ? ado::adLockReadOnly : Lrcs->LockType();
            registros.closeQuietly();
            registros.Open(sentencia, gCnn, cursor, bloqueo, ado::adCmdUnspecified);
            resultado = tieneFila(registros);
            // The caller's recordset is left open on its first row. Only the private one is closed
            // here.
            if (!Lrcs)
                privado.Close();
        },
    };
    platform::runTrapped(
        pasos, [&](const RuntimeError& error) { return TratarFalloBusqueda(error, contador, true); });
    privado.closeQuietly();
    return resultado;
}

Value DB_Dll::DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                         const QString& Campo, const Value& Tipodato, const QString& Condicion, bool UsaTrim,
                         bool IgnoraError) {
    QString resultado;
    QString sentencia;
    ado::Recordset registros;
    int contador = 0;
    const QString cabeza =
        QStringLiteral("SELECT TOP 1 * FROM ") + Tabla + QStringLiteral(" with(nolock)  WHERE ");
    // Joins the caller's condition to the comparison. With type 8, UsaTrim, Campo "nombre", value
    // " ana " and condition "activo=1", the statement ends "WHERE LTRIM(RTRIM(nombre)) ='ana'  AND
    // activo=1".
    const QString y = trimBlanks(Condicion).isEmpty() ? QString() : QStringLiteral(" AND ");
    const std::vector<platform::FinalStep> pasos{
        [&] {
            const int tipo = codigoTipo(Tipodato);
            if (tipo == 8 && UsaTrim)
                sentencia = cabeza + QStringLiteral("LTRIM(RTRIM(") + Campo + QStringLiteral(")) ='") +
                            platform::doubleApostrophes(trimBlanks(ValorBuscado)) + QStringLiteral("' ") + y +
                            Condicion;
            else if (tipo == 8)
                sentencia = cabeza + Campo + QStringLiteral(" ='") +
                            platform::doubleApostrophes(ValorBuscado) + QStringLiteral("' ") + y + Condicion;
            else if (tipo == 7)
                sentencia = cabeza + Campo + QStringLiteral(" = #") + trimBlanks(ValorBuscado) +
                            QStringLiteral("# ") + y + Condicion;
            else if (esNumerico(tipo))
                sentencia = cabeza + Campo + QStringLiteral(" = ") + numeroSQL(ValorBuscado) + y + Condicion;
            else
                sentencia = cabeza + Campo + QStringLiteral(" = ") + ValorBuscado + y + Condicion;
            return true;
        },
        [&] {
            // AbrirRecordset reports success through gOpenFlag. A false result stops the remaining
            // steps, the closing one included, and the close after runTrapped covers that case.
            AbrirRecordset(sentencia, registros, &gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly,
                           ado::adCmdUnspecified, true);
            return gOpenFlag;
        },
        [&] {
            // The result stays empty when the recordset is closed or has no row. Otherwise the
            // column goes through ValorNoNulo, and the result is always a text Value.
            if (registros.State() != ado::adStateClosed && tieneFila(registros))
                resultado = utilidades().ValorNoNulo(registros.Fields(CampoDevuelto).Value()).toText();
            return true;
        },
        [&] {
            registros.closeQuietly();
            return true;
        },
    };
    platform::runTrapped(pasos, [&](const RuntimeError& error) -> int {
        // With IgnoraError set, any failure aborts without a message or a reconnection attempt,
        // and the empty or partial result is returned.
        if (IgnoraError)
            return platform::AnswerAbort;
        return TratarFalloBusqueda(error, contador, false);
    });
    registros.closeQuietly();
    return Value(resultado);
}

namespace {

// Opens the statement, reads the one column of its first row and closes it; std::nullopt without
// a row. Errors reach the caller.
std::optional<Value> leerUnico(ado::Connection& conexion, const QString& sentencia, const QString& columna) {
    // Errors are not trapped here: a failing Open or read goes straight to the caller.
    ado::Recordset registros;
    registros.Open(sentencia, conexion, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdUnspecified);
    std::optional<Value> valor;
    if (!registros.BOF()) {
        registros.MoveFirst();
        valor = registros.Fields(columna).Value();
    }
    registros.Close();
    return valor;
}

} // namespace

// The third argument is unused. The condition follows WHERE exactly as given, and no with(nolock)
// is added. MAX over no rows still returns one row, whose value passes through ValorNoNulo and
// leadingNumber.
Value DB_Dll::BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo, const Value&,
                                const QString& Condicion) {
    QString sentencia =
        QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
    if (!trimBlanks(Condicion).isEmpty())
        sentencia += QStringLiteral(" WHERE ") + Condicion;
    const auto mayor = leerUnico(gCnn, sentencia, QStringLiteral("MAYOR"));
    if (!mayor)
        return {};
    return Value::fromDouble(platform::leadingNumber(utilidades().ValorNoNulo(*mayor).toText()));
}

namespace {

bool soloDigitos(const QString& texto) {
    // Only ASCII digits count, and an empty text is not a number.
    return !texto.isEmpty() &&
           std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

std::optional<long long> DB_Dll::BuscaCodigoLibre(const QString& QueTabla, const QString& QueCampo,
                                                  int Ancho) {
    // Codes of up to 18 digits: the largest still fits a 64-bit integer after adding one.
    const int digitos = std::clamp(Ancho, 1, 18);
    long long tope = 1;
    for (int i = 0; i < digitos; ++i)
        tope *= 10;
    --tope;

    // The usual case: the largest code is a number and the next one fits and is free.
    const auto mayor = leerUnico(
        gCnn, QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla,
        QStringLiteral("MAYOR"));
    const QString textoMayor = mayor ? trimBlanks(utilidades().ValorNoNulo(*mayor).toText()) : QString();
    // An empty or blank largest code, as from a table without codes, gives 1.
    if (textoMayor.isEmpty())
        return 1;
    // At most 18 digits keeps toLongLong and the +1 inside a signed 64-bit integer. The count
    // query checks the proposal against the trimmed column, so a number already stored is not
    // handed out, whatever MAX returned.
    if (soloDigitos(textoMayor) && textoMayor.size() <= 18) {
        const long long siguiente = textoMayor.toLongLong() + 1;
        const auto usado =
            leerUnico(gCnn, QStringLiteral("SELECT COUNT(*) AS USADO FROM ") + QueTabla +
                                QStringLiteral(" WHERE LTRIM(RTRIM(") + QueCampo + QStringLiteral(")) = '") +
                                QString::number(siguiente) + u'\'', QStringLiteral("USADO"));
        // The width cap applies here: with Ancho 3 and "999" as the largest code, 1000 exceeds
        // tope and the full scan below runs.
        if (siguiente <= tope && usado && usado->toLong() == 0)
            return siguiente;
    }

    // Letters in the largest code, codes stored otherwise by other programs, or no room above the
    // largest number: every code is read once, and the one after the largest number is proposed
    // when it fits, else the smallest free number that fits.
    QSet<QString> usados;
    long long mayorNumero = 0;
    ado::Recordset registros;
    registros.Open(QStringLiteral("SELECT ") + QueCampo + QStringLiteral(" AS CODIGO FROM ") + QueTabla, gCnn,
                   ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdUnspecified);
    while (!registros.EOF_()) {
        const QString codigo =
            trimBlanks(utilidades().ValorNoNulo(registros.Fields(QStringLiteral("CODIGO")).Value()).toText());
        // Codes are kept trimmed and uppercased. Only digit-only codes of at most 18 digits count
        // towards the largest number.
        usados.insert(codigo.toUpper());
        if (soloDigitos(codigo) && codigo.size() <= 18)
            mayorNumero = std::max(mayorNumero, codigo.toLongLong());
        registros.MoveNext();
    }
    registros.Close();
    // With codes "1", "2", "A5" and "3", the largest number is 3 and 4 is free, so 4 is returned.
    // With tope 3 and codes "1" and "3", the loop below returns 2.
    if (mayorNumero < tope && !usados.contains(QString::number(mayorNumero + 1)))
        return mayorNumero + 1;
    // Among the first (number of codes + 1) numbers one is free, unless the width holds fewer.
    for (long long candidato = 1; candidato <= tope; ++candidato) {
        if (!usados.contains(QString::number(candidato)))
            return candidato;
    }
    // Every number from 1 to tope is taken.
    return std::nullopt;
}

Value DB_Dll::BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const std::optional<Value>& Tipo,
                          QString* Condicion) {
    // A local copy, so the leading-zero filter can be added even when the caller passed no
    // condition.
    QString condicion = Condicion ? *Condicion : QString();
    for (;;) {
        QString sentencia =
            QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
        // Without a caller's condition no WHERE is written. After a retry Condicion points at the
        // local copy, so the added filter is then used.
        if (Condicion && !trimBlanks(condicion).isEmpty())
            sentencia += QStringLiteral(" WHERE ") + trimBlanks(condicion);
        const auto mayor = leerUnico(gCnn, sentencia, QStringLiteral("MAYOR"));
        if (!mayor)
            return {};
        const QString texto = utilidades().ValorNoNulo(*mayor).toText();
        const QString sinCeros = QStringLiteral(" substring(ltrim(idarticulo),1,1)<>'0'");
        // This applies only to V_MA_ARTICULOS, and the filter names idarticulo whatever QueCampo
        // is. Once the filter is in the condition the test fails, so the loop runs at most twice.
        // "familia=2" becomes "familia=2 and  substring(ltrim(idarticulo),1,1)<>'0'".
        if (platform::equalsNoCase(QueTabla, QStringLiteral("V_MA_ARTICULOS")) &&
            trimBlanks(texto).startsWith(u'0') && !condicion.contains(sinCeros)) {
            // Codes with a leading zero are not the series being numbered: search again without them.
            condicion += (trimBlanks(condicion).isEmpty() ? QString() : QStringLiteral(" and ")) + sinCeros;
            // The caller's condition is rewritten too, so the caller sees the filter that was
            // added.
            if (Condicion)
                *Condicion = condicion;
            else
                Condicion = &condicion;
            continue;
        }
        // A date type returns the raw column value. Every other type returns the leading number of
        // its text.
        if (Tipo && codigoTipo(*Tipo) == 7)
            return *mayor;
        return Value::fromDouble(platform::leadingNumber(texto));
    }
}

// Unlike BuscaMaximo, this adds with(nolock), never rewrites the condition, and has no
// leading-zero rule. The third argument is unused.
Value DB_Dll::BuscaMinimo(const QString& QueTabla, const QString& QueCampo, const std::optional<Value>&,
                          QString* Condicion) {
    QString sentencia = QStringLiteral("SELECT MIN(") + QueCampo + QStringLiteral(") AS MENOR FROM ") +
                        QueTabla + QStringLiteral("  with(nolock) ");
    if (Condicion && !trimBlanks(*Condicion).isEmpty())
        sentencia += QStringLiteral(" WHERE ") + trimBlanks(*Condicion);
    const auto menor = leerUnico(gCnn, sentencia, QStringLiteral("MENOR"));
    if (!menor)
        return {};
    return Value::fromDouble(platform::leadingNumber(utilidades().ValorNoNulo(*menor).toText()));
}

} // namespace data
