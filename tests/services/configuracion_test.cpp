/*
 * Tests the configuration readers against real SQLite main and statistics databases. Cfg reads one
 * key from the main database's configuration table, and CfgDV and GrabaCfgDV read and write the
 * statistics database's table. CargarConfiguracion fills ConfiguracionGeneral from the table and
 * the signed-in user's row, and DatosUnidadNegocio gathers a business unit's fiscal data. Keys and
 * user rows are seeded into the files before each test connects. TablaConfiguracion holds the
 * table name Cfg queries: the base fixture clears it, and tests set it to aim Cfg at another
 * table.
 */
#include "base_servicios.h"

#include "services/configuracion.h"

#include <gtest/gtest.h>

using data::ConfiguracionGeneral;
using data::DatosSesion;
using namespace services;
using namespace services_testing;

namespace {

// Adds a seeding helper for the main configuration table and a reader for the statistics
// database's table.
class Configuracion : public BaseServicios {
protected:
    // Puts the three texts into the statement as they are. aux defaults to empty text, which is
    // stored as an empty string rather than NULL.
    void clave(const QString& clave, const QString& valor, const QString& aux = QString()) {
        ejecutar(rutaPrincipal,
                 QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor, ValorAux) VALUES ('%1', "
                                "'%2', '%3');")
                     .arg(clave, valor, aux));
    }
    // The statistics table's rows ordered by key, with group, key, value, auxiliary value and
    // business-rule flag as text.
    std::vector<std::vector<QString>> filasConfiguracionDV() {
        return filas(rutaEstadisticas,
                     QStringLiteral("SELECT Grupo, Clave, Valor, ValorAux, PoliticaNegocio FROM "
                                    "TA_CONFIGURACION ORDER BY Clave"));
    }
};

} // namespace

// The stored value carries blanks so the test can show that Cfg returns the value untrimmed while
// it trims the key it is asked for.
TEST_F(Configuracion, CfgReadsTheValueAndTheAuxiliaryValue) {
    clave(QStringLiteral("PERIODO"), QStringLiteral(" 2026 "), QStringLiteral("aux"));
    conectarPrincipal();
    QString aux = QStringLiteral("previo");
    EXPECT_EQ(Cfg(QStringLiteral("  periodo "), aux), QStringLiteral(" 2026 "))
        << "key trimmed, case ignored";
    // The auxiliary value that was passed in is overwritten with the row's ValorAux.
    EXPECT_EQ(aux, QStringLiteral("aux"));
    // The first Cfg call fills the empty table name.
    EXPECT_EQ(TablaConfiguracion(), QStringLiteral("TA_CONFIGURACION"));
}

// A missing key gives a single blank, not empty text, and it clears the auxiliary value.
TEST_F(Configuracion, CfgOnAMissingKeyGivesOneBlankAndClearsTheAuxiliaryValue) {
    conectarPrincipal();
    QString aux = QStringLiteral("previo");
    EXPECT_EQ(Cfg(QStringLiteral("NO_EXISTE"), aux), QStringLiteral(" "));
    EXPECT_TRUE(aux.isEmpty());
}

// With gOpenFlag false, Cfg returns empty text, leaves aux untouched and never sets
// TablaConfiguracion, so it stops before building a query.
TEST_F(Configuracion, CfgWithTheConnectionClosedGivesEmptyTextAndAsksNothing) {
    clave(QStringLiteral("PERIODO"), QStringLiteral("7"));
    conectarPrincipal();
    data::gDB().gOpenFlag = false; // the connection is there, but data access counts it closed
    QString aux = QStringLiteral("previo");
    EXPECT_EQ(Cfg(QStringLiteral("PERIODO"), aux), QString());
    EXPECT_EQ(aux, QStringLiteral("previo"));
    EXPECT_TRUE(TablaConfiguracion().isEmpty()) << "nothing was prepared for a query";
}

