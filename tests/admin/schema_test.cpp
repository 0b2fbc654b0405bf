/*
 * Tests the database scripts. It covers the SQLite schema and demo rows built into the tool, the
 * statistics script, and whether the built-in scripts equal the repository's files. It also checks
 * that the SQL Server and PostgreSQL scripts create the same tables and views as the SQLite ones,
 * and that the PostgreSQL scripts load on a real server. The adminMainSchema fixture runs
 * schema.sql and demo.sql into a fresh file for each test, which the tests then read and write
 * through the independent SQLite reader. createdObjects compares dialects by the names their
 * CREATE statements give, without running them.
 */
#include "admin/admin_error.h"
#include "admin/schema_scripts.h"
#include "admin/sqlite_file.h"
#include "database_reader.h"
#include "postgres_databases.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using admin::SqliteFile;
using admin_testing::queryRows;
using admin_testing::queryValue;
using admin_testing::tryExecute;

using admin_testing::sourceFile;

namespace {

QString readSource(const QString& relative) {
    QFile file(sourceFile(relative));
    // A file that cannot be opened records a failure and yields an empty string, which then fails
    // the comparison it feeds.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The names of the tables and views a script creates, in lower case.
QSet<QString> createdObjects(const QString& script) {
    // Example: "CREATE TABLE dbo.BRELKATO (" captures BRELKATO, stored as "brelkato". Dropping the
    // schema prefix and the letter case lets dialects that spell names differently compare equal.
    static const QRegularExpression create(QStringLiteral(R"(CREATE\s+(?:TABLE|VIEW)\s+(?:dbo\.)?(\w+))"),
                                           QRegularExpression::CaseInsensitiveOption);
    QSet<QString> names;
    for (const QRegularExpressionMatch& match : create.globalMatch(script))
        names.insert(match.captured(1).toLower());
    return names;
}

// A main database with the schema and the demo rows, built from the tool's own scripts.
class adminMainSchema : public ::testing::Test {
protected:
    void SetUp() override {
        // The two scripts run as one text, schema first so the demo rows find their tables. The
        // SqliteFile lives only within SetUp.
        SqliteFile db(path);
        db.runScript(admin::sqliteScript(QStringLiteral("schema.sql")) +
                         admin::sqliteScript(QStringLiteral("demo.sql")),
                     QStringLiteral("schema.sql + demo.sql"));
    }

    testing_support::TempFolder folder;
    // Declared after folder, so the temporary folder exists when this path is made from it.
    QString path = folder.file(QStringLiteral("main.db"));
};

} // namespace

TEST_F(adminMainSchema, DeclaresSqlServerTypesTheProviderReadsSizesFrom) {
    const QList<QStringList> columns = queryRows(path, QStringLiteral("PRAGMA table_info(BRELKATO)"));
    ASSERT_EQ(columns.size(), 2);
    // table_info: cid, name, type, notnull, default, pk
    EXPECT_EQ(columns[0].mid(1, 2), (QStringList{QStringLiteral("codigo"), QStringLiteral("char(4)")}));
    // The pk column reads 1 for codigo.
    EXPECT_EQ(columns[0][5], QStringLiteral("1"));
    EXPECT_EQ(columns[1].mid(1, 2),
              (QStringList{QStringLiteral("descripcion"), QStringLiteral("varchar(50)")}));
}

TEST_F(adminMainSchema, CodeIsThePrimaryKey) {
    // '   1' is already a demo code, so this insert must fail. '  13' is new, and its NULL
    // description is accepted.
    EXPECT_FALSE(tryExecute(path, QStringLiteral("INSERT INTO BRELKATO VALUES ('   1', 'otra')")).isEmpty());
    EXPECT_TRUE(tryExecute(path, QStringLiteral("INSERT INTO BRELKATO VALUES ('  13', NULL)")).isEmpty());
}

TEST_F(adminMainSchema, KeysCompareWithoutRegardToLetterCase) {
    // Both spellings must find the same value, and the check below requires a row, since two
    // nullopt results would also compare equal.
    EXPECT_EQ(queryValue(path, QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'cfondo'")),
              queryValue(path, QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'CFondo'")));
    EXPECT_TRUE(
        queryValue(path, QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'cfondo'")));
    // 'CFONDO' must clash with the existing 'CFondo', so uniqueness also ignores letter case.
    EXPECT_FALSE(
        tryExecute(path, QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('CFONDO', '1')"))
            .isEmpty());
    // The stored spelling 'ADMIN' comes back for the lower-case lookup.
    EXPECT_EQ(queryValue(path, QStringLiteral("SELECT Nombre FROM ta_usuarios WHERE Nombre = 'admin'")),
              QStringLiteral("ADMIN"));
}

TEST_F(adminMainSchema, AuditTablesTakeTheProgramsWrites) {
    // The start of a run, then its end on the row of the Id the database assigned.
    const QString start =
        QStringLiteral("INSERT INTO Control_Acceso (Maquina,Usuario,Formulario,Tarea,Ingreso,"
                       "NombreUsuario) VALUES ('PC1','ADMIN','BRELKATO','','12/12/26 10:00','Admin')");
    // The same insert twice must give two rows, told apart only by the Id the database assigns.
    ASSERT_EQ(tryExecute(path, start), QString());
    ASSERT_EQ(tryExecute(path, start), QString());
    const QList<QStringList> runs =
        queryRows(path, QStringLiteral("SELECT Id, EGRESO FROM Control_Acceso ORDER BY Id"));
    ASSERT_EQ(runs.size(), 2);
    EXPECT_NE(runs[0][0], runs[1][0]);
    // A NULL column reads as a null QString, so isNull shows EGRESO was left unset rather than set
    // to empty text.
    EXPECT_TRUE(runs[1][1].isNull());
    // Closing only the second run by its Id leaves the first one open, so one row still has no
    // EGRESO.
    ASSERT_EQ(tryExecute(
                  path, QStringLiteral("UPDATE CONTROL_ACCESO  SET EGRESO = '12/12/26 11:00' WHERE EGRESO IS "
                                       "NULL AND  ID = ") +
                            runs[1][0]),
              QString());
    EXPECT_EQ(queryValue(path, QStringLiteral("SELECT COUNT(*) FROM Control_Acceso WHERE EGRESO IS NULL")),
              QStringLiteral("1"));

    // The V_ objects the program inserts into are tables.
    const char* inserts[] = {
        " INSERT INTO V_MV_CPTEACCIONES (TC,IdComprobante,IdComplemento,Tipo_accion,FECHAHORA,Usuario,PC,"
        "SYSTEMUSER,Proceso,ProcesoLote,Cuenta) VALUES ('    ','',0,'A','12/12/2026 10:00:00','ADMIN','PC1',"
        "'Intento de inicio de sesion fallido','brelkato ','','')",
        "INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) values('12/12/2026 10:00:00',"
        "'                     A100','Filtro','brelkato.db')",
        "INSERT INTO AUX_ERR (Proceso,FECHA,Error,Descripcion,sql,PC,Usuario) VALUES ('brelkato','12/12/26 "
        "10:00',"
        "2627,'Clave duplicada','INSERT ...','PC1','ADMIN')",
    };
    for (const char* insert : inserts)
        EXPECT_EQ(tryExecute(path, QString::fromUtf8(insert)), QString()) << insert;
    // Despite the V_ prefix, each of these names must be a table in sqlite_master.
    for (const char* table : {"V_MV_CPTEACCIONES", "V_MV_FALTANTES", "AUX_ERR"}) {
        EXPECT_EQ(queryValue(path, QStringLiteral("SELECT type FROM sqlite_master WHERE name = '%1'")
                                       .arg(QString::fromUtf8(table))),
                  QStringLiteral("table"));
    }
}

TEST_F(adminMainSchema, ViewsTheProgramReads) {
    // The signed-in user's business unit is found in the view, keyed by the justified code.
    EXPECT_TRUE(
        queryValue(path, QStringLiteral("SELECT razon_social FROM v_ta_unidadNegocio u JOIN ta_usuarios t "
                                        "ON u.codigo = t.UNegocio WHERE t.Nombre = 'OPERADOR'")));
    // Users who are not administrators see no confidential account.
    const auto visible = queryValue(path, QStringLiteral("SELECT COUNT(*) FROM SS_MA_CUENTAS"));
    const auto all = queryValue(path, QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS"));
    const auto open =
        queryValue(path, QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS WHERE Confidencial = 0"));
    // The view holds exactly the accounts with Confidencial = 0, and fewer than all, so the demo
    // rows include at least one confidential account.
    EXPECT_EQ(visible, open);
    EXPECT_LT(visible->toInt(), all->toInt());
    // The SS_ families view must count the same rows as V_TA_FAMILIAS.
    EXPECT_EQ(queryValue(path, QStringLiteral("SELECT COUNT(*) FROM V_TA_FAMILIAS")),
              queryValue(path, QStringLiteral("SELECT COUNT(*) FROM SS_V_TA_FAMILIAS")));
    // The start-up's task lookup joins tasks to the menu.
    EXPECT_EQ(
        queryValue(path, QStringLiteral("SELECT TA_MENU.Nombre FROM TA_TAREAS INNER JOIN TA_MENU ON "
                                        "TA_TAREAS.TAREA = TA_MENU.Clave WHERE (TA_TAREAS.USUARIO = 'admin') "
                                        "AND (TA_MENU.Proceso LIKE '%brelkato%')")),
        QStringLiteral("Tipos de Vehiculos"));
}

// The statistics database is loaded under the file name DV_ESTADISTICAS, and the braces end the
// SqliteFile before the file is read.
TEST(adminSchemaScripts, StatisticsDatabaseLoads) {
    testing_support::TempFolder folder;
    const QString path = folder.file(QStringLiteral("DV_ESTADISTICAS"));
    {
        SqliteFile db(path);
        db.runScript(admin::sqliteScript(QStringLiteral("estadisticas.sql")) +
                         admin::sqliteScript(QStringLiteral("demo_estadisticas.sql")),
                     QStringLiteral("estadisticas"));
    }
    // A missing TimeOut row becomes 0 after value_or and toInt, which fails the check.
    EXPECT_GT(queryValue(path, QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE CLAVE = 'TimeOut'"))
                  .value_or(QString())
                  .toInt(),
              0);
}

TEST(adminSchemaScripts, ScriptsBuiltIntoTheToolAreTheRepositorysFiles) {
    // Each built-in script must equal the text of its file under database/sqlite.
    for (const char* name : {"schema.sql", "demo.sql", "estadisticas.sql", "demo_estadisticas.sql"}) {
        EXPECT_EQ(admin::sqliteScript(QString::fromUtf8(name)),
                  readSource(QStringLiteral("database/sqlite/") + QString::fromUtf8(name)))
            << name;
    }
    // An unknown script name throws AdminError rather than giving back an empty script.
    EXPECT_THROW(admin::sqliteScript(QStringLiteral("missing.sql")), admin::AdminError);
}

TEST(adminSchemaScripts, EveryDialectCreatesTheSameObjects) {
    const QSet<QString> sqlite = createdObjects(readSource(QStringLiteral("database/sqlite/schema.sql")));
    // PostgreSQL keeps unquoted names in lower case only: its scripts add the table of the columns'
    // spellings, which the provider reads; the suite's objects are the same everywhere.
    const auto suiteObjects = [](const QString& path) {
        // Only the spellings table is removed, so any other extra object in a dialect fails the
        // comparison.
        QSet<QString> objects = createdObjects(readSource(path));
        objects.remove(QStringLiteral("brk_nombres_columnas"));
        return objects;
    };
    for (const QString& dialect : {QStringLiteral("sqlserver"), QStringLiteral("postgresql")}) {
        // Both SQL Server and PostgreSQL must match SQLite, for the main schema and for the
        // statistics one.
        EXPECT_EQ(suiteObjects(QStringLiteral("database/%1/schema.sql").arg(dialect)), sqlite)
            << dialect.toStdString();
        EXPECT_EQ(suiteObjects(QStringLiteral("database/%1/estadisticas.sql").arg(dialect)),
                  createdObjects(readSource(QStringLiteral("database/sqlite/estadisticas.sql"))))
            << dialect.toStdString();
    }
    // The removed table must still exist in the PostgreSQL schema, so removing it above cannot
    // hide its absence.
    EXPECT_TRUE(createdObjects(readSource(QStringLiteral("database/postgresql/schema.sql")))
                    .contains(QStringLiteral("brk_nombres_columnas")));
    for (const char* name : {"brelkato", "ta_usuarios", "ta_configuracion", "aux_err", "control_acceso",
                             "ta_tareas", "ta_menu", "v_mv_cpteacciones", "v_ta_unidadnegocio",
                             "v_mv_faltantes", "v_ta_familias", "ma_cuentas", "ta_ccosto", "ma_posiciones"}) {
        // Each of these names must be among SQLite's objects, in lower case.
        EXPECT_TRUE(sqlite.contains(QString::fromUtf8(name))) << name;
    }
}

// Loads the PostgreSQL scripts into fresh databases of the server; skipped without it.
using adminPostgresSchema = admin_testing::PostgresDatabases;

TEST_F(adminPostgresSchema, MainAndStatisticsSchemasLoadAndCompareKeysWithoutCase) {
    // loadInto drops and recreates each database, so one left over by an earlier run with the same
    // id does not get in the way.
    const QString main = QStringLiteral("admin_main_") + suffix;
    const QString statistics = QStringLiteral("admin_stats_") + suffix;
    loadInto(main, QStringLiteral("database/postgresql/schema.sql"));
    loadInto(statistics, QStringLiteral("database/postgresql/estadisticas.sql"));
    // loadInto's assertions return only from loadInto, so these checks are skipped after a failed
    // load while the drops below still run.
    if (!HasFatalFailure()) {
        EXPECT_EQ(
            psql(main, {QStringLiteral("-c"), QStringLiteral("INSERT INTO TA_USUARIOS (Nombre, Password) "
                                                             "VALUES ('ADMIN', 'x')")}),
            0);
        // A lower-case lookup must find the upper-case row, and output must then be the stored
        // 'ADMIN'.
        EXPECT_EQ(psql(main, {QStringLiteral("-c"),
                              QStringLiteral("SELECT Nombre FROM ta_usuarios WHERE NOMBRE = 'admin'")}),
                  0);
        EXPECT_EQ(output, QStringLiteral("ADMIN"));
        // The audit row's date arrives as day-first text.
        EXPECT_EQ(psql(main, {QStringLiteral("-c"),
                              QStringLiteral("INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo) "
                                             "values('25/12/2026 10:00:00','A1')")}),
                  0)
            << errors.toStdString();
        // RETURNING must yield the Id the database assigned, so output cannot be empty.
        EXPECT_EQ(psql(main, {QStringLiteral("-c"),
                              QStringLiteral("INSERT INTO Control_Acceso (Maquina) VALUES ('PC') "
                                             "RETURNING Id")}),
                  0);
        EXPECT_FALSE(output.isEmpty());
        EXPECT_EQ(
            psql(statistics, {QStringLiteral("-c"), QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE "
                                                                   "CLAVE = 'TimeOut'")}),
            0);
        // output now holds TimeOut's value, which must be positive.
        EXPECT_GT(output.toInt(), 0);
        // 'timeout' must be refused, as it differs from the existing 'TimeOut' only by letter
        // case.
        EXPECT_NE(psql(statistics,
                       {QStringLiteral("-c"), QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave) VALUES "
                                                             "('timeout')")}),
                  0);
    }
    // The drops run whatever happened above, so neither database is left on the server.
    drop(main);
    drop(statistics);
}
