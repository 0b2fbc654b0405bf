/*
 * Builds INSERT and UPDATE text from column/value pairs, and rewrites statements for Oracle
 * connections. AgregarCampoValor fills the shared pair list with one SQL literal per value, and
 * ArmarSentencia or ArmarInsert then join the pairs into a statement, so the pairs must be filled
 * before either is called. AdaptarSQL stands apart and reads only the shared connection text.
 */
#include "sentencias.h"

#include "data/db_dll.h"
#include "platform/runtime_error.h"
#include "platform/text_rules.h"

namespace services {

using platform::containsNoCase;
using platform::equalsNoCase;

std::vector<TCampoValor>& CamposValores() {
    // A function-local static, so the list exists from first use and every caller shares it.
    static std::vector<TCampoValor> campos;
    return campos;
}

void AgregarCampoValor(const QString& Campo, QString& Valor, const QString& Comilla, bool Nuevo) {
    std::vector<TCampoValor>& campos = CamposValores();
    // With Nuevo the list holds exactly one pair, which the assignments below fill; otherwise a
    // new last pair is added.
    if (Nuevo)
        campos.assign(1, TCampoValor{});
    else
        campos.emplace_back();
    // Values never carry apostrophes into the statement: they are dropped, not doubled.
    Valor.remove(u'\'');
    TCampoValor& ultimo = campos.back();
    ultimo.Campo = Campo;
    if (equalsNoCase(Valor, QStringLiteral("NULL")))
        ultimo.Valor = QStringLiteral("Null");
    else
        ultimo.Valor = data::gDB().SQLValue(platform::Value(Valor), Comilla).toText();
}

namespace {

QString unirColumnas(const std::vector<TCampoValor>& campos) {
    QStringList nombres;
    for (const TCampoValor& par : campos)
        nombres << par.Campo;
    return nombres.join(u',');
}

QString unirValores(const std::vector<TCampoValor>& campos) {
    QStringList valores;
    for (const TCampoValor& par : campos)
        valores << par.Valor;
    return valores.join(u',');
}

} // namespace

void ArmarSentencia(std::vector<TCampoValor>& Campos, QStringList& Sentencias, const QString& Tabla,
                    bool EsUpdate, QString& Where, bool Conservar) {
    QString sentencia;
    if (EsUpdate) {
        QStringList pares;
        for (const TCampoValor& par : Campos)
            pares << par.Campo + QStringLiteral(" = ") + par.Valor;
        // The word is searched anywhere, case-blind. Example: Where "ID = 5" becomes " WHERE ID =
        // 5", giving "UPDATE T SET A = 1,B = 'x'  WHERE ID = 5".
        if (!containsNoCase(Where, QStringLiteral("WHERE")))
            Where = QStringLiteral(" WHERE ") + Where;
        sentencia =
            QStringLiteral("UPDATE ") + Tabla + QStringLiteral(" SET ") + pares.join(u',') + u' ' + Where;
    } else {
        sentencia = QStringLiteral("INSERT INTO ") + Tabla + u' ' + u'(' + unirColumnas(Campos) + u')' +
                    QStringLiteral(" VALUES (") + unirValores(Campos) + u')';
    }
    Sentencias << sentencia;
    // The reset leaves one blank pair, not an empty list, unlike ArmarInsert's Limpiar.
    if (!Conservar)
        Campos.assign(1, TCampoValor{});
}

void ArmarInsert(QString& Sentencia, std::vector<TCampoValor>& Campos, bool Limpiar) {
    Sentencia +=
        u'(' + unirColumnas(Campos) + u')' + QStringLiteral(" VALUES (") + unirValores(Campos) + u')';
    if (Limpiar)
        Campos.clear();
}

QString AdaptarSQL(const QString& Texto) {
    const data::DB_Dll& db = data::gDB();
    if (!containsNoCase(db.gConnString, QStringLiteral("oracle")))
        return Texto;
    // A single word is only mapped when it is LEN, ignoring surrounding blanks.
    if (db.utilidades().ContarPalabras(Texto) < 2)
        return equalsNoCase(platform::trimBlanks(Texto), QStringLiteral("LEN")) ? QStringLiteral("LENGTH")
                                                                                : Texto;
    if (!containsNoCase(Texto, QStringLiteral("top ")))
        return Texto;
    // The position is 1-based, so p - 1 is the index of "top". With "SELECT TOP 5 * FROM T",
    // cabeza is "SELECT ", cola " 5 * FROM T", n " 5 " and the result "SELECT  *  FROM T WHERE
    // ROWNUM <=  5 ".
    const qsizetype p = platform::positionNoCase(Texto, QStringLiteral("top"));
    const QString cabeza = Texto.left(p - 1);
    const QString cola = Texto.mid(p - 1 + 3);
    const qsizetype asterisco = cola.indexOf(u'*');
    if (asterisco < 0)
        throw platform::RuntimeError(platform::errors::InvalidProcedureCall,
                                     QStringLiteral("Invalid procedure call or argument"),
                                     QStringLiteral("AdaptarSQL"));
    const QString n = cola.left(asterisco);
    const QString resto = cola.mid(asterisco + 1);
    return cabeza + QStringLiteral(" * ") + resto + QStringLiteral(" WHERE ROWNUM <= ") + n;
}

} // namespace services