// THEME is 1 when it is missing or blank, whatever its letter case, and a stored value replaces
// that default.
TEST_F(Configuracion, ThemeDefaultsToOneInAnyLetterCase) {
    conectarPrincipal();
    EXPECT_EQ(Cfg(QStringLiteral("THEME")), QStringLiteral("1"));
    EXPECT_EQ(Cfg(QStringLiteral("theme")), QStringLiteral("1"));
    clave(QStringLiteral("Theme"), QStringLiteral("  "));
    EXPECT_EQ(Cfg(QStringLiteral("Theme")), QStringLiteral("1")) << "a blank value counts as missing";
    ejecutar(rutaPrincipal, QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = '3' WHERE Clave = 'Theme';"));
    EXPECT_EQ(Cfg(QStringLiteral("THEME")), QStringLiteral("3"));
}

// CFG_SENSIBLE compares keys with BINARY collation, unlike the suite's schema, so the row that
// matches shows the letter case of the statement Cfg sends. The two date keys match the upper-case
// rows even when they are asked for in lower or mixed case.
TEST_F(Configuracion, TheDateKeysAreAskedForWithTheWholeStatementInCapitals) {
    // A configuration table whose keys compare with letter case, so the statement's letter case shows.
    ejecutar(rutaPrincipal,
             QStringLiteral("CREATE TABLE CFG_SENSIBLE (Clave varchar(100) COLLATE BINARY, Valor "
                            "varchar(255), ValorAux varchar(255));"
                            "INSERT INTO CFG_SENSIBLE VALUES ('[FECHA DESDE]', 'mayusculas', ''),"
                            " ('[fecha desde]', 'minusculas', ''), ('[FECHA HASTA]', 'hasta', ''),"
                            " ('[fecha otra]', 'otra', '');"));
    conectarPrincipal();
    // Cfg keeps a table name that is already set instead of filling in its default.
    TablaConfiguracion() = QStringLiteral("CFG_SENSIBLE");
    EXPECT_EQ(Cfg(QStringLiteral("[fecha desde]")), QStringLiteral("mayusculas"));
    EXPECT_EQ(Cfg(QStringLiteral("[Fecha Hasta]")), QStringLiteral("hasta"));
    EXPECT_EQ(Cfg(QStringLiteral("[fecha otra]")), QStringLiteral("otra"))
        << "other keys keep their letter case";
}

// A missing table produces two boxes: first data access reports the failed open, then Cfg's own
// handler. The first answer, Abort, goes to the open failure. The second, Retry, goes to Cfg's
// handler, which still returns empty text.
TEST_F(Configuracion, CfgOnAMissingTableGoesToTheHandlerAndGivesEmptyText) {
    conectarPrincipal();
    TablaConfiguracion() = QStringLiteral("NO_HAY_TABLA");
    // Data access reports its failed open first; reading the closed recordset then reaches Cfg's handler.
    dialogos.answerMessage(platform::answer::Abort);
    dialogos.answerMessage(platform::answer::Retry);
    EXPECT_EQ(Cfg(QStringLiteral("PERIODO")), QString()) << "Reintentar counts as an abort";
    ASSERT_EQ(dialogos.shown().size(), 2u);
    EXPECT_TRUE(dialogos.shown()[1].title.endsWith(QStringLiteral(" - Cfg Aviso al operador!!! - 2 ")))
        << dialogos.shown()[1].title.toStdString();
}

// Only the statistics database holds TIMEOUT. CfgDV finds it under another letter case, while Cfg
// looks only in the main database and gets the blank for a missing key.
TEST_F(Configuracion, CfgDVReadsTheStatisticsDatabase) {
    ejecutar(rutaEstadisticas, QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor, ValorAux) VALUES "
                                              "('TIMEOUT', '120', 'seg');"));
    conectarPrincipal();
    conectarEstadisticas();
    QString aux;
    EXPECT_EQ(CfgDV(QStringLiteral("TimeOut"), aux), QStringLiteral("120"));
    EXPECT_EQ(aux, QStringLiteral("seg"));
    EXPECT_EQ(Cfg(QStringLiteral("TimeOut")), QStringLiteral(" ")) << "Cfg reads the main database only";
    EXPECT_EQ(CfgDV(QStringLiteral("Otra")), QStringLiteral(" "));
}

