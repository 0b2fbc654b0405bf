// The recovery of a lost connection through the ODBC provider, on the private PostgreSQL server
// of scripts/with-postgres: the server ends the session (pg_terminate_backend from a second
// connection), as a SQL Server does when the network drops, and data access opens it again.
#include "base_prueba.h"

#include "platform/error_styles.h"
#include "platform/process.h"
#include "support/servidor_postgres.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using data::gDB;
using namespace data_testing;

namespace {

// Runs only against a PostgreSQL server. gDB() and a second connection, otra, share one table per
// case, and the server's termination of gDB's session stands in for a dropped network.
class RecuperacionPostgres : public BaseDePrueba {
protected:
    void SetUp() override {
        BaseDePrueba::SetUp();
        // The macro is given cadena, which the rest of SetUp uses as the connection string for
        // both gDB() and otra.
        BRELKATO_REQUIRE_POSTGRES(cadena);
        // Every case has its own table, so cases may run side by side on one server.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The table name is taken from the case's name in lowercase, so
        // TheLostLinkIsReportedAsSqlServerDoes uses rec_thelostlinkisreportedassqlserverdoes.
        tabla = QStringLiteral("rec_%1").arg(QString::fromLatin1(info->name()).toLower());
        auto& db = gDB();
        // These names are not used to connect, since cadena is passed below. They are the names
        // quoted by the lost-connection message that NoInTheLostConnectionMessageEndsTheProgram
        // checks.
        db.gServidor = QStringLiteral("SRV01");
        db.gDBName = QStringLiteral("EMPRESA");
        db.OpenServerADODB(false, 3, cadena, false, true);
        ASSERT_TRUE(db.gOpenFlag);
        // otra is a separate session, so it survives when gDB's session is ended and can still set
        // up, count and clean up.
        otra.Open(cadena);
        otra.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(tabla));
        otra.Execute(QStringLiteral("CREATE TABLE %1 (codigo char(4) NOT NULL PRIMARY KEY, descripcion "
                                    "varchar(50) NOT NULL)")
                         .arg(tabla));
        otra.Execute(QStringLiteral("INSERT INTO %1 VALUES ('  10', 'Camion')").arg(tabla));
    }
    void TearDown() override {
        // The table is dropped only while otra is open, so a skipped or failed SetUp does not
        // throw here.
        if (otra.State() == ado::adStateOpen)
            otra.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(tabla));
        BaseDePrueba::TearDown();
    }

    // The server ends gDB's session; the next statement on it finds the link lost.
    void cortarEnlace() {
        // Reads the server process id of gDB's own session.
        ado::Recordset pid = gDB().gCnn.Execute(QStringLiteral("SELECT pg_backend_pid() AS pid"));
        const long numero = pid.Fields(0).Value().toLong();
        // Closes the result before the session that produced it is ended.
        pid.closeQuietly();
        ado::Recordset hecho =
            otra.Execute(QStringLiteral("SELECT pg_terminate_backend(%1) AS hecho").arg(numero));
        // In a void helper, a failed ASSERT returns only from the helper, and the calling case
        // goes on.
        ASSERT_TRUE(hecho.Fields(0).Value().toBoolean());
    }

    // Counts through otra, so the result does not depend on the state of gDB's connection.
    long filas(const QString& condicion) {
        ado::Recordset rs =
            otra.Execute(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2").arg(tabla, condicion));
        return rs.Fields(0).Value().toLong();
    }

    QString cadena;
    QString tabla;
    ado::Connection otra;
};

} // namespace

TEST_F(RecuperacionPostgres, TheLostLinkIsReportedAsSqlServerDoes) {
    cortarEnlace();
    // Running a statement on the ended session is expected to fail, and tryStep reports that
    // failure.
    EXPECT_NE(platform::tryStep([&] { gDB().gCnn.Execute(QStringLiteral("SELECT 1")); }), std::nullopt);
    ASSERT_GE(gDB().gCnn.Errors().Count(), 1);
    const ado::Error& error = gDB().gCnn.Errors().Item(0);
    EXPECT_EQ(error.NativeError, 11);
    EXPECT_EQ(error.SQLState, QStringLiteral("08S01"));
    EXPECT_EQ(error.Number, ado::errors::ProviderFailure);
    EXPECT_FALSE(error.Description.isEmpty());
}

