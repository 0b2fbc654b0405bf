#pragma once

#include <QString>

namespace query {

// Lets the operator pick a row of a table knowing only its name: the columns to show, the key to
// return and a second column come from the suite's rules for its tables (the caller's values when
// no rule names the table); the query runs through the shared engine on the mask path (the mask
// file "consultas.dvn" is in the application folder) or, when ConsultaDirecta, on the direct
// path. CampoClave comes back holding the chosen key (empty when cancelled) and, on the mask path,
// CampoExtra the second value. Traps nothing.
void ConsultaPorTabla(QString& NombreTabla, QString& CamposMostrar, QString& CampoClave, QString& CampoExtra,
                      bool ConsultaDirecta, const QString& CondicionExtra);

// The column rules alone: the columns shown, the key column and the second column for a table
// (NombreTabla may be renamed). False when no rule names the table and the values are unchanged.
bool ReglasDeColumnas(QString& NombreTabla, QString& CamposMostrar, QString& CampoClave, QString& CampoExtra);

} // namespace query
