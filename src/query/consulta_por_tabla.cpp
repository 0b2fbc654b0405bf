/*
 * Maps a table name to the columns a pick-list shows, the key it returns and a second column it
 * may return, then runs the pick through the shared engine from gConsulta. ReglasDeColumnas is a
 * single if-chain over the name, with exact names first, prefix rules last and one override after
 * the chain. ConsultaPorTabla applies those rules, then takes the mask path or the direct path and
 * writes the chosen key back into the caller's strings. The engine's CampoDevuelto and
 * CmpsDevueltos are set here just before each ConsultaSearch call, which clears them again.
 */
#include "consulta_por_tabla.h"

#include "lib_cls_cons3.h"

#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_rules.h"

#include <QFileInfo>

#include <initializer_list>

namespace query {

using platform::equalsNoCase;

namespace {

// True when nombre equals any of the listed names, letter case ignored.
bool unoDe(const QString& nombre, std::initializer_list<const char16_t*> nombres) {
    for (const char16_t* n : nombres)
        if (equalsNoCase(nombre, QString::fromUtf16(n)))
            return true;
    return false;
}

bool empiezaCon(const QString& nombre, const QString& inicio) {
    return nombre.startsWith(inicio, Qt::CaseInsensitive);
}

// The name without a final S or s.
QString sinEseFinal(QString texto) {
    if (texto.endsWith(u'S') || texto.endsWith(u's'))
        texto.chop(1);
    return texto;
}

// The key column of a view rule. Three views have fixed keys; any other takes "ID" plus the name
// after its five-character prefix, less a final S, so "V_TA_Rubros" gives "IDRubro" and
// "V_TA_Deposito" gives "IDDeposito".
QString claveDerivadaVista(const QString& nombre) {
    if (equalsNoCase(nombre, QStringLiteral("V_TA_CPRA_VTA")))
        return QStringLiteral("IDCOND_CPRA_VTA");
    if (equalsNoCase(nombre, QStringLiteral("V_TA_TipoArticulo")))
        return QStringLiteral("IDTIPO");
    if (equalsNoCase(nombre, QStringLiteral("V_TA_Cajas")))
        return QStringLiteral("IDCajas");
    return QStringLiteral("ID") + sinEseFinal(nombre.mid(5));
}

// The same for the P_ tables, except that "P_TA_Areas" keeps its final S ("IDAreas");
// "P_MA_Empresas" gives "IDEmpresa" and "P_TA_TITULOs" gives "IDTITULO".
QString claveDerivadaPersonal(const QString& nombre) {
    if (equalsNoCase(nombre, QStringLiteral("P_TA_Areas")))
        return QStringLiteral("ID") + nombre.mid(5);
    return QStringLiteral("ID") + sinEseFinal(nombre.mid(5));
}

// Tables named "TA_..." drop a three-character prefix: "TA_Rubros" gives "IDRubro" and
// "TA_Deposito" gives "IDDeposito", while "TA_TipoArticulo" is fixed as "IDTIPO".
QString claveDerivadaTabla(const QString& nombre) {
    if (equalsNoCase(nombre, QStringLiteral("TA_TipoArticulo")))
        return QStringLiteral("IDTIPO");
    return QStringLiteral("ID") + sinEseFinal(nombre.mid(3));
}

} // namespace

// The name as given is kept in n because one rule renames NombreTabla; every later test, the
// "ta_codigospostales" one included, reads the original name. mayus serves the prefix tests that
// compare in capitals.
bool ReglasDeColumnas(QString& NombreTabla, QString& C, QString& K, QString& E) {
    const QString n = NombreTabla;
    const QString mayus = n.toUpper();
    // fijar sets all three outputs, so a rule that passes an empty second column clears whatever
    // the caller had in E.
    auto fijar = [&](const QString& c, const QString& k, const QString& e) {
        C = c;
        K = k;
        E = e;
    };
    bool aplicada = true;
    // The chain stops at the first match, so the exact names must stay ahead of the "TA_" and
    // "MA_" prefix rules below; "TA_USUARIOS", for instance, would otherwise get CODIGO as its key
    // instead of NOMBRE.
    if (unoDe(n, {u"vt_proveedores", u"vt_clientes"})) {
        fijar(QStringLiteral("Razon_Social"), QStringLiteral("Codigo"), {});
    } else if (unoDe(n, {u"TA_COMPROBANTES", u"V_TA_Cpte"})) {
        // Both names are rewritten to "VT_TA_Cpte" through the caller's reference, so the query
        // and the caller both see the new name.
        NombreTabla = QStringLiteral("VT_TA_Cpte");
        fijar(QStringLiteral("Descripcion"), QStringLiteral("Codigo"), {});
    } else if (unoDe(n, {u"V_TA_PERCEPCION"})) {
        fijar(QStringLiteral("DESCRIPCION"), QStringLiteral("IDPERCEPCION"), {});
    } else if (unoDe(n, {u"V_TA_RETENCIONES"})) {
        fijar(QStringLiteral("DESCRIPCION"), QStringLiteral("IDRETENCION"), {});
    } else if (unoDe(n, {u"V_TA_UNIDADNEGOCIO"})) {
        fijar(QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"), {});
    } else if (unoDe(n, {u"V_ta_PoliticaPrecios"})) {
        fijar(QStringLiteral("Descripcion"), QStringLiteral("codigo"), {});
    } else if (unoDe(n, {u"V_TA_CATEGORIAARTICULO"})) {
        fijar(QStringLiteral("DESCRIPCION"), QStringLiteral("idcategoria"), {});
    } else if (unoDe(n, {u"V_TA_Cajas", u"V_TA_Bancos", u"V_TA_MotivoVta", u"V_TA_MotivoCpra",
                         u"V_TA_Deposito", u"V_TA_Tecnicos", u"V_TA_Tareas", u"V_TA_Unidad",
                         u"V_TA_TipoArticulo", u"V_TA_Rubros", u"V_TA_MotivoStock", u"V_TA_CPRA_VTA",
                         u"V_TA_CATEGORIA", u"V_TA_DESTINO", u"V_TA_ORIGEN"})) {
        // Of the listed views only "V_TA_Tecnicos" shows NOMBRE; the key of each comes from
        // claveDerivadaVista.
        fijar(equalsNoCase(n, QStringLiteral("V_TA_Tecnicos")) ? QStringLiteral("NOMBRE")
                                                               : QStringLiteral("DESCRIPCION"),
              claveDerivadaVista(n), {});
    } else if (unoDe(n, {u"P_TA_NIVELESTUDIO", u"P_TA_CONOCIMIENTOS", u"P_TA_Categorizacion",
                         u"P_TA_CentroMedico", u"P_TA_FormasDePago", u"P_MA_Empresas", u"P_TA_ZONARESIDENCIA",
                         u"P_TA_ObraSocial", u"P_TA_MotivoEgreso", u"P_TA_Grupos", u"P_TA_EstadoBusqueda",
                         u"P_TA_Areas", u"P_TA_IDIOMAS", u"P_TA_TITULOs", u"P_TA_ESTADOPOSTULANTE",
                         u"P_TA_Parentesco", u"P_TA_EstadoCivil"})) {
        // Only "P_MA_Empresas" shows NombreEmpresa; the others show Descripcion.
        fijar(equalsNoCase(n, QStringLiteral("P_MA_Empresas")) ? QStringLiteral("NombreEmpresa")
                                                               : QStringLiteral("Descripcion"),
              claveDerivadaPersonal(n), {});
    } else if (unoDe(n, {u"P_SINDICATOS"})) {
        fijar(QStringLiteral("Descripcion"), QStringLiteral("IdSindicato"), {});
    } else if (unoDe(n, {u"P_TA_Funciones"})) {
        // Unlike claveDerivadaPersonal, the final S stays here: "IDFunciones".
        fijar(QStringLiteral("DESCRIPCION"), QStringLiteral("ID") + n.mid(5), {});
    } else if (unoDe(n, {u"TA_Categoria", u"TA_Deposito", u"TA_MotivoStock", u"TA_TipoArticulo",
                         u"TA_Rubros"})) {
        fijar(QStringLiteral("DESCRIPCION"), claveDerivadaTabla(n), {});
    } else if (unoDe(n, {u"P_MA_Clientes"})) {
        fijar(QStringLiteral("RAZON_SOCIAL"), QStringLiteral("IDCLIENTE"), {});
    } else if (unoDe(n, {u"TA_Cpte"})) {
        fijar(QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"));
    } else if (unoDe(n, {u"V_TA_VENDEDORES"})) {
        fijar(QStringLiteral("NOMBRE"), QStringLiteral("idvendedor"), QStringLiteral("NOMBRE"));
    } else if (unoDe(n, {u"V_MA_ARTICULOS", u"MA_ARTICULOS"})) {
        fijar(QStringLiteral("DESCRIPCION"), QStringLiteral("IDARTICULO"), QStringLiteral("DESCRIPCION"));
    } else if (unoDe(n, {u"V_MV_COTIZAR"})) {
        fijar(QStringLiteral("COT_OBSERVACIONES"), QStringLiteral("IDARTICULO"),
              QStringLiteral("COT_OBSERVACIONES"));
    } else if (unoDe(n, {u"MA_MODELOS"})) {
        fijar(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"));
    } else if (unoDe(n, {u"MA_CHOFERES"})) {
        fijar(QStringLiteral("APELLIDO"), QStringLiteral("CODIGO"), QStringLiteral("NOMBRES"));
    } else if (unoDe(n, {u"MA_DESTINATARIOS"})) {
        fijar(QStringLiteral("NOMBRE"), QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"));
    } else if (unoDe(n, {u"MA_VEHICULOS"})) {
        // The shown value is a column list: four columns for vehicles, keyed by PATENTE, with
        // MODELO as the second value.
        fijar(QStringLiteral("PATENTE,TIPO_VEHICULO,MODELO,TIPO"), QStringLiteral("PATENTE"),
              QStringLiteral("MODELO"));
    } else if (unoDe(n, {u"MV_EJERCICIOS"})) {
        fijar(QStringLiteral("DESCRIPCION"), QStringLiteral("PERIODO"), QStringLiteral("DESCRIPCION"));
    } else if (unoDe(n, {u"TA_USUARIOS"})) {
        fijar(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), {});
    } else if (empiezaCon(n, QStringLiteral("TA_"))) {
        // Any other "TA_" table, in any letter case, falls back to DESCRIPCION with the key
        // CODIGO.
        fijar(QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"));
    } else if (empiezaCon(n, QStringLiteral("MA_")) &&
               unoDe(mayus.left(6), {u"MA_PRO", u"MA_VEN", u"MA_TRA", u"MA_CON", u"MA_AGE"})) {
        // "MA_" names whose first six characters in capitals are one of these five show
        // Razon_Social. "MA_CLI..." names show it too but return Codigo_sucursal as the second
        // value, and every other "MA_" name takes Descripcion.
        fijar(QStringLiteral("Razon_Social"), QStringLiteral("Codigo"), QStringLiteral("Razon_Social"));
    } else if (mayus.startsWith(QStringLiteral("MA_CLI"))) {
        fijar(QStringLiteral("Razon_Social"), QStringLiteral("Codigo"), QStringLiteral("Codigo_sucursal"));
    } else if (empiezaCon(n, QStringLiteral("MA_"))) {
        fijar(QStringLiteral("Descripcion"), QStringLiteral("Codigo"), QStringLiteral("Descripcion"));
    } else if (mayus.startsWith(QStringLiteral("[MA_CA"))) {
        // A name starting with "[MA_CA" begins with a bracket, so it never meets the "MA_" tests
        // above it.
        fijar(QStringLiteral("nombre"), QStringLiteral("Codigo"), QStringLiteral("nombre"));
    } else if (mayus.startsWith(QStringLiteral("MV_PRO"))) {
        fijar(QStringLiteral("ASUNTO"), QStringLiteral("ID"), QStringLiteral("ASUNTO"));
    } else {
        // No rule named the table: C, K and E keep the caller's values.
        aplicada = false;
    }
    // This runs after the chain, so this name overrides the generic "TA_" rule it matched first,
    // and it counts as applied.
    if (equalsNoCase(n, QStringLiteral("ta_codigospostales"))) {
        fijar(QStringLiteral("LOCALIDAD"), QStringLiteral("cp"), QStringLiteral("LOCALIDAD"));
        aplicada = true;
    }
    return aplicada;
}

void ConsultaPorTabla(QString& NombreTabla, QString& CamposMostrar, QString& CampoClave, QString& CampoExtra,
                      bool ConsultaDirecta, const QString& CondicionExtra) {
    // The result is not checked. Without a rule, the caller's column names are used as they came.
    // With one, they replace the caller's strings even when the function later returns without
    // running a query.
    ReglasDeColumnas(NombreTabla, CamposMostrar, CampoClave, CampoExtra);
    // Local copies keep the column names, because K may be changed below and CampoClave and
    // CampoExtra are later overwritten with the picked values.
    QString C = CamposMostrar;
    QString K = CampoClave;
    const QString E = CampoExtra;

    Lib_ClsCons3& motor = gConsulta();
    const QString rutaMascaras = platform::dataFile(QStringLiteral("consultas.dvn"));
    const QFileInfo mascaras(rutaMascaras);
    const QString programa = platform::executableName();
    // The mask path needs consultas.dvn to be an existing regular file and the running program not
    // to be one of the three listed names; otherwise only the direct path remains.
    const bool rutaMascara =
        mascaras.exists() && mascaras.isFile() && !unoDe(programa, {u"kampor", u"vlq", u"dvtrans"});

    if (rutaMascara) {
        // After any rename, the customer and supplier views always return CODIGO as the key.
        if (unoDe(NombreTabla, {u"VT_CLIENTES", u"VT_PROVEEDORES"}))
            K = QStringLiteral("CODIGO");
        // Q is the fallback statement, e.g. "select Razon_Social,CODIGO from VT_CLIENTES "
        // followed by the condition. ConsultaSearch receives it as SentenciaOpcional, which the
        // engine uses only when it builds the statement automatically.
        const QString Q = QStringLiteral("select ") + C + u',' + K + QStringLiteral(" from ") + NombreTabla +
                          u' ' + CondicionExtra;
        motor.CampoDevuelto = K;
        // The second column is requested through the engine's own list. ConsultaSearch clears that
        // list when it finishes, so it is appended anew on every call.
        if (!E.isEmpty())
            motor.CmpsDevueltos.append(E);
        QString busqueda;
        QString condicion = CondicionExtra;
        // The bare table name is passed as the statement, so the engine either finds it in the
        // mask file or builds the statement itself. The condition goes in as the Where, which the
        // engine may wrap and add to.
        motor.ConsultaSearch(NombreTabla, &motor.CmpsDevueltos, QString(), &busqueda, &condicion, Q, false,
                             QString());
        const QString valor = motor.ValorDevuelto.toText();
        // A value means a row was chosen: the key goes back in CampoClave and the first returned
        // value, if any, in CampoExtra. No value clears both.
        if (!valor.isEmpty()) {
            CampoClave = valor;
            if (!motor.Valores.isEmpty())
                CampoExtra = motor.Valores.first();
        } else {
            CampoClave.clear();
            CampoExtra.clear();
        }
        return;
    }
    // With neither the mask path nor ConsultaDirecta, nothing is shown and the caller's strings
    // keep the rule values.
    if (!ConsultaDirecta)
        return;
    if (platform::trimBlanks(C).isEmpty())
        C = QStringLiteral(" * ");
    motor.CampoDevuelto = K;
    // The statement contains "select", so the engine uses it as it stands, with the condition
    // already inside. CampoExtra is not filled on this path.
    motor.ConsultaSearch(QStringLiteral("select ") + C + u',' + K + QStringLiteral(" from ") + NombreTabla +
                         u' ' + CondicionExtra);
    const QString valor = motor.ValorDevuelto.toText();
    CampoClave = valor.isEmpty() ? QString() : valor;
}

} // namespace query