// The first write creates the row. The key is stored in capitals, and with the fourth argument
// false the value and aux are trimmed. The group comes from the fifth argument, and the last
// argument true is stored as 0 in PoliticaNegocio.
TEST_F(Configuracion, GrabaCfgDVCreatesThenUpdatesTheSameKeyInAnyLetterCase) {
    conectarEstadisticas();
    GrabaCfgDV(QStringLiteral("timeout"), platform::Value(QStringLiteral(" 0 ")), QStringLiteral(" extra "),
               false, QStringLiteral("BaseDeDatos"), true);
    auto guardadas = filasConfiguracionDV();
    ASSERT_EQ(guardadas.size(), 1u);
    EXPECT_EQ(guardadas[0],
              (std::vector<QString>{QStringLiteral("BaseDeDatos"), QStringLiteral("TIMEOUT"),
                                    QStringLiteral("0"), QStringLiteral("extra"), QStringLiteral("0")}));

    // Same key in another letter case, value kept untrimmed, empty auxiliary value: ValorAux stays.
    GrabaCfgDV(QStringLiteral("TimeOut"), platform::Value(QStringLiteral(" 45 ")), QString(), true,
               QStringLiteral("Otro"), false);
    // The second call has the fourth argument true, so the value stays untrimmed. Its empty aux
    // leaves the stored extra, and its last argument false is stored as 1.
    guardadas = filasConfiguracionDV();
    ASSERT_EQ(guardadas.size(), 1u) << "the row is updated, not added again";
    EXPECT_EQ(guardadas[0],
              (std::vector<QString>{QStringLiteral("Otro"), QStringLiteral("TIMEOUT"), QStringLiteral(" 45 "),
                                    QStringLiteral("extra"), QStringLiteral("1")}));
    EXPECT_TRUE(dialogos.shown().empty());
}

// The apostrophe in the key has to be quoted for the insert to succeed. The key is stored in
// capitals with the apostrophe kept.
TEST_F(Configuracion, GrabaCfgDVWithAnApostropheInTheKeyStillWritesIt) {
    conectarEstadisticas();
    GrabaCfgDV(QStringLiteral("clave'rara"), platform::Value(QStringLiteral("v")), QString(), false,
               QString(), true);
    const auto guardadas = filasConfiguracionDV();
    ASSERT_EQ(guardadas.size(), 1u);
    EXPECT_EQ(guardadas[0][1], QStringLiteral("CLAVE'RARA"));
}

// The user row exists but sets no unit, so the load falls back to its default unit. The user signs
// in in lowercase and is still matched.
TEST_F(Configuracion, CargarConfiguracionOnAnEmptyTableAppliesTheDefaults) {
    ejecutar(rutaPrincipal,
             QStringLiteral("INSERT INTO TA_USUARIOS (Nombre, SISTEMA) VALUES ('ANA', 'QUIR');"));
    conectarPrincipal();
    DatosSesion().UsuarioLogeado = QStringLiteral("ana");
    // The folder is joined directly to the document file's name, so it carries its own trailing
    // separator.
    CargarConfiguracion(QStringLiteral("/opt/brelkato/"));
    const data::TConfiguracionGeneral& cfg = ConfiguracionGeneral();
    // After the load the table name is in lower case, unlike the name Cfg sets by itself.
    EXPECT_EQ(TablaConfiguracion(), QStringLiteral("ta_configuracion"));
    // The default unit 1 is padded to four characters.
    EXPECT_EQ(cfg.UnidadNegocio, QStringLiteral("   1"));
    // These colors are what the load uses when CFondo and CLetra are missing.
    EXPECT_EQ(cfg.ColorFondo, 16776960);
    EXPECT_EQ(cfg.ColorLetra, 0);
    EXPECT_EQ(cfg.Top_Default, QStringLiteral("1000"));
    EXPECT_EQ(cfg.CondIvaEmpresa, 1);
    EXPECT_EQ(cfg.ArchivoDocTareas, QStringLiteral("/opt/brelkato/DVDOCTareas.dvn"));
    // A missing key is one blank: false as a SI-flag, true as a not-NO flag, false when it must be set.
    EXPECT_FALSE(cfg.MostrarStockenConsultas);
    EXPECT_FALSE(cfg.UTILIZARFECHADIA);
    EXPECT_TRUE(cfg.ModuloOrdenDeTrabajo);
    EXPECT_FALSE(cfg.MADERERA);
    // Text keys differ when missing: CantidadDecimales keeps the blank, while TituloClientes is
    // trimmed to empty. Numeric keys read as zero.
    EXPECT_EQ(cfg.CantidadDecimales, QStringLiteral(" "));
    EXPECT_TRUE(cfg.TituloClientes.isEmpty());
    EXPECT_EQ(cfg.PERIODO, 0);
    EXPECT_EQ(cfg.MaxDto, platform::Currency{});
    EXPECT_EQ(cfg.CondicionIva, QStringLiteral(" ")) << "the company-wide key, missing";
    EXPECT_TRUE(dialogos.shown().empty());
}