TEST_F(RecuperacionPostgres, AStatementRunsAgainOnTheReopenedConnection) {
    cortarEnlace();
    QString sentencia = QStringLiteral("INSERT INTO %1 VALUES ('  40', 'Grua')").arg(tabla);
    // EjecutaConsultaSQL finds the lost link, reopens and runs the insert once. No error is left
    // behind and no box appears.
    gDB().EjecutaConsultaSQL(sentencia);
    EXPECT_TRUE(gDB().gOpenFlag);
    EXPECT_EQ(gDB().gCnn.Errors().Count(), 0);
    EXPECT_EQ(filas(QStringLiteral("codigo = '  40'")), 1) << "run once on the reopened connection";
    EXPECT_TRUE(dialogos.shown().empty());
    // The connection works afterwards.
    ado::Recordset rs = gDB().gCnn.Execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla));
    // The count is 2: the row from SetUp plus the one inserted here.
    EXPECT_EQ(rs.Fields(0).Value().toLong(), 2);
}

TEST_F(RecuperacionPostgres, AStatementAboutTransactionsKeepsTheLostLinkForTheCaller) {
    cortarEnlace();
    QString sentencia = QStringLiteral("INSERT INTO %1 VALUES ('  42', 'TRANSPORTE')").arg(tabla);
    // Unlike the previous case, the test expects this statement not to be run again: native error
    // 11 stays in Errors() and no row is written.
    gDB().EjecutaConsultaSQL(sentencia);
    ASSERT_GE(gDB().gCnn.Errors().Count(), 1);
    EXPECT_EQ(gDB().gCnn.Errors().Item(0).NativeError, 11);
    EXPECT_EQ(filas(QStringLiteral("codigo = '  42'")), 0);
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_F(RecuperacionPostgres, ARecordsetReopensOnceThenAsksTheOperator) {
    cortarEnlace();
    dialogos.answerMessage(platform::answer::Retry);
    QString sentencia = QStringLiteral("SELECT * FROM %1 WHERE codigo = '  10'").arg(tabla);
    ado::Recordset rs;
    gDB().AbrirRecordset(sentencia, rs);
    // The counter starts at 2: one re-open, then the error goes to the error dialog, whose Retry
    // opens the recordset on the reopened connection.
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_TRUE(dialogos.last().title.endsWith(QStringLiteral("AbrirRecordset Aviso al operador!!! - 5 ")));
    // The text begins with the error number, which is the ProviderFailure value.
    EXPECT_TRUE(
        dialogos.last().text.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (-2147467259) ")))
        << dialogos.last().text.toStdString();
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.Fields(QStringLiteral("descripcion")).Value().toText(), QStringLiteral("Camion"));
    EXPECT_TRUE(gDB().gOpenFlag);
}

TEST_F(RecuperacionPostgres, NoInTheLostConnectionMessageEndsTheProgram) {
    struct ProgramaTerminado {};
    // gDB signs in with a login of its own, which is then refused: the server stays unreachable.
    const QString login = QStringLiteral("rec_sin_acceso");
    otra.Execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(login));
    otra.Execute(QStringLiteral("CREATE ROLE %1 LOGIN").arg(login));
    QString propia = cadena;
    // Swaps only the login in the string. For example, "UID=x;" becomes "UID=rec_sin_acceso;".
    propia.replace(QRegularExpression(QStringLiteral("UID=[^;]*")), QStringLiteral("UID=") + login);
    gDB().OpenServerADODB(false, 3, propia, false, true);
    ASSERT_TRUE(gDB().gOpenFlag);
    // From here on, the role can no longer sign in, so every reconnect attempt fails.
    otra.Execute(QStringLiteral("ALTER ROLE %1 NOLOGIN").arg(login));
    cortarEnlace();

    // Ending the program throws instead, which lets the case catch it and check what happened. The
    // hook is cleared right after the call.
    platform::setEndProgramHook([](int) { throw ProgramaTerminado{}; });
    // No in the lost-connection box ends the program instead of retrying.
    dialogos.answerMessage(platform::answer::No);
    QString sentencia = QStringLiteral("INSERT INTO %1 VALUES ('  43', 'Grua')").arg(tabla);
    EXPECT_THROW(gDB().EjecutaConsultaSQL(sentencia), ProgramaTerminado);
    platform::setEndProgramHook({});
    EXPECT_FALSE(gDB().gOpenFlag);
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.last().title, QStringLiteral("AVISO AL OPERADOR"));
    EXPECT_EQ(dialogos.last().buttons, platform::Buttons::YesNo);
    EXPECT_EQ(dialogos.last().text,
              QStringLiteral("\r\n\r\n\r\nSe perdio la conexion con la base de datos EMPRESA\r\n"
                             " Servidor SRV01\r\n\r\nElija SI para reintentar conectarse\r\n"
                             "Elija NO para cerrar la aplicacion\r\n\r\n\r\n"));
    EXPECT_EQ(filas(QStringLiteral("codigo = '  43'")), 0);
    // gDB's connection was opened with the role about to be dropped, and it is closed before the
    // drop.
    gDB().gCnn.closeQuietly();
    otra.Execute(QStringLiteral("DROP ROLE %1").arg(login));
}
