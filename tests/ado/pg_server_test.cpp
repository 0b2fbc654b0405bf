// The program's T-SQL on a real PostgreSQL server (scripts/with-postgres), reached as the program
// reaches it: the server value "postgresql+host,port" in SQL Server's connection string, the
// suite's login, the tables of database/postgresql/schema.sql. Statements run rewritten, failures
// read as SQL Server's, and text compares as the suite's server compares it.
#include "ado_test_support.h"

#include "ado/connection.h"
#include "ado/recordset.h"

#include "support/base_postgres.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace ado;
using ado_testing::errorNumber;

namespace {

class adoPgServer : public ::testing::Test {
protected:
    void SetUp() override {
        QString odbc;
        BRELKATO_REQUIRE_POSTGRES(odbc);
        ASSERT_TRUE(base_.enServidor());
        const QString fallo =
            base_.crear(QStringLiteral("brk_ado_%1").arg(QCoreApplication::applicationPid()),
                        {QStringLiteral("database/postgresql/schema.sql")});
        ASSERT_TRUE(fallo.isEmpty()) << fallo.toStdString();
        db_.Open(base_.cadenaAdo());
        db_.Execute(
            QStringLiteral("INSERT INTO BRELKATO (codigo, descripcion) VALUES ('   1', N'Automóvil')\r\n"
                           "INSERT INTO BRELKATO (codigo, descripcion) VALUES ('   2', 'CAMIÓN')\r\n"
                           "INSERT INTO BRELKATO (codigo, descripcion) VALUES ('  10', 'ñandú')"));
    }
    void TearDown() override {
        if (db_.State() == adStateOpen)
            db_.closeQuietly();
    }

    QString texto(const QString& sql) {
        Recordset rs = db_.Execute(sql);
        const platform::Value value = rs.Fields(0).Value();
        return value.isNull() ? QStringLiteral("<null>") : value.toText();
    }

    testing_support::BasePostgres base_;
    Connection db_;
};

TEST_F(adoPgServer, TheProgramsStatementsRunRewritten) {
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"SELECT TOP 1 descripcion FROM dbo.BRELKATO with(nolock) ORDER BY codigo DESC", "ñandú"},
        {"SELECT TOP 50 PERCENT COUNT(*) FROM [BRELKATO]", "3"},
        {"SELECT ISNULL(MAX(descripcion), 'ninguna') FROM BRELKATO WHERE codigo = '99'", "ninguna"},
        {"SELECT LEN(codigo + 'ab  ') FROM BRELKATO WHERE codigo = '   1'", "6"},
        {"SELECT CHARINDEX('MÓV', descripcion) FROM BRELKATO WHERE codigo = '   1'", "5"},
        {"SELECT CHARINDEX('o', descripcion, 6) FROM BRELKATO WHERE codigo = '   1'", "0"},
        {"SELECT 'Tipo ' + RTRIM(LTRIM(codigo)) + ': ' + descripcion FROM BRELKATO WHERE codigo = '   2'",
         "Tipo 2: CAMIÓN"},
        {"SELECT CONVERT(varchar(10), CONVERT(datetime, '13/12/2026', 103), 103)", "13/12/2026"},
        {"SELECT CONVERT(INT, LTRIM(codigo)) + 1 FROM BRELKATO WHERE codigo = '  10'", "11"},
        {"SELECT COUNT(*) FROM BRELKATO WHERE getDate() > CONVERT(datetime, '01/02/2000', 103)", "3"},
        {"SELECT [Descripcion] AS [Descripción] FROM BRELKATO WHERE [CODIGO] = '   2'", "CAMIÓN"},
        // "+" between columns alone: texts join, numbers add.
        {"SELECT codigo + descripcion FROM BRELKATO WHERE codigo = '   2'", "   2CAMIÓN"},
        {"SELECT LEN(codigo) + LEN(descripcion) FROM BRELKATO WHERE codigo = '   2'", "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(texto(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
    }
    // Columns are named as the statement writes them, as SQL Server names them.
    Recordset rs =
        db_.Execute(QStringLiteral("SELECT descripcion AS [Descripción], Codigo FROM BRELKATO WHERE 1 = 0"));
    EXPECT_EQ(rs.Fields(0).Name(), QStringLiteral("Descripción"));
    EXPECT_EQ(rs.Fields(1).Name(), QStringLiteral("Codigo"));
}