// One stored value per rule, several with odd blanks or letter case, so each assertion shows how
// that rule reads its text.
TEST_F(Configuracion, CargarConfiguracionReadsEveryRuleFromTheTable) {
    const std::vector<std::pair<const char*, const char*>> claves{{"MostrarStockenConsultas", "si"},
                                                                  {"TituloClientes", "  Clientes  "},
                                                                  {"UsaConsultaLike", " SI"},
                                                                  {"SS_CONFIDENCIALIDAD", "SI"},
                                                                  {"UsaFacturaProforma", "SI"},
                                                                  {"PERIODO", "12.6 meses"},
                                                                  {"RazonSocialPorUneg", " si "},
                                                                  {"CFondo", "255"},
                                                                  {"CLetra", "65280"},
                                                                  {"ModuloOrdenDeTrabajo", " no "},
                                                                  {"V_ModificaCPrecio", "x"},
                                                                  {"C_ModificaCPrecio", "No"},
                                                                  {"MADERERA", " NO"},
                                                                  {"MAD_TIRAS", " T "},
                                                                  {"MaxDto", " 12,5 "},
                                                                  {"UTILIZARFECHADIA", "SI"},
                                                                  {"CONDIVA", "4"},
                                                                  {"Top_Default", "250"},
                                                                  {"CantidadDecimales", "3"}};
    for (const auto& [k, v] : claves)
        clave(QString::fromLatin1(k), QString::fromLatin1(v));
    // The user row supplies the unit '  7', verproforma 0 and the classes ' VEN,ADM '.
    ejecutar(rutaPrincipal, QStringLiteral("INSERT INTO TA_USUARIOS (Nombre, SISTEMA, UNegocio, verproforma, "
                                           "clasepusa) VALUES ('ANA', 'QUIR', '  7', 0, ' VEN,ADM ');"));
    conectarPrincipal();
    DatosSesion().UsuarioLogeado = QStringLiteral("ANA");
    CargarConfiguracion(QStringLiteral("/x/"));
    const data::TConfiguracionGeneral& cfg = ConfiguracionGeneral();
    EXPECT_TRUE(cfg.MostrarStockenConsultas);
    // "  Clientes  " is trimmed.
    EXPECT_EQ(cfg.TituloClientes, QStringLiteral("Clientes"));
    EXPECT_FALSE(cfg.UsaConsultaLike) << "the plain SI-flag is not trimmed";
    EXPECT_TRUE(cfg.SS_CONFIDENCIALIDAD);
    EXPECT_FALSE(cfg.UsaFacturaProforma) << "the user's verproforma replaces it";
    // Only the leading number of "12.6 meses" counts, and it is rounded to 13.
    EXPECT_EQ(cfg.PERIODO, 13) << "leading number, rounded";
    EXPECT_TRUE(cfg.RazonSocialPorUneg);
    EXPECT_EQ(cfg.ColorFondo, 255);
    EXPECT_EQ(cfg.ColorLetra, 65280);
    // " no " gives false, so this not-NO flag trims its text and ignores letter case.
    // V_ModificaCPrecio's "x" is anything but NO, so it reads true.
    EXPECT_FALSE(cfg.ModuloOrdenDeTrabajo);
    EXPECT_TRUE(cfg.V_ModificaCPrecio);
    EXPECT_FALSE(cfg.C_ModificaCPrecio);
    EXPECT_TRUE(cfg.MADERERA) << "the set-and-not-NO flag compares the untrimmed value";
    // " T " is trimmed to T.
    EXPECT_EQ(cfg.MAD_TIRAS, QStringLiteral("T"));
    // The comma in " 12,5 " is read as the decimal separator, giving Currency{125000}.
    EXPECT_EQ(cfg.MaxDto, platform::Currency{125000});
    EXPECT_TRUE(cfg.UTILIZARFECHADIA);
    EXPECT_EQ(cfg.CondIvaEmpresa, 4) << "CONDIVA when CONDIVAEMPRESA reads 0, and no condition of the unit";
    EXPECT_EQ(cfg.Top_Default, QStringLiteral("250"));
    EXPECT_EQ(cfg.CantidadDecimales, QStringLiteral("3"));
    // The user's unit is kept as stored, '  7', and is not padded to four characters like the
    // default.
    EXPECT_EQ(cfg.UnidadNegocio, QStringLiteral("  7"));
    // The classes are trimmed, and only the first entry before the comma is kept.
    EXPECT_EQ(cfg.ClasesUsuario, QStringLiteral("VEN"));
}

