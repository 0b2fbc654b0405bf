// The Oracle dialect of DB_Dll: statements written for SQL Server rewritten for Oracle, and SQL
// Server style scripts split at their keywords and run statement by statement.
#include "db_dll.h"

#include "platform/text_rules.h"

#include <QDate>

#include <array>

namespace data {

using platform::containsNoCase;
using platform::trimBlanks;

namespace {

// Replaces every occurrence, ignoring letter case; the text is taken by value, so the caller's
// string stays as it was.
QString reemplazar(QString texto, const QString& viejo, const QString& nuevo) {
    return texto.replace(viejo, nuevo, Qt::CaseInsensitive);
}

// TOP n becomes a ROWNUM limit placed after the condition and before GROUP BY or ORDER BY.
QString limiteDeFilas(const QString& texto) {
    if (!containsNoCase(texto, QStringLiteral("top ")))
        return texto;
    // cabeza is everything before TOP, n the word that follows it, and cuerpo the rest of the
    // statement.
    const qsizetype p = texto.indexOf(QStringLiteral("top"), 0, Qt::CaseInsensitive);
    const QString cabeza = texto.left(p);
    const QString resto = trimBlanks(texto.mid(p + 3));
    const qsizetype blanco = resto.indexOf(u' ');
    const QString n = blanco < 0 ? resto : resto.left(blanco);
    QString cuerpo = blanco < 0 ? QString() : resto.mid(blanco + 1);

    QString colaGroupBy;
    QString colaOrderBy;
    // A GROUP BY tail already holds any ORDER BY that comes after it, so ORDER BY is looked for
    // only when there is no GROUP BY.
    const qsizetype groupBy = texto.indexOf(QStringLiteral(" GROUP BY "), 0, Qt::CaseInsensitive);
    if (groupBy >= 0) {
        colaGroupBy = texto.mid(groupBy);
    } else {
        const qsizetype orderBy = texto.indexOf(QStringLiteral("ORDER BY "), 0, Qt::CaseInsensitive);
        if (orderBy >= 0)
            colaOrderBy = texto.mid(orderBy);
    }
    // Example: "SELECT TOP 5 Cod FROM T WHERE A=1 ORDER BY Cod" gives n = "5", the tail "ORDER BY
    // Cod" and the limit " AND ROWNUM <= 5", so the result reads SELECT Cod FROM T WHERE A=1 AND
    // ROWNUM <= 5 ORDER BY Cod, with extra blanks.
    const QString limite =
        (containsNoCase(texto, QStringLiteral(" WHERE ")) ? QStringLiteral(" AND ROWNUM <= ")
                                                          : QStringLiteral(" WHERE ROWNUM <= ")) +
        n;
    const QString cola = trimBlanks(colaGroupBy + colaOrderBy);
    // The tail is cut out of the body so that it appears only once, after the limit.
    if (!cola.isEmpty())
        cuerpo.replace(cola, QStringLiteral(" "), Qt::CaseInsensitive);
    return cabeza + u' ' + cuerpo + u' ' + limite + u' ' + colaGroupBy + u' ' + colaOrderBy;
}

// A day-first date as the workstation writes it: d/m/yyyy, d-m-yyyy, d.m.yyyy (two-digit years
// too), or an ISO date, optionally followed by a time.
std::optional<QDate> leerFecha(const QString& contenido) {
    QString texto = trimBlanks(contenido);
    // Only the part before the first blank is read, so a trailing time is dropped.
    const qsizetype blanco = texto.indexOf(u' ');
    if (blanco >= 0)
        texto = texto.left(blanco);
    static const char* const formatos[] = {"d/M/yyyy", "d/M/yy",   "d-M-yyyy",
                                           "d.M.yyyy", "yyyy-M-d", "yyyy/M/d"};
    // The patterns are tried in order, and the first one that yields a valid date wins.
    for (const char* formato : formatos) {
        QDate fecha = QDate::fromString(texto, QString::fromLatin1(formato));
        if (fecha.isValid()) {
            // Qt reads a two-digit year in the 1900s; years before 1930 are moved a century on, so
            // 5/3/25 becomes 2025 and 5/3/45 stays 1945.
            if (QString::fromLatin1(formato).endsWith(QStringLiteral("/yy")) && fecha.year() < 1930)
                fecha = fecha.addYears(100);
            return fecha;
        }
    }
    return std::nullopt;
}

// Each pair of quotes in the original text is examined. A literal that reads as a date is replaced
// in the working copy, every identical occurrence at once; for example, '5/3/2024' becomes
// TO_DATE('05/03/2024','DD/MM/YYYY').
QString fechasATODATE(const QString& texto) {
    QString trabajo = texto;
    qsizetype posicion = 0;
    for (;;) {
        const qsizetype abre = texto.indexOf(u'\'', posicion);
        if (abre < 0)
            break;
        const qsizetype cierra = texto.indexOf(u'\'', abre + 1);
        // An opening quote without a closing one aborts the conversion with an invalid-call error.
        if (cierra < 0)
            throw platform::RuntimeError(platform::errors::InvalidProcedureCall,
                                         QStringLiteral("Invalid procedure call or argument"));
        const QString contenido = texto.mid(abre + 1, cierra - abre - 1);
        if (const auto fecha = leerFecha(contenido)) {
            const QString literal = u'\'' + contenido + u'\'';
            trabajo.replace(literal,
                            QStringLiteral("TO_DATE('") + fecha->toString(QStringLiteral("dd/MM/yyyy")) +
                                QStringLiteral("','DD/MM/YYYY')"),
                            Qt::CaseInsensitive);
        }
        // Scanning resumes after the closing quote, so that quote is never taken as the opening of
        // the next literal.
        posicion = cierra + 1;
    }
    // A date already wrapped in TO_DATE gets wrapped a second time by the loop above; this
    // collapses the doubled call back to one.
    while (containsNoCase(trabajo, QStringLiteral("TO_DATE(TO_DATE("))) {
        trabajo = reemplazar(trabajo, QStringLiteral("TO_DATE(TO_DATE("), QStringLiteral("TO_DATE("));
        trabajo = reemplazar(trabajo, QStringLiteral("'DD/MM/YYYY'),'DD/MM/YYYY')"),
                             QStringLiteral("'DD/MM/YYYY')"));
    }
    return trabajo;
}

QString comparacionesVacias(const QString& texto) {
    // Only the text from the first WHERE on is touched, so an UPDATE's SET column = '' keeps its
    // empty literal. "WHERE Nombre = ''" becomes "WHERE Nombre  IS NULL ", since Oracle stores the
    // empty string as NULL.
    const qsizetype where = texto.indexOf(QStringLiteral("WHERE "), 0, Qt::CaseInsensitive);
    if (where < 0)
        return texto;
    QString despues = texto.mid(where);
    despues = reemplazar(despues, QStringLiteral("= ''"), QStringLiteral(" IS NULL "));
    despues = reemplazar(despues, QStringLiteral("=''"), QStringLiteral(" IS NULL "));
    return texto.left(where) + despues;
}

QString estilo103(QString texto) {
    qsizetype desde = 0;
    for (;;) {
        // Each 103 whose nearest preceding parenthesis opens TO_CHAR( becomes the mask
        // 'DD/MM/YYYY', so TO_CHAR(Fecha,103) ends as TO_CHAR(Fecha,'DD/MM/YYYY'); every other 103
        // stays.
        const qsizetype q = texto.indexOf(QStringLiteral("103"), desde);
        if (q < 0)
            break;
        const qsizetype parentesis = texto.lastIndexOf(u'(', q);
        if (parentesis >= 7 &&
            platform::equalsNoCase(texto.mid(parentesis - 7, 8), QStringLiteral("TO_CHAR(")))
            texto.replace(q, 3, QStringLiteral("'DD/MM/YYYY'"));
        desde = q + 3;
    }
    return texto;
}

// The keywords at which a script is split, in their search order.
const std::array<QString, 12>& palabrasClave() {
    static const std::array<QString, 12> claves{
        QStringLiteral("INSERT "),         QStringLiteral("DELETE "),  QStringLiteral("UPDATE "),
        QStringLiteral("CREATE "),         QStringLiteral("DROP "),    QStringLiteral("ALTER "),
        QStringLiteral("SET TRANSACTION"), QStringLiteral("COMMIT"),   QStringLiteral("ROLLBACK"),
        QStringLiteral("IF NOT EXIST"),    QStringLiteral("IF EXIST"), QStringLiteral("GRANT ")};
    return claves;
}

// The smallest position at or after `desde` where a keyword occurs; -1 when none does.
qsizetype proximaClave(const QString& script, qsizetype desde) {
    qsizetype menor = -1;
    for (const QString& clave : palabrasClave()) {
        const qsizetype p = script.indexOf(clave, desde, Qt::CaseInsensitive);
        // The earliest match over all the keywords wins, not the first keyword in list order.
        if (p >= 0 && (menor < 0 || p < menor))
            menor = p;
    }
    return menor;
}

QString normalizarScriptOracle(const QString& script) {
    QString texto = script;
    // Longer forms come before their prefixes (BEGIN TRANSACTION before BEGIN TRANS) so that no
    // "ACTION" is left behind. The GO patterns that hold CR LF run before lone carriage returns
    // are blanked, which leaves the line feeds in place.
    const std::pair<const char*, const char*> cambios[] = {
        {"SET NOCOUNT ON", ""},
        {"SET NOCOUNT OFF", ""},
        {" GO ", " "},
        {"\r\nGO ", " "},
        {"\r\nGO ", " "},
        {"\r\nGO\r\n", " "},
        {"\r", " "},
        {"BEGIN TRANSACTION", "SET TRANSACTION"},
        {"BEGIN TRANS", "SET TRANSACTION"},
        {"COMMIT TRANSACTION", "COMMIT"},
        {"COMMIT TRANS", "COMMIT"},
        {"ROLLBACK TRANSACTION", "ROLLBACK"},
        {"ROLLBACK TRANS", "ROLLBACK"},
    };
    for (const auto& [viejo, nuevo] : cambios)
        texto = reemplazar(texto, QString::fromLatin1(viejo), QString::fromLatin1(nuevo));
    return texto;
}

// Takes the next piece off the script: from the first keyword up to the next one (or the end),
// blanks and line ends around it removed (a script's lines keep their line feeds after the
// normalisation, and "COMMIT" on a line of its own is still the whole piece). The text in front
// of the first keyword is dropped with it.
std::optional<QString> extraerPieza(QString& script) {
    const qsizetype inicio = proximaClave(script, 0);
    if (inicio < 0)
        return std::nullopt;
    // The search starts one past the keyword just found, so that keyword is not found again; for
    // example, "INSERT INTO T VALUES (1)" followed by a line "COMMIT" yields the INSERT first,
    // then COMMIT.
    const qsizetype siguiente = proximaClave(script, inicio + 1);
    const qsizetype fin = siguiente < 0 ? script.size() : siguiente;
    const QString pieza = script.mid(inicio, fin - inicio).trimmed();
    // The script keeps the text from the next keyword on, so repeated calls consume it piece by
    // piece.
    script = script.mid(fin);
    return pieza;
}

} // namespace

QString DB_Dll::ORACLE_Dicc(const QString& Valor) const {
    // Statements pass unchanged unless this instance's connection string mentions ORACLE.
    if (!containsNoCase(gConnString, QStringLiteral("ORACLE")))
        return Valor;
    // A single word can only be a function name, and only LEN is changed.
    if (utilidades().ContarPalabras(Valor) <= 1)
        return platform::equalsNoCase(Valor, QStringLiteral("LEN")) ? QStringLiteral("LENGTH") : Valor;

    // The order matters: CONVERT must already be TO_CHAR when estilo103 looks for TO_CHAR( around
    // each 103.
    QString texto = limiteDeFilas(Valor);
    // LEN preceded by a blank and followed by up to four blanks before its parenthesis becomes
    // LENGTH(.
    for (const char* len : {" LEN(", " LEN (", " LEN  (", " LEN   (", " LEN    ("})
        texto = reemplazar(texto, QString::fromLatin1(len), QStringLiteral(" LENGTH("));
    // Bracketed names become double-quoted identifiers.
    texto.replace(u'[', u'"').replace(u']', u'"');
    texto = fechasATODATE(texto);
    texto = reemplazar(texto, QStringLiteral("Charindex"), QStringLiteral("InStr"));
    texto = reemplazar(texto, QStringLiteral("CONVERT(NVARCHAR,"), QStringLiteral("TO_CHAR("));
    texto = reemplazar(texto, QStringLiteral("CONVERT(INT,"), QStringLiteral("TO_NUMBER("));
    texto = comparacionesVacias(texto);
    texto = estilo103(texto);
    texto = reemplazar(texto, QStringLiteral("SUBSTRING("), QStringLiteral("SUBSTR("));
    texto = reemplazar(texto, QStringLiteral("ISNULL("), QStringLiteral("NVL("));
    return texto;
}

QString DB_Dll::DepuraSentenciaOracle(QString& sentencia) const {
    // The statement is also emptied in the caller's string, and the emptied text is returned, so
    // the script runner skips it.
    if (containsNoCase(sentencia, QStringLiteral("SET NOCOUNT")) ||
        containsNoCase(sentencia, QStringLiteral("IF NOT EXIST")))
        sentencia.clear();
    return sentencia;
}

void DB_Dll::EjecutaScriptOracle(QString& script, long& RecordsAffected) {
    // The caller's script is rewritten here and then consumed by the split.
    script = normalizarScriptOracle(script);
    while (auto pieza = extraerPieza(script)) {
        // Transaction keywords map onto the connection's own transaction calls instead of being
        // sent as statements.
        if (platform::equalsNoCase(*pieza, QStringLiteral("SET TRANSACTION"))) {
            gCnn.BeginTrans();
        } else if (platform::equalsNoCase(*pieza, QStringLiteral("COMMIT"))) {
            gCnn.CommitTrans();
        } else if (platform::equalsNoCase(*pieza, QStringLiteral("ROLLBACK"))) {
            gCnn.RollbackTrans();
        } else {
            QString convertida = ORACLE_Dicc(*pieza);
            const QString sentencia = DepuraSentenciaOracle(convertida);
            // Pieces emptied by the clean-up are not sent.
            if (!trimBlanks(sentencia).isEmpty()) {
                long afectados = 0;
                gCnn.Execute(sentencia, &afectados, ado::adCmdUnspecified);
                // Only positive counts are added, and they go on top of whatever RecordsAffected
                // already held.
                if (afectados > 0)
                    RecordsAffected += afectados;
            }
        }
    }
    // A single leftover error record with this number is cleared, so it does not stay in
    // gCnn.Errors for the caller.
    if (gCnn.Errors().Count() == 1 && gCnn.Errors().Item(0).Number == 265929)
        gCnn.Errors().Clear();
}

} // namespace data