TEST_F(adoPgServer, TextComparesBlindToCaseSensitiveToAccentsWithoutTrailingBlanks) {
    // descripcion is varchar(50), codigo char(4): both under the schema's text collation.
    const struct {
        const char* condition;
        int rows;
    } cases[] = {
        {"descripcion = 'AUTOMÓVIL'", 1},               // letter case ignored, accented capitals too
        {"descripcion = 'camión'", 1},                  // Ó and ó are one letter
        {"descripcion = 'ÑANDÚ'", 1},                   // Ñ and ñ are one letter
        {"descripcion = 'camion'", 0},                  // accents count
        {"descripcion = 'nandu'", 0},                   // ñ is not n
        {"descripcion = 'Camión   '", 1},               // trailing blanks ignored on varchar
        {"codigo = '   1      '", 1},                   // and on char
        {"descripcion LIKE '%MÓV%'", 1},                // LIKE blind to case
        {"descripcion LIKE '%mov%'", 0},                // and sensitive to accents
        {"descripcion LIKE 'Ñ%'", 1},                   //
        {"descripcion IN ('camión ', 'x')", 1},         //
        {"descripcion > 'b' AND descripcion < 'D'", 1}, // dictionary order without regard to case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(
            texto(QStringLiteral("SELECT COUNT(*) FROM BRELKATO WHERE ") + QString::fromUtf8(c.condition)),
            QString::number(c.rows));
    }
    // Sorting mixes letter cases as a dictionary does.
    Recordset rs = db_.Execute(QStringLiteral("SELECT descripcion FROM BRELKATO ORDER BY descripcion"));
    QStringList orden;
    while (!rs.EOF_()) {
        orden << rs.Fields(0).Value().toText();
        rs.MoveNext();
    }
    EXPECT_EQ(orden,
              (QStringList{QStringLiteral("Automóvil"), QStringLiteral("CAMIÓN"), QStringLiteral("ñandú")}));
    // A key compares the same way: a code differing only in letter case is a duplicate.
    Connection otra;
    otra.Open(base_.cadenaAdo());
    otra.Execute(QStringLiteral("INSERT INTO TA_USUARIOS (Nombre, SISTEMA) VALUES ('Peña', 'QUIR')"));
    EXPECT_EQ(errorNumber([&] {
                  otra.Execute(
                      QStringLiteral("INSERT INTO TA_USUARIOS (Nombre, SISTEMA) VALUES ('PEÑA', 'quir')"));
              }),
              errors::IntegrityViolation);
    EXPECT_EQ(otra.Errors().Item(0).NativeError, 2627);
}

TEST_F(adoPgServer, FailuresReadAsSqlServers) {
    const struct {
        const char* name;
        const char* sql;
        long number;
        long native;
        const char* state;
        const char* text; // how SQL Server's text begins
        bool terminated;  // SQL Server's closing notice follows
    } cases[] = {
        {"duplicate primary key", "INSERT INTO BRELKATO VALUES ('   1', 'otro')", errors::IntegrityViolation,
         2627, "23000", "Violation of PRIMARY KEY or UNIQUE constraint.", true},
        {"duplicate in a unique index", "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('b', 'BANCO')",
         errors::IntegrityViolation, 2601, "23000", "Cannot insert duplicate key row", true},
        {"duplicate in a unique constraint",
         "INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('n2', 'Norte')", errors::IntegrityViolation,
         2627, "23000", "Violation of PRIMARY KEY or UNIQUE constraint.", true},
        {"null where none is allowed", "INSERT INTO BRELKATO (codigo, descripcion) VALUES (NULL, 'x')",
         errors::IntegrityViolation, 515, "23000", "Cannot insert the value NULL", true},
        {"reference", "INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('ADMIN', 999)",
         errors::IntegrityViolation, 547, "23000", "The statement conflicted with a REFERENCE constraint",
         true},
        {"text too long", "UPDATE BRELKATO SET descripcion = REPLICATE('x', 51) WHERE codigo = '   1'",
         errors::DataOverflow, 8152, "22001", "String or binary data would be truncated", true},
        {"missing table", "SELECT * FROM dbo.NO_HAY_TAL", errors::ObjectNotFound, 208, "42S02",
         "Invalid object name", false},
        {"missing column", "SELECT no_hay_tal FROM BRELKATO", errors::CommandFailed, 207, "42S22",
         "Invalid column name", false},
        {"syntax", "SELECT FROM WHERE", errors::CommandFailed, 102, "42000", "Incorrect syntax", false},
    };
    db_.Execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('a', 'Caja')"));
    ASSERT_TRUE(base_.comoAdministrador(
        QStringLiteral("CREATE UNIQUE INDEX ix_cuentas_desc ON MA_CUENTAS (DESCRIPCION)")))
        << base_.errores().toStdString();
    db_.Execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('b2', 'Banco')"));
    ASSERT_TRUE(base_.comoAdministrador(QStringLiteral("ALTER TABLE TA_CCOSTO ADD UNIQUE (DESCRIPCION)")))
        << base_.errores().toStdString();
    db_.Execute(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('n1', 'Norte')"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorNumber([&] { db_.Execute(QString::fromUtf8(c.sql)); }), c.number);
        ASSERT_GE(db_.Errors().Count(), 1);
        EXPECT_EQ(db_.Errors().Item(0).NativeError, c.native);
        EXPECT_EQ(db_.Errors().Item(0).SQLState, QString::fromUtf8(c.state));
        EXPECT_TRUE(db_.Errors().Item(0).Description.startsWith(QString::fromUtf8(c.text)))
            << db_.Errors().Item(0).Description.toStdString();
        EXPECT_EQ(db_.Errors().Item(db_.Errors().Count() - 1).NativeError == 3621, c.terminated);
    }
}

