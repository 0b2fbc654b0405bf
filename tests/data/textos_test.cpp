// The text rules of data access that need no database: connection strings, literals, name
// helpers, the synonym translation and the Oracle dialect.
#include "base_prueba.h"

#include "platform/process.h"

#include <gtest/gtest.h>

using data::DB_Dll;
using platform::Value;

namespace {
// Reads literals as UTF-8, so accented expected texts such as "Camión" keep their characters.
QString s(const char* texto) {
    return QString::fromUtf8(texto);
}
} // namespace

TEST(CadenaConexion, BuildsServerOracleAndEmbeddedStrings) {
    DB_Dll db;
    db.gServidor = s("S1");
    db.gDBName = s("D");
    db.gUsuario = s("U");
    db.gUserPassWord = s("P");
    // Worked example: S1, D, U and P give the default SQLOLEDB string. Note the space in "Database
    // =", which is part of the expected text.
    EXPECT_EQ(db.ArmarCadenaConexion(), s("PROVIDER=SQLOLEDB;Server=S1;Database =D;UId=U;Pwd=P;"));
    db.gExtended = s("App=x;");
    // Setting an Oracle provider alone does not change the string; only gExtended is appended.
    db.gProveedor = s("OraOLEDB.Oracle.1");
    EXPECT_EQ(db.ArmarCadenaConexion(), s("PROVIDER=SQLOLEDB;Server=S1;Database =D;UId=U;Pwd=P;App=x;"));
    // With gServidor set to SRV#ORA, the Oracle form is built from gProveedor and the database
    // name. gExtended is left out of it.
    db.gServidor = s("SRV#ORA");
    EXPECT_EQ(db.ArmarCadenaConexion(), s("Provider=OraOLEDB.Oracle.1;Data Source=D;User Id=U;Password=P;"));
    // A server named SQLite gives the embedded form. A leading slash keeps the path as given.
    db.gServidor = s("SQLite");
    db.gDBName = s("/datos/empresa.db");
    EXPECT_EQ(db.ArmarCadenaConexion(), s("Provider=SQLite;Data Source=/datos/empresa.db;App=x;"));
    // A relative database path is placed under the application folder, with applicationFolder
    // supplying the separator.
    db.gDBName = s("demo/empresa.db");
    EXPECT_EQ(db.ArmarCadenaConexion(), s("Provider=SQLite;Data Source=") + platform::applicationFolder() +
                                            s("demo/empresa.db;App=x;"));
}

// Each type code falls into at most one class, and code 72 falls into none. Only the codes classed
// as date or text are quoted with an apostrophe; every other code gets an empty quote.
TEST(Literales, TypeClassifiers) {
    const DB_Dll db;
    struct Caso {
        int tipo;
        bool fecha, texto, numero, moneda, booleano;
        const char* comilla;
    } casos[] = {
        {135, true, false, false, false, false, "'"}, {7, true, false, false, false, false, "'"},
        {202, false, true, false, false, false, "'"}, {129, false, true, false, false, false, "'"},
        {3, false, false, true, false, false, ""},    {131, false, false, true, false, false, ""},
        {6, false, false, false, true, false, ""},    {11, false, false, false, false, true, ""},
        {72, false, false, false, false, false, ""},
    };
    for (const auto& c : casos) {
        const Value tipo = Value::fromLong(c.tipo);
        EXPECT_EQ(db.adodate(tipo), c.fecha) << c.tipo;
        EXPECT_EQ(db.ADOText(tipo), c.texto) << c.tipo;
        EXPECT_EQ(db.ADONumeric(tipo), c.numero) << c.tipo;
        EXPECT_EQ(db.ADOCurrency(tipo), c.moneda) << c.tipo;
        EXPECT_EQ(db.ADOBoolean(tipo), c.booleano) << c.tipo;
        EXPECT_EQ(db.ADOComilla(tipo), s(c.comilla)) << c.tipo;
    }
    // A null type is not text. For ADONumeric, a string counts when it reads as a number ("3") and
    // not when it does not ("tres").
    EXPECT_FALSE(db.ADOText(Value::null()));
    EXPECT_FALSE(db.ADONumeric(Value(s("tres"))));
    EXPECT_TRUE(db.ADONumeric(Value(s("3"))));
}