// The load reads the table once; its keys still match as the server matches them: letter case
// (accented letters too) and trailing blanks do not count, accents do.
TEST_F(Configuracion, CargarConfiguracionMatchesKeysAsTheServerDoes) {
    const struct {
        const char* guardada;
        const char* valor;
    } claves[] = {{"mostrarstockenconsultas   ", "SI"},
                  {"TITULOCLIENTES", "Socios"},
                  {"cfondo", "255"},
                  {"TOP_DEFAULT ", "300"},
                  {"TituloProveedóres", "no es la clave"}};
    // Stored keys differ from the looked-up names in letter case and in trailing blanks, and one
    // differs by an accent.
    for (const auto& c : claves)
        clave(QString::fromUtf8(c.guardada), QString::fromUtf8(c.valor));
    conectarPrincipal();
    // An empty folder is accepted. Here the user row is missing, so the rest of the load still
    // runs.
    CargarConfiguracion(QString());
    const data::TConfiguracionGeneral& cfg = ConfiguracionGeneral();
    EXPECT_TRUE(cfg.MostrarStockenConsultas);
    EXPECT_EQ(cfg.TituloClientes, QStringLiteral("Socios"));
    EXPECT_EQ(cfg.ColorFondo, 255);
    EXPECT_EQ(cfg.Top_Default, QStringLiteral("300"));
    EXPECT_TRUE(cfg.TituloProveedores.isEmpty()) << "an accent makes another key";
    // After the load each key is read from the table again.
    ejecutar(rutaPrincipal,
             QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = 'Clientes' WHERE Valor = 'Socios'"));
    // Cfg sees the update, so it queries the table instead of keeping what the load read.
    EXPECT_EQ(Cfg(QStringLiteral("TituloClientes")), QStringLiteral("Clientes"));
}

// The row stores the name with SQL's doubled apostrophe. The load has to quote O'Brien the same
// way, match it in any letter case, and raise no box.
TEST_F(Configuracion, AUserNamedWithAnApostropheStillFindsItsRow) {
    ejecutar(rutaPrincipal, QStringLiteral("INSERT INTO TA_USUARIOS (Nombre, SISTEMA, UNegocio) VALUES "
                                           "('O''BRIEN', 'QUIR', '   2');"));
    conectarPrincipal();
    DatosSesion().UsuarioLogeado = QStringLiteral("O'Brien");
    CargarConfiguracion(QString());
    EXPECT_EQ(ConfiguracionGeneral().UnidadNegocio, QStringLiteral("   2"));
    EXPECT_TRUE(dialogos.shown().empty());
}

// Unit 2 has a tax number, so its own _UN_2 keys are used wherever they exist.
TEST_F(Configuracion, BusinessUnitWithTaxNumberTakesItsOwnKeys) {
    ejecutar(rutaPrincipal,
             QStringLiteral(
                 "INSERT INTO TA_UNIDADNEGOCIO VALUES ('   2', 'Sucursal', 'Sur SA', '30-1-9', ' 0004 ');"
                 "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('CONDICIONIVA_UN_2', ' 6 '),"
                 " ('INICIO_ACTIVIDADES_UN_2', ' 01/02/2003 '), ('DOMICILIO_UN_2', 'Calle 2'),"
                 " ('NOMBRE', 'Casa central'), ('NROINGRESOSBRUTOS', ' 901 ');"));
    conectarPrincipal();
    // The unit is asked for as 2 and matches the stored code '   2'.
    QString unidad = QStringLiteral("2");
    QString razon, cuit, inicio, ingresos, condicion, pdv, domicilio;
    DatosUnidadNegocio(unidad, razon, cuit, inicio, ingresos, condicion, pdv, domicilio);
    EXPECT_EQ(razon, QStringLiteral("Sur SA"));
    EXPECT_EQ(cuit, QStringLiteral("30-1-9"));
    EXPECT_EQ(inicio, QStringLiteral("01/02/2003"));
    EXPECT_EQ(condicion, QStringLiteral("6"));
    EXPECT_EQ(domicilio, QStringLiteral("Calle 2"));
    // The point of sale is the unit's own column, trimmed.
    EXPECT_EQ(pdv, QStringLiteral("0004"));
    EXPECT_EQ(ingresos, QStringLiteral("901")) << "the unit's key is missing: the company-wide one";
    // The unit's condition is also written into ConfiguracionGeneral, as text and as a number.
    EXPECT_EQ(ConfiguracionGeneral().CondicionIva, QStringLiteral("6"));
    EXPECT_EQ(ConfiguracionGeneral().CondIvaEmpresa, 6);
}

// Unit 3 has an empty tax number, and units 99 and the empty unit have no row. All three are
// expected to take the company-wide keys.
TEST_F(Configuracion, BusinessUnitFallsBackToTheCompanyWideKeys) {
    ejecutar(rutaPrincipal,
             QStringLiteral("INSERT INTO TA_UNIDADNEGOCIO VALUES ('   3', 'Sin CUIT', 'No se usa', '', '9');"
                            "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('NOMBRE', 'Empresa SA'),"
                            " ('cuit', '30-7'), ('CONDIVAEMPRESA', '1'), ('INICIOACTIVIDADES', ' 1990 '),"
                            " ('CALLE', 'Mitre'), ('NUMERO', '10'), ('PISO', '2'), ('Departamento', 'B');"));
    conectarPrincipal();
    struct Caso {
        const char* unidad;
        const char* puntoVenta;
    } casos[] = {{"3", "9"}, {"99", ""}, {"", ""}};
    for (const auto& c : casos) {
        QString unidad = QString::fromLatin1(c.unidad);
        QString razon, cuit, inicio, ingresos, condicion, pdv, domicilio;
        DatosUnidadNegocio(unidad, razon, cuit, inicio, ingresos, condicion, pdv, domicilio);
        SCOPED_TRACE(c.unidad);
        EXPECT_EQ(razon, QStringLiteral("Empresa SA"));
        EXPECT_EQ(cuit, QStringLiteral("30-7"));
        EXPECT_EQ(condicion, QStringLiteral("1"));
        EXPECT_EQ(inicio, QStringLiteral("1990"));
        EXPECT_EQ(ingresos, QString()) << "missing key, trimmed";
        // The address joins CALLE, NUMERO, PISO and Departamento with blanks, two of them before
        // the floor.
        EXPECT_EQ(domicilio, QStringLiteral("Mitre 10  2 B"));
        EXPECT_EQ(pdv, QString::fromLatin1(c.puntoVenta));
    }
}

// The unit's condition is text that does not read as a number. CondicionIva keeps that text,
// CondIvaEmpresa keeps 3 from CONDIVAEMPRESA, and the load carries on to its later keys.
TEST_F(Configuracion, AConditionThatIsNoNumberKeepsTheCompanyCondition) {
    ejecutar(rutaPrincipal,
             QStringLiteral("INSERT INTO TA_USUARIOS (Nombre, SISTEMA, UNegocio) VALUES ('ANA', "
                            "'QUIR', '   5');"
                            "INSERT INTO TA_UNIDADNEGOCIO VALUES ('   5', 'U5', 'U5 SA', '30-5', '1');"
                            "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('CONDICIONIVA_UN_5', "
                            "'Resp. Inscripto'), ('CONDIVAEMPRESA', '3');"));
    conectarPrincipal();
    DatosSesion().UsuarioLogeado = QStringLiteral("ANA");
    CargarConfiguracion(QString());
    EXPECT_EQ(ConfiguracionGeneral().CondicionIva, QStringLiteral("Resp. Inscripto"));
    EXPECT_EQ(ConfiguracionGeneral().CondIvaEmpresa, 3);
    EXPECT_EQ(ConfiguracionGeneral().Top_Default, QStringLiteral("1000")) << "the steps after it still ran";
}