TEST_F(adoPgServer, AFailedStatementLeavesTheTransactionGoingAsOnSqlServer) {
    db_.BeginTrans();
    db_.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('   5', 'Moto')"));
    EXPECT_EQ(errorNumber([&] { db_.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('   1', 'x')")); }),
              errors::IntegrityViolation);
    db_.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('   6', 'Tractor')"));
    db_.CommitTrans();
    EXPECT_EQ(texto(QStringLiteral("SELECT COUNT(*) FROM BRELKATO WHERE codigo IN ('   5', '   6')")),
              QStringLiteral("2"));
}

TEST_F(adoPgServer, ALockHeldByAnotherWorkstationTimesOutWith1222AndARetrySucceedsOnceItClears) {
    Connection otra;
    otra.Open(base_.cadenaAdo());
    otra.BeginTrans();
    otra.Execute(QStringLiteral("UPDATE BRELKATO SET descripcion = 'bloqueado' WHERE codigo = '   1'"));
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_EQ(errorNumber([&] {
                  db_.Execute(
                      QStringLiteral("UPDATE BRELKATO SET descripcion = 'mío' WHERE codigo = '   1'"));
              }),
              errors::Timeout);
    // The lock is waited for five seconds, as on the embedded database; not the command's own
    // 30-second limit, nor no wait at all.
    EXPECT_GE(reloj.elapsed(), 4500);
    EXPECT_LT(reloj.elapsed(), 10000);
    ASSERT_GE(db_.Errors().Count(), 1);
    EXPECT_EQ(db_.Errors().Item(0).NativeError, 1222);
    EXPECT_TRUE(db_.Errors().Item(0).Description.startsWith(QStringLiteral("Lock request time out")));
    otra.RollbackTrans();
    db_.Execute(QStringLiteral("UPDATE BRELKATO SET descripcion = 'mío' WHERE codigo = '   1'"));
    EXPECT_EQ(texto(QStringLiteral("SELECT descripcion FROM BRELKATO WHERE codigo = '   1'")),
              QStringLiteral("mío"));
}

TEST_F(adoPgServer, ASessionEndedByTheServerIsALostLink) {
    ASSERT_TRUE(base_.comoAdministrador(QStringLiteral(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
        "AND pid <> pg_backend_pid()")));
    EXPECT_EQ(errorNumber([&] { db_.Execute(QStringLiteral("SELECT COUNT(*) FROM BRELKATO")); }),
              errors::ProviderFailure);
    ASSERT_GE(db_.Errors().Count(), 1);
    EXPECT_EQ(db_.Errors().Item(0).NativeError, 11);
    EXPECT_EQ(db_.Errors().Item(0).SQLState, QStringLiteral("08S01"));
}

// PostgreSQL keeps the schema's names in small letters; SQL Server names the columns of "SELECT *"
// as the schema writes them (database/postgresql/schema.sql), and names the statement writes as
// the statement writes them.
TEST_F(adoPgServer, ColumnsAreNamedAsTheSchemaOrTheStatementWritesThem) {
    ASSERT_TRUE(base_.comoAdministrador(QStringLiteral(
        "CREATE TABLE OTRA_DE_LA_EMPRESA (IdOtra int, Descripcion varchar(10)); GRANT SELECT ON "
        "OTRA_DE_LA_EMPRESA TO PUBLIC")));
    Connection db; // opened after the company's own table was made
    db.Open(base_.cadenaAdo());
    const struct {
        const char* sql;
        QStringList names;
    } cases[] = {
        {"SELECT * FROM V_TA_FAMILIAS", {"IdFamilia", "Descripcion"}},
        {"SELECT * FROM TA_FAMILIAS WHERE 1 = 0", {"IdFamilia", "Descripcion"}},
        {"SELECT * FROM BRELKATO", {"codigo", "descripcion"}},
        {"SELECT * FROM SS_MA_CUENTAS", {"CODIGO", "DESCRIPCION", "Confidencial"}},
        {"SELECT * FROM Control_Acceso",
         {"Id", "Maquina", "Usuario", "Formulario", "Tarea", "Ingreso", "EGRESO", "NombreUsuario"}},
        // One name spelled differently by two tables: each column takes its own table's spelling.
        {"SELECT f.*, c.*, b.* FROM TA_FAMILIAS f, TA_CCOSTO c, BRELKATO b",
         {"IdFamilia", "Descripcion", "CODIGO", "DESCRIPCION", "codigo", "descripcion"}},
        // The statement's own spelling wins, an alias's too.
        {"SELECT IDFAMILIA, descripcion AS Detalle, 1 AS uno FROM V_TA_FAMILIAS",
         {"IDFAMILIA", "Detalle", "uno"}},
        {"SELECT *, 1 AS [Número] FROM V_TA_FAMILIAS", {"IdFamilia", "Descripcion", "Número"}},
        // A table the schema does not spell keeps the names the server gives.
        {"SELECT * FROM OTRA_DE_LA_EMPRESA", {"idotra", "descripcion"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        Recordset rs = db.Execute(QString::fromUtf8(c.sql));
        QStringList names;
        for (long i = 0; i < rs.Fields().Count(); ++i)
            names << rs.Fields(i).Name();
        EXPECT_EQ(names.join(u',').toStdString(), c.names.join(u',').toStdString());
    }
    // Every column of the schema's tables and views has its spelling, and every spelling a column.
    ASSERT_EQ(
        base_.psql(
            base_.nombre(), base_.nombre(),
            {QStringLiteral("-c"),
             QStringLiteral("SELECT c.table_name || '.' || c.column_name FROM information_schema.columns c "
                            "WHERE c.table_schema = 'public' AND c.table_name <> 'brk_nombres_columnas' "
                            "AND c.table_name <> 'otra_de_la_empresa' AND NOT EXISTS (SELECT 1 FROM "
                            "brk_nombres_columnas s WHERE lower(s.tabla) COLLATE \"C\" = c.table_name AND "
                            "lower(s.columna) COLLATE \"C\" = c.column_name) "
                            "UNION ALL SELECT s.tabla || '.' || s.columna FROM brk_nombres_columnas s "
                            "WHERE NOT EXISTS (SELECT 1 FROM information_schema.columns c WHERE "
                            "lower(s.tabla) COLLATE \"C\" = c.table_name AND lower(s.columna) COLLATE \"C\" "
                            "= c.column_name)")}),
        0)
        << base_.errores().toStdString();
    EXPECT_EQ(base_.salida(), QString());
    db.closeQuietly();
}

// A database made before the scripts recorded the spellings works as before: the names of
// "SELECT *" stay as the server gives them, and a transaction is not disturbed.
TEST_F(adoPgServer, ADatabaseWithoutTheSpellingsKeepsTheServersNames) {
    ASSERT_TRUE(base_.comoAdministrador(QStringLiteral("DROP TABLE brk_nombres_columnas")));
    Connection db;
    db.Open(base_.cadenaAdo());
    db.BeginTrans();
    db.Execute(QStringLiteral("INSERT INTO TA_FAMILIAS (IdFamilia, Descripcion) VALUES ('F1', 'Frenos')"));
    Recordset rs = db.Execute(QStringLiteral("SELECT * FROM V_TA_FAMILIAS"));
    ASSERT_EQ(rs.Fields().Count(), 2);
    EXPECT_EQ(rs.Fields(0).Name(), QStringLiteral("idfamilia"));
    EXPECT_EQ(rs.Fields(1).Name(), QStringLiteral("descripcion"));
    EXPECT_EQ(rs.Fields(1).Value().toText(), QStringLiteral("Frenos"));
    db.CommitTrans();
    EXPECT_EQ(texto(QStringLiteral("SELECT COUNT(*) FROM TA_FAMILIAS")), QStringLiteral("1"));
    db.closeQuietly();
}

} // namespace
