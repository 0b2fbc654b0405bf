#pragma once

#include "platform/value.h"

#include <QString>

namespace services {

// The name of the configuration table that Cfg reads: empty at start, "TA_CONFIGURACION" once Cfg
// finds it blank, "ta_configuracion" once the start-up load has run.
QString& TablaConfiguracion();

// The value of one key of the main database's configuration table, and its auxiliary value in
// ValorAux. A key without a row gives a single blank (and an empty ValorAux); a closed main
// connection gives empty text without asking anything. "THEME" defaults to "1". Failures go to
// GestionErrores with the label "Cfg"; any answer but Ignorar gives empty text.
QString Cfg(const QString& Clave, QString& ValorAux);
QString Cfg(const QString& Clave);

// The same on the statistics database (label "CfgDV").
QString CfgDV(const QString& Clave, QString& ValorAux);
QString CfgDV(const QString& Clave);

// Creates or updates the row of Clave in the statistics database's configuration table: the key
// stored trimmed in upper case, the value trimmed when RecortarValor, the auxiliary value only
// when one is given. Failures are ignored.
void GrabaCfgDV(const QString& Clave, const platform::Value& Valor, const QString& ValorAux,
                bool PoliticaNegocio, const QString& Grupo, bool RecortarValor);

// Loads the process-wide configuration record (data::ConfiguracionGeneral) from the main
// database, with the signed-in user's business unit and its legal data. CarpetaAplicacion ends
// in the separator. Every step runs even when an earlier one failed.
void CargarConfiguracion(const QString& CarpetaAplicacion);

// The legal data of a business unit, from the unit's row of v_ta_unidadNegocio and the
// per-unit configuration keys, with the company-wide keys wherever a value is still empty. Sets
// CondicionIva and CondIvaEmpresa of the configuration record; the latter conversion raises when
// the condition is not a number. Traps nothing.
void DatosUnidadNegocio(QString& UnidadNegocio, QString& RazonSocial, QString& Cuit,
                        QString& InicioActividades, QString& IngresosBrutos, QString& CondicionIva,
                        QString& PuntoVenta, QString& Domicilio);

} // namespace services
