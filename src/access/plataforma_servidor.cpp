/*
 * Translates between a server value as it is stored and the dialog's platform, server and port
 * boxes, in both directions. CajasDelServidor splits a value into boxes and ValorDelServidor
 * builds one back from them. A PostgreSQL value with the default port comes back without ",5432",
 * so the two functions agree on "postgresql+HOST".
 */
#include "plataforma_servidor.h"

#include "platform/text_rules.h"

namespace acceso {

using platform::equalsNoCase;
using platform::trimBlanks;

namespace {
const QString prefijoPostgreSql = QStringLiteral("postgresql");

// Matches "postgresql" alone or followed by "+", in any case; "postgresqlx" is not a PostgreSQL
// value.
bool esValorPostgreSql(const QString& valor) {
    return equalsNoCase(valor, prefijoPostgreSql) ||
           valor.startsWith(prefijoPostgreSql + u'+', Qt::CaseInsensitive);
}
} // namespace

ServidorEnCajas CajasDelServidor(const QString& valor) {
    const QString texto = trimBlanks(valor);
    if (equalsNoCase(texto, QStringLiteral("sqlite")))
        return {PlataformaSqlite, texto, QString()};
    if (esValorPostgreSql(texto)) {
        // Skips the prefix and its "+"; for a bare "postgresql" the rest is empty, so the host
        // becomes "localhost". Example: "postgresql+db1, 5433" gives host "db1" and port "5433".
        QString host = trimBlanks(texto.mid(prefijoPostgreSql.size() + 1));
        QString puerto = PuertoPostgreSql;
        if (const qsizetype coma = host.indexOf(u','); coma >= 0) {
            puerto = trimBlanks(host.mid(coma + 1));
            host = trimBlanks(host.left(coma));
        }
        return {PlataformaPostgreSql, host.isEmpty() ? QStringLiteral("localhost") : host, puerto};
    }
    // Oracle and SQL Server keep the value untrimmed, exactly as given.
    if (texto.contains(u'#'))
        return {PlataformaOracle, valor, QString()};
    return {PlataformaSqlServer, valor, QString()};
}

QString ValorDelServidor(int plataforma, const QString& servidor, const QString& puerto) {
    if (plataforma != PlataformaPostgreSql)
        return servidor;
    const QString host = trimBlanks(servidor);
    if (esValorPostgreSql(host))
        return host;
    bool esNumero = false;
    const int numero = trimBlanks(puerto).toInt(&esNumero);
    // Example: host "db1" with port " 5432" gives "postgresql+db1"; port "5433" gives
    // "postgresql+db1,5433"; an empty, non-numeric or zero port is dropped; a host already holding
    // ",PORT" ignores the port box.
    if (host.contains(u',') || !esNumero || numero <= 0 || QString::number(numero) == PuertoPostgreSql)
        return prefijoPostgreSql + u'+' + host;
    return prefijoPostgreSql + u'+' + host + u',' + QString::number(numero);
}

} // namespace acceso
