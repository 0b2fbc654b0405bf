// What the ODBC provider does beyond the cases every backend shares, on the private PostgreSQL
// server of scripts/with-postgres: batches whose later statements fail, results read to their end,
// fixed-width texts, and rows read in blocks.
#include "ado_test_support.h"

#include "ado/connection.h"
#include "ado/recordset.h"

#include "support/servidor_postgres.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace ado;
using ado_testing::errorNumber;
using platform::Value;

namespace {

class adoOdbcPostgres : public ::testing::Test {
protected:
    void SetUp() override {
        BRELKATO_REQUIRE_POSTGRES(cadena_);
        cadena_ += QStringLiteral(";BoolsAsChar=0;");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        tabla_ = QStringLiteral("o_%1").arg(QString::fromLatin1(info->name()).toLower());
        db_.Open(cadena_);
        db_.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(tabla_));
        db_.Execute(QStringLiteral("CREATE TABLE %1 (codigo char(4) NOT NULL PRIMARY KEY, descripcion "
                                   "varchar(20) NULL)")
                        .arg(tabla_));
        db_.Execute(QStringLiteral("INSERT INTO %1 VALUES ('1', 'Auto')").arg(tabla_));
    }
    void TearDown() override {
        if (db_.State() == adStateOpen)
            db_.closeQuietly();
        if (!cadena_.isEmpty()) {
            Connection limpia;
            limpia.Open(cadena_);
            limpia.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(tabla_));
        }
    }
    long filas() {
        Recordset rs = db_.Execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla_));
        return rs.Fields(0).Value().toLong();
    }

    QString cadena_;
    QString tabla_;
    Connection db_;
};

TEST_F(adoOdbcPostgres, CharValuesComeBackPaddedToTheirWidth) {
    Recordset rs = db_.Execute(QStringLiteral("SELECT codigo, descripcion FROM %1").arg(tabla_));
    EXPECT_EQ(rs.Fields(QStringLiteral("codigo")).Value().toText(), QStringLiteral("1   "));
    EXPECT_EQ(rs.Fields(QStringLiteral("codigo")).DefinedSize(), 4);
    EXPECT_EQ(rs.Fields(QStringLiteral("descripcion")).Value().toText(), QStringLiteral("Auto"));
}

TEST_F(adoOdbcPostgres, AFailureOfABatchsLaterStatementReachesErrors) {
    // The first statement returns rows, the second breaks the key: the batch fails with the
    // second one's records, and nothing of it stays (one batch, one transaction on PostgreSQL).
    const struct {
        const char* nombre;
        const char* lote;
        const char* estado;
        long numero;
    } casos[] = {
        {"rows then duplicate",
         "SELECT 1 AS uno; INSERT INTO %1 VALUES ('2', 'x'); INSERT INTO %1 VALUES ('1', 'y')", "23505",
         errors::IntegrityViolation},
        {"insert then missing table", "INSERT INTO %1 VALUES ('3', 'x'); SELECT * FROM no_hay_tal_tabla",
         "42P01", errors::ObjectNotFound},
        {"update then null", "UPDATE %1 SET descripcion = 'z'; INSERT INTO %1 VALUES (NULL, 'w')", "23502",
         errors::IntegrityViolation},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(errorNumber([&] { db_.Execute(QString::fromLatin1(c.lote).arg(tabla_)); }), c.numero);
        ASSERT_GE(db_.Errors().Count(), 1);
        EXPECT_EQ(db_.Errors()[0].SQLState, QString::fromLatin1(c.estado));
        EXPECT_FALSE(db_.Errors()[0].Description.isEmpty());
        // The connection serves the next statement.
        EXPECT_EQ(filas(), 1);
        Recordset rs = db_.Execute(QStringLiteral("SELECT descripcion FROM %1").arg(tabla_));
        EXPECT_EQ(rs.Fields(0).Value().toText(), QStringLiteral("Auto"));
    }
}