// SQLValue and SQLValue2 must give the same literal for every case, so both are checked against
// one table.
TEST(Literales, SQLValueUnderADecimalComma) {
    const DB_Dll db;
    struct Caso {
        Value valor;
        const char* tipo;
        const char* esperado;
    } casos[] = {
        {Value::null(), "'", "NULL"},
        {Value::null(), "@", "0"},
        {Value::null(), "x", "NULL"},
        {Value::fromDouble(1234.5), "@", "1234.5"},
        {Value(s("12,75")), "@", "12.75"},
        {Value(s("abc")), "@", "0"},
        {Value::fromDouble(2.123456), "@", "2.1235"},
        {Value(s("Camión")), "'", "'Camión'"},
        {Value(s("dato")), "x", "dato"},
        {Value::fromDouble(1.5), "x", "1,5"},
        // Large amounts keep their fourth decimal.
        {Value(s("123456789012,3457")), "@", "123456789012.3457"},
        {Value::fromCurrency(platform::Currency{INT64_MAX}), "@", "922337203685477.5807"},
        {Value::fromCurrency(platform::Currency{INT64_MIN}), "@", "-922337203685477.5808"},
        {Value(s("-99999999999,0001")), "@", "-99999999999.0001"},
        {Value::fromLong(-7), "@", "-7"},
        {Value(s("0,05")), "@", "0.05"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(db.SQLValue(c.valor, s(c.tipo)).toText(), s(c.esperado)) << c.esperado;
        EXPECT_EQ(db.SQLValue2(c.valor, s(c.tipo)).toText(), s(c.esperado)) << c.esperado;
    }
}

// With true, stSTF returns what follows the first dot; with false, what precedes it. A name
// without a dot comes back whole.
TEST(Literales, NameHelpers) {
    const DB_Dll db;
    QString nombre = s("dbo.CLIENTES");
    EXPECT_EQ(db.stSTF(nombre, true), s("CLIENTES"));
    EXPECT_EQ(db.stSTF(nombre, false), s("dbo"));
    EXPECT_EQ(nombre, s("dbo.CLIENTES"));
    // A three-part name is also rewritten in place: the argument loses its first part, as the
    // check on nombre shows. The two-part name above was left unchanged.
    nombre = s("base.dbo.CLIENTES");
    EXPECT_EQ(db.stSTF(nombre, true), s("dbo.CLIENTES"));
    EXPECT_EQ(nombre, s("dbo.CLIENTES"));
    nombre = s("CLIENTES");
    EXPECT_EQ(db.stSTF(nombre, true), s("CLIENTES"));

    // AddBrackets adds brackets only to names with a space and never doubles existing ones.
    // StripBrackets removes them only when present.
    EXPECT_EQ(db.AddBrackets(s("Tipos de auto")), s("[Tipos de auto]"));
    EXPECT_EQ(db.AddBrackets(s("[Tipos de auto]")), s("[Tipos de auto]"));
    EXPECT_EQ(db.AddBrackets(s("TIPOS")), s("TIPOS"));
    // StripConnect drops the " ->" suffix and what follows it.
    EXPECT_EQ(db.StripConnect(s("CLIENTES ->SERVIDOR")), s("CLIENTES"));
    EXPECT_EQ(db.StripConnect(s("CLIENTES")), s("CLIENTES"));
    EXPECT_EQ(db.StripBrackets(s("[Tipos]")), s("Tipos"));
    EXPECT_EQ(db.StripBrackets(s("Tipos")), s("Tipos"));
    // StripFileName keeps the folder without its trailing backslash, and gives an empty string for
    // a bare file name.
    EXPECT_EQ(db.StripFileName(s("C:\\datos\\empresa.mdb")), s("C:\\datos"));
    EXPECT_EQ(db.StripFileName(s("empresa.mdb")), QString());
}

// One DB_Dll is reused for every case, so gEsAdmin and the global confidentiality flag are set
// again before each translation.
TEST(Sinonimos, RestrictedUsersReadThroughTheSynonyms) {
    DB_Dll db;
    struct Caso {
        bool admin, confidencialidad;
        const char* entrada;
        const char* salida;
    } casos[] = {
        {true, false, "SELECT * FROM @Admin_MA_CUENTAS", "SELECT * FROM MA_CUENTAS"},
        {false, false, "SELECT * FROM MA_CUENTAS WHERE X=1", "SELECT * FROM SS_MA_CUENTAS WHERE X=1"},
        {false, false, "select * from ma_cuentas where x=1", "select * from SS_MA_CUENTAS where x=1"},
        {false, false, "SELECT * FROM MA_CUENTAS", "SELECT * FROM MA_CUENTAS"},
        {false, false, "SELECT * FROM dbo.MA_CUENTAS WHERE X=1", "SELECT * FROM dbo.MA_CUENTAS WHERE X=1"},
        {false, false, "SELECT * FROM @Admin_MA_CUENTAS A, MA_CUENTAS B",
         "SELECT * FROM MA_CUENTAS A, MA_CUENTAS B"},
        {false, false, "SELECT * FROM MV_ASIENTOS A, MA_CUENTAS B ",
         "SELECT * FROM MV_ASIENTOS A, MA_CUENTAS B "},
        {false, true, "SELECT * FROM MV_ASIENTOS A, MA_CUENTAS B ",
         "SELECT * FROM SS_MV_ASIENTOS A, SS_MA_CUENTAS B "},
        {false, false, "SELECT X FROM (MA_CUENTAS.X), {MA_CUENTAS.Y",
         "SELECT X FROM (SS_MA_CUENTAS.X), {SS_MA_CUENTAS.Y"},
        {false, false, "SELECT {V_TA_CAJAS.X FROM V_TA_CAJAS ", "SELECT {V_TA_CAJAS.X FROM SS_V_TA_CAJAS "},
        {false, false, "SELECT * FROM AC_CUENTASDIARIO A, AC_CUENTASDIARIO_CCOSTO B ",
         "SELECT * FROM SS_AC_CUENTASDIARIO A, SS_AC_CUENTAS_DIARIO_CCOSTO B "},
        {false, false, "SELECT * FROM V_TA_DEPOSITO , V_TA_FAMILIAS ",
         "SELECT * FROM SS_V_TA_DEPOSITO , SS_V_TA_FAMILIAS "},
    };
    for (const auto& c : casos) {
        db.gEsAdmin = c.admin;
        data::ConfiguracionGeneral().SS_CONFIDENCIALIDAD = c.confidencialidad;
        EXPECT_EQ(db.SS_TSinonimos(s(c.entrada)), s(c.salida)) << c.entrada;
    }
    // The general configuration is global, so it is reset here to keep later tests from seeing the
    // confidentiality flag set.
    data::ConfiguracionGeneral() = {};
}

// A non-Oracle connection string returns the query untouched, even with TOP and brackets in it.
TEST(DialectoOracle, OnlyOracleConnectionsAreRewritten) {
    DB_Dll db;
    db.gConnString = s("Provider=SQLite;Data Source=x.db;");
    EXPECT_EQ(db.ORACLE_Dicc(s("SELECT TOP 10 [Codigo] FROM T")), s("SELECT TOP 10 [Codigo] FROM T"));
    db.gConnString = s("Provider=OraOLEDB.Oracle.1;Data Source=D;");
    struct Caso {
        const char* entrada;
        const char* salida;
    } casos[] = {
        {"len", "LENGTH"},
        {"codigo", "codigo"},
        {"SELECT TOP 10 * FROM T ORDER BY A", "SELECT  * FROM T    WHERE ROWNUM <= 10  ORDER BY A"},
        {"SELECT TOP 10 * FROM T WHERE X=1 ORDER BY A",
         "SELECT  * FROM T WHERE X=1    AND ROWNUM <= 10  ORDER BY A"},
        {"SELECT TOP 1 * FROM T GROUP BY A", "SELECT  * FROM T    WHERE ROWNUM <= 1  GROUP BY A "},
        {"SELECT LEN (NOMBRE), LEN(X) FROM T", "SELECT LENGTH(NOMBRE), LENGTH(X) FROM T"},
        {"SELECT [Codigo] FROM T", "SELECT \"Codigo\" FROM T"},
        {"SELECT * FROM T WHERE F = '31/12/2020'",
         "SELECT * FROM T WHERE F = TO_DATE('31/12/2020','DD/MM/YYYY')"},
        {"SELECT * FROM T WHERE F = TO_DATE('31/12/2020','DD/MM/YYYY')",
         "SELECT * FROM T WHERE F = TO_DATE('31/12/2020','DD/MM/YYYY')"},
        {"SELECT * FROM T WHERE F = '1/2/2021' OR G = '1/2/2021'",
         "SELECT * FROM T WHERE F = TO_DATE('01/02/2021','DD/MM/YYYY') OR G = "
         "TO_DATE('01/02/2021','DD/MM/YYYY')"},
        // Two-digit years: below 30 in this century, from 30 on in the last one.
        {"SELECT * FROM T WHERE F = '01/02/25'",
         "SELECT * FROM T WHERE F = TO_DATE('01/02/2025','DD/MM/YYYY')"},
        {"SELECT * FROM T WHERE F = '15/03/00'",
         "SELECT * FROM T WHERE F = TO_DATE('15/03/2000','DD/MM/YYYY')"},
        {"SELECT * FROM T WHERE F = '28/02/29'",
         "SELECT * FROM T WHERE F = TO_DATE('28/02/2029','DD/MM/YYYY')"},
        {"SELECT * FROM T WHERE F = '01/02/30'",
         "SELECT * FROM T WHERE F = TO_DATE('01/02/1930','DD/MM/YYYY')"},
        {"SELECT * FROM T WHERE F = '31/12/99'",
         "SELECT * FROM T WHERE F = TO_DATE('31/12/1999','DD/MM/YYYY')"},
        {"SELECT CONVERT(NVARCHAR, FECHA, 103) FROM T", "SELECT TO_CHAR( FECHA, 'DD/MM/YYYY') FROM T"},
        {"SELECT CONVERT(INT, X) FROM T", "SELECT TO_NUMBER( X) FROM T"},
        {"SELECT A = '' FROM T WHERE NOMBRE = ''", "SELECT A = '' FROM T WHERE NOMBRE  IS NULL "},
        {"SELECT X FROM T WHERE N='' AND Charindex('a', N) > 0",
         "SELECT X FROM T WHERE N IS NULL  AND InStr('a', N) > 0"},
        {"SELECT SUBSTRING(A,1,2), ISNULL(B,0) FROM T", "SELECT SUBSTR(A,1,2), NVL(B,0) FROM T"},
        {"SELECT 103 FROM T", "SELECT 103 FROM T"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(db.ORACLE_Dicc(s(c.entrada)), s(c.salida)) << c.entrada;
    // An apostrophe that is never closed raises a RuntimeError numbered 5 instead of returning a
    // rewritten text.
    try {
        db.ORACLE_Dicc(s("SELECT * FROM T WHERE A = 'abierto"));
        FAIL() << "an unclosed apostrophe raised nothing";
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.Number, 5);
    }
}

// DepuraSentenciaOracle empties SET NOCOUNT ON and IF NOT EXISTS statements, both in its result
// and in the variable passed in. Any other statement comes back unchanged.
TEST(DialectoOracle, DropsStatementsWithoutOracleMeaning) {
    const DB_Dll db;
    QString sentencia = s("SET NOCOUNT ON");
    EXPECT_EQ(db.DepuraSentenciaOracle(sentencia), QString());
    EXPECT_EQ(sentencia, QString());
    sentencia = s("IF NOT EXISTS (SELECT 1 FROM X)");
    EXPECT_EQ(db.DepuraSentenciaOracle(sentencia), QString());
    sentencia = s("INSERT INTO X VALUES (1)");
    EXPECT_EQ(db.DepuraSentenciaOracle(sentencia), s("INSERT INTO X VALUES (1)"));
}
