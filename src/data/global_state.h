#pragma once

#include "platform/value.h"

#include <QString>

#include <cstdint>

// The process-wide state of the program's global module that the data layer reads: the sign-in
// record and the configuration record. Each is created on first use and lives for the whole run.
namespace data {

// The sign-in record.
struct TDatosSesion {
    QString UsuarioLogeado;        // the signed-in application user
    QString ClaveUsuario;          // that user's password in plain text ("* *": take it from the table)
    QString Caja;                  // cash-register number
    QString ParametroAdicional;    // free text handed on by the launcher
    std::int16_t TiempoEspera = 0; // command time-out of the main connection, in seconds
};

// The configuration record, loaded once at start-up from the configuration table and read-only
// afterwards. Each field bears the name of its key unless noted.
struct TConfiguracionGeneral {
    bool MostrarStockenConsultas = false;
    QString TituloClientes;
    QString TituloProveedores;
    QString ArchivoDocTareas; // application folder + "DVDOCTareas.dvn"
    bool EXIGECLAVECONSULTALIKEARTICULOS = false;
    bool UsaConsultaLike = false;
    QString CantidadDecimales;
    bool SS_CONFIDENCIALIDAD = false;
    bool UsaMultilesMonedas = false;
    bool UsaFacturaProforma = false;
    bool USACCOSTO = false;
    bool USA_STK_STOCK_UDKG = false;
    QString UnidadNegocio; // the signed-in user's business unit
    QString ClasesUsuario; // the user's classes
    QString UNIDADDEMEDIDA_M3;
    QString UNIDADDEMEDIDA_BL;
    QString UNIDADDEMEDIDA_KG;
    std::int16_t PERIODO = 0;
    bool RazonSocialPorUneg = false;
    bool VALIDACODIGOBARRA = false;
    std::int32_t ColorFondo = 16777215; // key "CFondo"
    std::int32_t ColorLetra = 0;        // key "CLetra"
    bool ModuloOrdenDeTrabajo = false;
    bool V_ModificaCPrecio = false;
    bool C_ModificaCPrecio = false;
    bool MADERERA = false;
    QString MAD_TIRAS;
    QString MAD_P2;
    QString MAD_ML;
    QString MAD_M2;
    QString MAD_HOJAS;
    QString MAD_ML_P2;
    QString MAD_M2_P2;
    QString MAD_ML_M2;
    QString CuentaCtroDist;
    platform::Currency MaxDto;
    platform::Currency MaxDtoProforma;
    bool PideClave_StockNeg = false;
    bool PideClave_MarkUpBase = false;
    bool PideClave_LimiteCredito = false;
    bool SS_BloqueoActivo = false;
    bool UTILIZARFECHADIA = false;
    bool AsignacionAutomaticaDeLoteING = false;
    bool AsignacionAutomaticaDeLoteINGOP = false;
    std::int16_t CondIvaEmpresa = 0;
    QString CondicionIva;
    QString Top_Default;
};

TDatosSesion& DatosSesion();
TConfiguracionGeneral& ConfiguracionGeneral();

} // namespace data