TEST_F(adoOdbcPostgres, EveryResultOfABatchIsReadBeforeTheNextStatement) {
    long afectadas = 0;
    Recordset primero = db_.Execute(QStringLiteral("SELECT codigo FROM %1; INSERT INTO %1 VALUES ('2', 'b'); "
                                                   "SELECT 99 AS otro; UPDATE %1 SET descripcion = 'c'")
                                        .arg(tabla_),
                                    &afectadas);
    ASSERT_EQ(primero.State(), adStateOpen);
    EXPECT_EQ(primero.Fields(0).Name(), QStringLiteral("codigo")) << "the first result with rows";
    EXPECT_EQ(afectadas, 3) << "one inserted, two updated";
    // With the first result still open, the connection runs other statements.
    EXPECT_EQ(filas(), 2);
    Recordset cambiadas =
        db_.Execute(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE descripcion = 'c'").arg(tabla_));
    EXPECT_EQ(cambiadas.Fields(0).Value().toLong(), 2);
}

TEST_F(adoOdbcPostgres, RowsReadInBlocksKeepEveryValue) {
    // More rows than one block holds, every kind of column, nulls in each: read once with columns
    // of bounded sizes only (in blocks) and once with an unbounded text among them (row by row);
    // both give the same values.
    const QString columnas = QStringLiteral(
        "n, CASE WHEN n % 7 = 0 THEN NULL ELSE n * 3 END AS entero, "
        "CASE WHEN n % 5 = 0 THEN NULL ELSE lpad(n::text, 6)::char(6) END AS fijo, "
        "CASE WHEN n % 11 = 0 THEN NULL ELSE ('fila ' || n || ' ñandú')::varchar(30) END AS variable, "
        "CASE WHEN n % 13 = 0 THEN NULL ELSE (n / 4.0)::numeric(10,2) END AS importe, "
        "CASE WHEN n % 17 = 0 THEN NULL ELSE n * 0.5::float8 END AS doble, "
        "CASE WHEN n % 19 = 0 THEN NULL ELSE n % 2 = 0 END AS marca, "
        "CASE WHEN n % 23 = 0 THEN NULL ELSE timestamp '2024-03-01 10:20:30' + n * interval '1 minute' END "
        "AS momento");
    const QString enBloques =
        QStringLiteral("SELECT %1 FROM generate_series(1, 1300) AS n ORDER BY n").arg(columnas);
    const QString filaAFila =
        QStringLiteral(
            "SELECT %1, repeat('x', n % 3)::text AS largo FROM generate_series(1, 1300) AS n ORDER BY n")
            .arg(columnas);
    Recordset bloques = db_.Execute(enBloques);
    Recordset sueltas = db_.Execute(filaAFila);
    long n = 0;
    while (!bloques.EOF_()) {
        ++n;
        ASSERT_FALSE(sueltas.EOF_());
        EXPECT_EQ(bloques.Fields(QStringLiteral("n")).Value().toLong(), n);
        const Value entero = bloques.Fields(QStringLiteral("entero")).Value();
        const Value fijo = bloques.Fields(QStringLiteral("fijo")).Value();
        const Value variable = bloques.Fields(QStringLiteral("variable")).Value();
        const Value importe = bloques.Fields(QStringLiteral("importe")).Value();
        const Value marca = bloques.Fields(QStringLiteral("marca")).Value();
        const Value momento = bloques.Fields(QStringLiteral("momento")).Value();
        EXPECT_EQ(entero.isNull(), n % 7 == 0);
        if (!entero.isNull()) {
            EXPECT_EQ(entero.toLong(), n * 3);
        }
        EXPECT_EQ(fijo.isNull(), n % 5 == 0);
        if (!fijo.isNull()) {
            EXPECT_EQ(fijo.toText(), QString::number(n).rightJustified(6));
        }
        EXPECT_EQ(variable.isNull(), n % 11 == 0);
        if (!variable.isNull()) {
            EXPECT_EQ(variable.toText(), QStringLiteral("fila %1 ñandú").arg(n));
        }
        EXPECT_EQ(importe.isNull(), n % 13 == 0);
        if (!importe.isNull()) {
            EXPECT_DOUBLE_EQ(importe.toDouble(), std::round(n / 4.0 * 100) / 100);
        }
        EXPECT_EQ(marca.isNull(), n % 19 == 0);
        if (!marca.isNull()) {
            EXPECT_EQ(marca.toBoolean(), n % 2 == 0);
        }
        EXPECT_EQ(momento.isNull(), n % 23 == 0);
        if (!momento.isNull()) {
            EXPECT_EQ(momento.toDate(), QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)).addSecs(n * 60));
        }
        for (int i = 0; i < bloques.Fields().Count(); ++i)
            EXPECT_EQ(bloques.Fields(i).Value(), sueltas.Fields(i).Value()) << "row " << n << " column " << i;
        bloques.MoveNext();
        sueltas.MoveNext();
    }
    EXPECT_EQ(n, 1300);
    EXPECT_TRUE(sueltas.EOF_());
}

// Debian registers the PostgreSQL driver with CommLog=1: every connection logged its whole
// conversation with the server to /tmp/psqlodbc_<program>_<user><pid>.log. The program's
// connections keep the communication log off whatever the registration says. (The driver still
// writes the line of its last disconnection under the registration's setting, which no connection
// string reaches: scripts/with-postgres registers the driver with CommLog=0 for the tests.)
TEST(adoOdbcPostgresDriverLog, ARegistrationWithCommLogLeavesNoLogFile) {
    QString cadena;
    BRELKATO_REQUIRE_POSTGRES(cadena);
    const QString puerto = QRegularExpression(QStringLiteral("PORT=(\\d+)")).match(cadena).captured(1);
    ASSERT_FALSE(puerto.isEmpty()) << cadena.toStdString();
    // The driver registered as Debian's odbcinst.ini registers it, in a folder of the test's own
    // (before the first ODBC call of the process, which reads the registrations).
    testing_support::TempFolder registro;
    QFile ini(registro.file(QStringLiteral("odbcinst.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[PostgreSQL Unicode]\nDriver=" + qgetenv("BRELKATO_ODBC_POSTGRESQL_DRIVER") +
              "\nDebug=0\nCommLog=1\nUsageCount=1\n");
    ini.close();
    qputenv("ODBCSYSINI", registro.path().toLocal8Bit());
    qputenv("BRELKATO_ODBC_POSTGRESQL_DRIVER", "PostgreSQL Unicode");

    const QStringList registros{QStringLiteral("psqlodbc_*%1.log").arg(QCoreApplication::applicationPid())};
    const auto dejados = [&] { return QDir(QStringLiteral("/tmp")).entryList(registros, QDir::Files); };
    for (const QString& viejo : dejados())
        QFile::remove(QStringLiteral("/tmp/") + viejo);

    Connection db;
    db.Open(
        QStringLiteral("Provider=PostgreSQL;Server=127.0.0.1;Port=%1;Database=brelkato;UID=postgres;PWD=;")
            .arg(puerto));
    EXPECT_EQ(db.Execute(QStringLiteral("SELECT 1 AS conversacion_registrada")).Fields(0).Value().toLong(),
              1);
    db.Close();
    for (const QString& log : dejados()) {
        QFile archivo(QStringLiteral("/tmp/") + log);
        ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
        const QByteArray texto = archivo.readAll();
        archivo.remove();
        EXPECT_FALSE(texto.contains("conversacion_registrada")) << log.toStdString() << ":\n"
                                                                << texto.toStdString();
    }
}

} // namespace
