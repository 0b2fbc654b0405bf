/*
 * Reads the configuration table (Clave, Valor, ValorAux) and fills the shared configuration record
 * from it. Cfg reads one key on the main database and CfgDV one on the statistics database, both
 * through leerClave; GrabaCfgDV adds or updates one key on the statistics database.
 * CargarConfiguracion fills the record in three batches while it holds a LecturaDeConfiguracion.
 * Until the function returns, keys of the main table are answered from a single read of the whole
 * table, and the cache is dropped afterwards. DatosUnidadNegocio works out the company's tax data
 * for a business unit, falling back to company-wide keys.
 */
#include "configuracion.h"

#include "gestion_errores.h"

#include "ado/recordset.h"
#include "commonlib/utilidades.h"
#include "data/db_dll.h"
#include "data/global_state.h"
#include "platform/error_styles.h"
#include "platform/process.h"
#include "platform/text_rules.h"

#include <QHash>
#include <QStringList>
#include <QTime>

#include <cstdlib>
#include <optional>
#include <utility>

namespace services {

using platform::equalsNoCase;
using platform::trimBlanks;
using platform::Value;

namespace {

// The configuration table read whole once, while the configuration record is loaded: the fifty
// keys asked then one by one are answered from it instead of a statement each. Keys compare as
// the server compares them: letter case and trailing blanks do not count.
struct TablaLeida {
    // The table the cache was read from. leerClave answers from the cache only for this table,
    // compared without letter case.
    QString tabla;
    // Keys are stored in the form claveComparable gives.
    QHash<QString, std::pair<QString, QString>> claves; // key -> (Valor, ValorAux)
};

// Empty except while a LecturaDeConfiguracion is alive.
std::optional<TablaLeida>& tablaLeida() {
    static std::optional<TablaLeida> leida;
    return leida;
}

// For example, "Theme  " and "THEME" both become "theme".
QString claveComparable(const QString& clave) {
    return platform::trimRightBlanks(clave).toCaseFolded();
}

// Reads the whole table on the main database, or leaves nothing read when it cannot (each key is
// then read, and its failures treated, one by one).
class LecturaDeConfiguracion {
public:
    // Any failure during the read leaves the cache unset, so a half-read table is never used. When
    // a key appears twice, the later row replaces the earlier one.
    explicit LecturaDeConfiguracion(const QString& tabla) {
        const commonlib::Utilidades& u = commonlib::utilidades();
        TablaLeida leida{tabla, {}};
        const auto error = platform::tryStep([&] {
            ado::Recordset rs;
            rs.Open(QStringLiteral("SELECT Clave, Valor, ValorAux FROM ") + tabla, data::gDB().gCnn,
                    ado::adOpenForwardOnly, ado::adLockReadOnly);
            for (; !rs.EOF_(); rs.MoveNext())
                leida.claves.insert(claveComparable(u.ValorNoNulo(rs.Fields(0).Value()).toText()),
                                    {u.ValorNoNulo(rs.Fields(1).Value()).toText(),
                                     u.ValorNoNulo(rs.Fields(2).Value()).toText()});
        });
        if (!error)
            tablaLeida() = std::move(leida);
    }
    // Dropping the cache on destruction sends later Cfg calls back to the database, one statement
    // per key.
    ~LecturaDeConfiguracion() { tablaLeida().reset(); }
    LecturaDeConfiguracion(const LecturaDeConfiguracion&) = delete;
    LecturaDeConfiguracion& operator=(const LecturaDeConfiguracion&) = delete;
};

// Reads one key on the given data-access object; see Cfg.
QString leerClave(data::DB_Dll& db, const QString& tabla, const QString& Clave, QString& ValorAux,
                  const QString& rutina) {
    const QString clave = trimBlanks(Clave);
    // The cache is used only for the main database object and the cached table, so CfgDV is
    // answered from it only when the statistics object is the main one.
    if (const auto& leida = tablaLeida(); leida && &db == &data::gDB() && equalsNoCase(tabla, leida->tabla)) {
        const auto encontrada = leida->claves.constFind(claveComparable(clave));
        // A missing key gives a single blank and an empty ValorAux, the same as the database path
        // when no row is found.
        QString resultado = QStringLiteral(" ");
        ValorAux.clear();
        if (encontrada != leida->claves.constEnd()) {
            resultado = encontrada->first;
            ValorAux = encontrada->second;
        }
        // A blank THEME reads as "1", the same as on the database path.
        if (equalsNoCase(clave, QStringLiteral("THEME")) && trimBlanks(resultado).isEmpty())
            resultado = QStringLiteral("1");
        return resultado;
    }
    QString resultado;
    QString sql;
    ado::Recordset rs;
    const auto salida = platform::runTrapped(
        std::vector<platform::Step>{
            [&] {
                sql = QStringLiteral("SELECT VALOR, valoraux FROM ") + tabla +
                      QStringLiteral(" with(nolock)  WHERE CLAVE = ") + platform::quoted(clave);
            },
            [&] {
                // For these two bracketed keys the whole statement is upper-cased, including the
                // quoted key.
                if (equalsNoCase(clave, QStringLiteral("[FECHA HASTA]")) ||
                    equalsNoCase(clave, QStringLiteral("[FECHA DESDE]")))
                    sql = sql.toUpper();
            },
            [&] { db.AbrirRecordset(sql, rs, &db.gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly); },
            [&] {
                // BOF right after opening a forward-only set means there is no row for the key.
                if (rs.BOF()) {
                    resultado = QStringLiteral(" ");
                    ValorAux.clear();
                } else {
                    resultado = commonlib::utilidades()
                                    .ValorNoNulo(rs.Fields(QStringLiteral("Valor")).Value())
                                    .toText();
                    ValorAux = commonlib::utilidades()
                                   .ValorNoNulo(rs.Fields(QStringLiteral("ValorAux")).Value())
                                   .toText();
                }
            },
            [&] { db.CierraRecordset(rs); },
        },
        // Only Ignorar goes on; Reintentar counts as an abort here.
        [&](const platform::RuntimeError& error) -> int {
            return GestionErrores(error, std::nullopt, rutina) == platform::AnswerNext
                       ? platform::AnswerNext
                       : platform::AnswerAbort;
        });
    // When the trap reports Left, the key reads as an empty string, which callers can tell apart
    // from the single blank of a missing key.
    if (salida == platform::TrapOutcome::Left) {
        rs.closeQuietly();
        return {};
    }
    if (equalsNoCase(clave, QStringLiteral("THEME")) && trimBlanks(resultado).isEmpty())
        resultado = QStringLiteral("1");
    return resultado;
}

// The value rules of the configuration record.
bool flagSi(const QString& valor) {
    // Only the exact text "SI", in any letter case, is true; " SI" with blanks is false.
    return equalsNoCase(valor, QStringLiteral("SI"));
}
bool flagSiRecortado(const QString& valor) {
    return equalsNoCase(trimBlanks(valor), QStringLiteral("SI"));
}
bool flagNoEsNo(const QString& valor) {
    // True unless the trimmed value is "NO", so a missing key (a single blank) gives true.
    return !equalsNoCase(trimBlanks(valor), QStringLiteral("NO"));
}
bool flagPuestoYNoEsNo(const QString& valor) {
    // A blank value gives false; otherwise true unless the untrimmed value is "NO", so " NO "
    // gives true.
    if (trimBlanks(valor).isEmpty())
        return false;
    return !equalsNoCase(valor, QStringLiteral("NO"));
}
std::int16_t entero(const QString& valor) {
    return platform::toInteger16(platform::leadingNumber(valor));
}
platform::Currency importe(const QString& valor) {
    return commonlib::utilidades().TextoANumero(trimBlanks(valor));
}
std::int32_t color(const QString& valor) {
    return platform::toInteger32(commonlib::utilidades().TextoANumero(valor).toDouble());
}

// A text that is no number ends the conversion with a type mismatch, as a 16-bit conversion does.
std::int16_t enteroEstricto(const QString& texto) {
    if (trimBlanks(texto).isEmpty())
        throw platform::RuntimeError(platform::errors::TypeMismatch, QStringLiteral("Type mismatch"));
    return Value(texto).toInteger();
}

// The suite's sales, order-entry and automatic-invoicing programs, which take their number of
// decimals from "CantidadDecimalesVentas". None of them is built from this code base, so the
// list is empty; the rule stays for when one is.
const QStringList& programasDeVentas() {
    // Empty, so the CantidadDecimalesVentas step in CargarConfiguracion always returns early.
    static const QStringList programas;
    return programas;
}

} // namespace

// The name of the main configuration table. Cfg fills in TA_CONFIGURACION when it is blank.
QString& TablaConfiguracion() {
    static QString tabla;
    return tabla;
}

QString Cfg(const QString& Clave, QString& ValorAux) {
    data::DB_Dll& db = data::gDB();
    // While the main database is not open, every key reads as empty and the table name is left as
    // it is.
    if (!db.gOpenFlag)
        return {};
    if (trimBlanks(TablaConfiguracion()).isEmpty())
        TablaConfiguracion() = QStringLiteral("TA_CONFIGURACION");
    return leerClave(db, TablaConfiguracion(), Clave, ValorAux, QStringLiteral("Cfg"));
}

QString Cfg(const QString& Clave) {
    QString aux;
    return Cfg(Clave, aux);
}

// Always reads TA_CONFIGURACION on the statistics database object.
QString CfgDV(const QString& Clave, QString& ValorAux) {
    return leerClave(data::gDBEstadisticas(), QStringLiteral("TA_CONFIGURACION"), Clave, ValorAux,
                     QStringLiteral("CfgDV"));
}

QString CfgDV(const QString& Clave) {
    QString aux;
    return CfgDV(Clave, aux);
}

// Looks up the key's row with a dynamic, optimistic recordset, adds a row when there is none, sets
// the fields one step at a time and saves them with Update. A failing step is skipped.
void GrabaCfgDV(const QString& Clave, const Value& Valor, const QString& ValorAux, bool PoliticaNegocio,
                const QString& Grupo, bool RecortarValor) {
    data::DB_Dll& db = data::gDBEstadisticas();
    const commonlib::Utilidades& u = commonlib::utilidades();
    // The lookup uses Clave exactly as given, but the key is stored trimmed and upper-cased.
    QString sql = QStringLiteral("SELECT * FROM ") + QStringLiteral("TA_CONFIGURACION") +
                  QStringLiteral(" with(nolock)  WHERE CLAVE = ") + platform::quoted(Clave);
    ado::Recordset rs;
    platform::runIgnoringErrors({
        [&] { db.AbrirRecordset(sql, rs, &db.gCnn, ado::adOpenDynamic, ado::adLockOptimistic); },
        [&] {
            if (rs.BOF())
                rs.AddNew();
            else
                rs.MoveFirst();
        },
        [&] { rs.Fields(QStringLiteral("Grupo")) = u.ValorNoNulo(Value(Grupo)); },
        [&] { rs.Fields(QStringLiteral("Clave")) = u.ValorNoNulo(Value(trimBlanks(Clave).toUpper())); },
        [&] {
            rs.Fields(QStringLiteral("Valor")) =
                u.ValorNoNulo(RecortarValor ? Value(trimBlanks(u.ValorNoNulo(Valor).toText())) : Valor);
        },
        [&] { rs.Fields(QStringLiteral("PoliticaNegocio")) = Value::fromBoolean(PoliticaNegocio); },
        [&] {
            // An empty ValorAux leaves the stored value of an existing row as it was.
            if (!ValorAux.isEmpty())
                rs.Fields(QStringLiteral("ValorAux")) = Value(trimBlanks(ValorAux));
        },
        [&] { rs.Update(); },
        [&] { db.CierraRecordset(rs); },
    });
    rs.closeQuietly();
}

void DatosUnidadNegocio(QString& UnidadNegocio, QString& RazonSocial, QString& Cuit,
                        QString& InicioActividades, QString& IngresosBrutos, QString& CondicionIva,
                        QString& PuntoVenta, QString& Domicilio) {
    const commonlib::Utilidades& u = commonlib::utilidades();
    ado::Recordset rs;
    bool encontrada = false;
    // With an empty unit there is no lookup, and every output comes from the company-wide keys
    // below.
    if (!UnidadNegocio.isEmpty()) {
        encontrada = data::gDB().ExisteEnTabla(QStringLiteral("v_ta_unidadNegocio"),
                                               u.AjustarDerecha(UnidadNegocio, 4), QStringLiteral("codigo"),
                                               &rs, Value::fromInteger(8));
    }
    if (encontrada) {
        RazonSocial = u.ValorNoNulo(rs.Fields(QStringLiteral("razon_social")).Value()).toText();
        Cuit = u.ValorNoNulo(rs.Fields(QStringLiteral("Cuit")).Value()).toText();
        // A unit with its own Cuit reads keys named after its trimmed code; for example, unit "
        // 12" reads INICIO_ACTIVIDADES_UN_12.
        if (!Cuit.isEmpty()) {
            const QString codigo = trimBlanks(UnidadNegocio);
            InicioActividades = trimBlanks(Cfg(QStringLiteral("INICIO_ACTIVIDADES_UN_") + codigo));
            IngresosBrutos = trimBlanks(Cfg(QStringLiteral("INGRESOS_BRUTOS_UN_") + codigo));
            CondicionIva = trimBlanks(Cfg(QStringLiteral("CONDICIONIVA_UN_") + codigo));
            Domicilio = trimBlanks(Cfg(QStringLiteral("DOMICILIO_UN_") + codigo));
        } else {
            // A unit without its own tax number uses the company-wide data.
            RazonSocial.clear();
            InicioActividades.clear();
            IngresosBrutos.clear();
            CondicionIva.clear();
            Domicilio.clear();
        }
        // PuntoVenta comes only from the unit's row; there is no company-wide fallback for it.
        PuntoVenta = trimBlanks(u.ValorNoNulo(rs.Fields(QStringLiteral("PDV")).Value()).toText());
    }
    rs.closeQuietly();
    // Each output that is still empty falls back to its company-wide key.
    if (RazonSocial.isEmpty())
        RazonSocial = Cfg(QStringLiteral("NOMBRE"));
    if (Cuit.isEmpty())
        Cuit = Cfg(QStringLiteral("cuit"));
    if (CondicionIva.isEmpty())
        CondicionIva = Cfg(QStringLiteral("CONDIVAEMPRESA"));
    if (InicioActividades.isEmpty())
        InicioActividades = trimBlanks(Cfg(QStringLiteral("INICIOACTIVIDADES")));
    if (IngresosBrutos.isEmpty())
        IngresosBrutos = trimBlanks(Cfg(QStringLiteral("NROINGRESOSBRUTOS")));
    if (Domicilio.isEmpty())
        Domicilio = Cfg(QStringLiteral("CALLE")) + u' ' + Cfg(QStringLiteral("NUMERO")) +
                    QStringLiteral("  ") + Cfg(QStringLiteral("PISO")) + u' ' +
                    Cfg(QStringLiteral("Departamento"));
    // Also writes to the shared record, so every call replaces CondicionIva and CondIvaEmpresa
    // there.
    data::TConfiguracionGeneral& cfg = data::ConfiguracionGeneral();
    cfg.CondicionIva = CondicionIva;
    // CondicionIva is stored first, so if this conversion throws, the text is kept while
    // CondIvaEmpresa keeps its earlier value.
    cfg.CondIvaEmpresa = enteroEstricto(CondicionIva);
}

void CargarConfiguracion(const QString& CarpetaAplicacion) {
    data::TConfiguracionGeneral& cfg = data::ConfiguracionGeneral();
    const commonlib::Utilidades& u = commonlib::utilidades();
    // Lives until the function returns, so every Cfg in all three batches, DatosUnidadNegocio's
    // included, is answered from the cache whenever the read succeeded.
    std::optional<LecturaDeConfiguracion> lectura;
    platform::runIgnoringErrors({
        [&] { std::srand(static_cast<unsigned>(QTime::currentTime().msecsSinceStartOfDay())); },
        [&] { TablaConfiguracion() = QStringLiteral("ta_configuracion"); },
        [&] { lectura.emplace(TablaConfiguracion()); },
        [&] {
            cfg.MostrarStockenConsultas =
                flagSi(u.ValorNoNulo(Value(Cfg(QStringLiteral("MostrarStockenConsultas")))).toText());
        },
        [&] { cfg.TituloClientes = trimBlanks(Cfg(QStringLiteral("TituloClientes"))); },
        [&] { cfg.TituloProveedores = trimBlanks(Cfg(QStringLiteral("TituloProveedores"))); },
        [&] { cfg.ArchivoDocTareas = CarpetaAplicacion + QStringLiteral("DVDOCTareas.dvn"); },
        [&] {
            cfg.EXIGECLAVECONSULTALIKEARTICULOS =
                flagSi(Cfg(QStringLiteral("EXIGECLAVECONSULTALIKEARTICULOS")));
        },
        [&] { cfg.UsaConsultaLike = flagSi(Cfg(QStringLiteral("UsaConsultaLike"))); },
        [&] { cfg.CantidadDecimales = Cfg(QStringLiteral("CantidadDecimales")); },
        [&] { cfg.SS_CONFIDENCIALIDAD = flagSi(Cfg(QStringLiteral("SS_CONFIDENCIALIDAD"))); },
        [&] {
            bool esVentas = false;
            for (const QString& programa : programasDeVentas())
                esVentas = esVentas || equalsNoCase(platform::executableName(), programa);
            if (!esVentas)
                return;
            const QString decimales = Cfg(QStringLiteral("CantidadDecimalesVentas"));
            // Replaces CantidadDecimales only when the leading number of the sales value is above
            // 0.
            if (platform::leadingNumber(decimales) > 0)
                cfg.CantidadDecimales = decimales;
        },
        [&] { cfg.UsaMultilesMonedas = flagSi(Cfg(QStringLiteral("UsaMultilesMonedas"))); },
        [&] { cfg.UsaFacturaProforma = flagSi(Cfg(QStringLiteral("UsaFacturaProforma"))); },
        [&] { cfg.USACCOSTO = flagSi(Cfg(QStringLiteral("USACCOSTO"))); },
        [&] { cfg.USA_STK_STOCK_UDKG = flagSi(Cfg(QStringLiteral("USA_STK_STOCK_UDKG"))); },
    });

    // The signed-in user's row: business unit, pro-forma right and classes.
    ado::Recordset usuario;
    QString sql = QStringLiteral("Select * from ta_usuarios  with(nolock)  where Nombre = ") +
                  platform::quoted(data::DatosSesion().UsuarioLogeado);
    platform::runIgnoringErrors({
        [&] {
            data::gDB().AbrirRecordset(sql, usuario, &data::gDB().gCnn, ado::adOpenForwardOnly,
                                       ado::adLockReadOnly);
        },
        [&] {
            // Each step checks BOF on its own, so when the user has no row these fields are left
            // as they were and the later steps still run.
            if (!usuario.BOF())
                cfg.UnidadNegocio =
                    u.ValorNoNulo(usuario.Fields(QStringLiteral("UNegocio")).Value()).toText();
        },
        [&] {
            // Pro-forma stays on only when both the configuration and the user's verproforma field
            // allow it.
            if (!usuario.BOF() && cfg.UsaFacturaProforma)
                cfg.UsaFacturaProforma = usuario.Fields(QStringLiteral("verproforma")).Value().toBoolean();
        },
        [&] {
            if (!usuario.BOF())
                cfg.ClasesUsuario = u.ExtraerParte(
                    trimBlanks(u.ValorNoNulo(usuario.Fields(QStringLiteral("clasepusa")).Value()).toText()),
                    QStringLiteral(","));
        },
        [&] { usuario.closeQuietly(); },
        [&] {
            // When the user row gave no unit, the default four-character code "   1" is used.
            if (cfg.UnidadNegocio.isEmpty())
                cfg.UnidadNegocio = QStringLiteral("   1");
        },
    });

    // Third batch. trimBlanks turns a missing key's single blank into an empty string.
    platform::runIgnoringErrors({
        [&] { cfg.UNIDADDEMEDIDA_M3 = trimBlanks(Cfg(QStringLiteral("UNIDADDEMEDIDA_M3"))); },
        [&] { cfg.UNIDADDEMEDIDA_BL = trimBlanks(Cfg(QStringLiteral("UNIDADDEMEDIDA_BL"))); },
        [&] { cfg.UNIDADDEMEDIDA_KG = trimBlanks(Cfg(QStringLiteral("UNIDADDEMEDIDA_KG"))); },
        [&] { cfg.PERIODO = entero(Cfg(QStringLiteral("PERIODO"))); },
        [&] { cfg.RazonSocialPorUneg = flagSiRecortado(Cfg(QStringLiteral("RazonSocialPorUneg"))); },
        [&] { cfg.VALIDACODIGOBARRA = flagSiRecortado(Cfg(QStringLiteral("VALIDACODIGOBARRA"))); },
        [&] { cfg.ColorFondo = color(Cfg(QStringLiteral("CFondo"))); },
        [&] { cfg.ColorLetra = color(Cfg(QStringLiteral("CLetra"))); },
        [&] {
            if (cfg.ColorFondo == 0)
                cfg.ColorFondo = 16776960; // FFFF00
        },
        [&] { cfg.ModuloOrdenDeTrabajo = flagNoEsNo(Cfg(QStringLiteral("ModuloOrdenDeTrabajo"))); },
        [&] { cfg.V_ModificaCPrecio = flagPuestoYNoEsNo(Cfg(QStringLiteral("V_ModificaCPrecio"))); },
        [&] { cfg.C_ModificaCPrecio = flagPuestoYNoEsNo(Cfg(QStringLiteral("C_ModificaCPrecio"))); },
        [&] { cfg.MADERERA = flagPuestoYNoEsNo(Cfg(QStringLiteral("MADERERA"))); },
        [&] { cfg.MAD_TIRAS = trimBlanks(Cfg(QStringLiteral("MAD_TIRAS"))); },
        [&] { cfg.MAD_P2 = trimBlanks(Cfg(QStringLiteral("MAD_P2"))); },
        [&] { cfg.MAD_ML = trimBlanks(Cfg(QStringLiteral("MAD_ML"))); },
        [&] { cfg.MAD_M2 = trimBlanks(Cfg(QStringLiteral("MAD_M2"))); },
        [&] { cfg.MAD_HOJAS = trimBlanks(Cfg(QStringLiteral("MAD_HOJAS"))); },
        [&] { cfg.MAD_ML_P2 = trimBlanks(Cfg(QStringLiteral("MAD_ML_P2"))); },
        [&] { cfg.MAD_M2_P2 = trimBlanks(Cfg(QStringLiteral("MAD_M2_P2"))); },
        [&] { cfg.MAD_ML_M2 = trimBlanks(Cfg(QStringLiteral("MAD_ML_M2"))); },
        [&] { cfg.CuentaCtroDist = trimBlanks(Cfg(QStringLiteral("CuentaCtroDist"))); },
        [&] { cfg.MaxDto = importe(Cfg(QStringLiteral("MaxDto"))); },
        [&] { cfg.MaxDtoProforma = importe(Cfg(QStringLiteral("MaxDtoProforma"))); },
        [&] { cfg.PideClave_StockNeg = flagPuestoYNoEsNo(Cfg(QStringLiteral("PideClave_StockNeg"))); },
        [&] { cfg.PideClave_MarkUpBase = flagPuestoYNoEsNo(Cfg(QStringLiteral("PideClave_MarkUpBase"))); },
        [&] {
            cfg.PideClave_LimiteCredito = flagPuestoYNoEsNo(Cfg(QStringLiteral("PideClave_LimiteCredito")));
        },
        [&] { cfg.SS_BloqueoActivo = flagSi(Cfg(QStringLiteral("SS_BloqueoActivo"))); },
        [&] { cfg.UTILIZARFECHADIA = flagSi(Cfg(QStringLiteral("UTILIZARFECHADIA"))); },
        [&] {
            cfg.AsignacionAutomaticaDeLoteING = flagSi(Cfg(QStringLiteral("AsignacionAutomaticaDeLoteING")));
        },
        [&] {
            cfg.AsignacionAutomaticaDeLoteINGOP =
                flagSi(Cfg(QStringLiteral("AsignacionAutomaticaDeLoteINGOP")));
        },
        [&] {
            // CONDIVA is tried when CONDIVAEMPRESA gives 0.
            cfg.CondIvaEmpresa = entero(Cfg(QStringLiteral("CONDIVAEMPRESA")));
            if (cfg.CondIvaEmpresa == 0)
                cfg.CondIvaEmpresa = entero(Cfg(QStringLiteral("CONDIVA")));
        },
        [&] {
            // Only the two fields the procedure sets itself are kept; a condition that is no
            // number leaves CondIvaEmpresa as read above.
            QString unidad = cfg.UnidadNegocio;
            QString razonSocial, cuit, inicio, ingresosBrutos, condicionIva, puntoVenta, domicilio;
            DatosUnidadNegocio(unidad, razonSocial, cuit, inicio, ingresosBrutos, condicionIva, puntoVenta,
                               domicilio);
        },
        [&] {
            // If every source gave 0, the condition becomes 1.
            if (cfg.CondIvaEmpresa == 0)
                cfg.CondIvaEmpresa = 1;
        },
        [&] {
            // A blank value, including the single blank of a missing key, becomes "1000".
            cfg.Top_Default = Cfg(QStringLiteral("Top_Default"));
            if (trimBlanks(cfg.Top_Default).isEmpty())
                cfg.Top_Default = QStringLiteral("1000");
        },
    });
}

} // namespace services
