#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace services {

// One column and its value, the value already written as an SQL literal.
struct TCampoValor {
    QString Campo;
    QString Valor;
};

// The process-wide list of column/value pairs the audit statements are built from. Each
// statement fills it from the start, so two statements are never built at once.
std::vector<TCampoValor>& CamposValores();

// Appends one pair (Nuevo: starts a new list). Apostrophes are removed from the value (the
// caller's variable too); "NULL" in any letter case becomes the bare word Null, anything else the
// literal of the shared data-access object for the quoting kind (Comilla "'" for texts).
void AgregarCampoValor(const QString& Campo, QString& Valor, const QString& Comilla, bool Nuevo);

// Builds an UPDATE (EsUpdate) or INSERT of Tabla from the pairs and appends it to Sentencias.
// An UPDATE's Where gets " WHERE " in front when it lacks the word (the caller's variable too).
// Unless Conservar, the pairs become one empty pair afterwards.
void ArmarSentencia(std::vector<TCampoValor>& Campos, QStringList& Sentencias, const QString& Tabla,
                    bool EsUpdate, QString& Where, bool Conservar);

// Completes an INSERT whose head ("INSERT INTO" and the table) is already in Sentencia with the
// column list and the values; Limpiar empties the pairs afterwards.
void ArmarInsert(QString& Sentencia, std::vector<TCampoValor>& Campos, bool Limpiar);

// On an Oracle connection of the shared data-access object: "LEN" alone becomes "LENGTH" and
// "... TOP n * rest" becomes "... * rest WHERE ROWNUM <= n". Any other text, and every text on
// other connections, comes back unchanged.
QString AdaptarSQL(const QString& Texto);

} // namespace services
