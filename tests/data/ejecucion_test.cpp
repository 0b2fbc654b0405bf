/*
 * Tests statement execution on the shared connection. EjecutaConsultaSQL strips the administrator
 * marker and writes the rewritten text back into the caller's string. It reports the affected
 * rows, can hand back a recordset and leaves failures in gCnn.Errors() without showing a box.
 * AbrirRecordset opens rows, and on a bad statement it loops through an Abort/Retry/Ignore box,
 * logging each answer. CierraRecordset can be called in any state.
 */
#include "base_prueba.h"

#include "platform/files.h"

#include <gtest/gtest.h>

using data::gDB;
using namespace data_testing;

namespace {
class Ejecucion : public BaseDePrueba {
protected:
    // Every case starts with the connection already open on the fixture's database.
    void SetUp() override {
        BaseDePrueba::SetUp();
        conectar();
    }
    // The condition is pasted into the SQL unchanged, so callers write the quotes and padding
    // themselves, as in codigo = '  77'.
    int filas(const QString& condicion) {
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT COUNT(*) AS N FROM BRELKATO WHERE ") + condicion, gDB().gCnn);
        return rs.Fields(0).Value().toLong();
    }
};
} // namespace

TEST_F(Ejecucion, AdministratorMarkerIsRemovedAndTheCallerSeesTheText) {
    QString sentencia =
        QStringLiteral("UPDATE @Admin_BRELKATO SET descripcion = 'Auto nuevo' WHERE codigo = '   1'");
    long afectados = 0;
    // The statement is passed by reference and comes back rewritten. The second argument receives
    // the number of affected rows.
    gDB().EjecutaConsultaSQL(sentencia, &afectados);
    EXPECT_EQ(sentencia,
              QStringLiteral("UPDATE BRELKATO SET descripcion = 'Auto nuevo' WHERE codigo = '   1'"));
    EXPECT_EQ(afectados, 1);
    EXPECT_EQ(filas(QStringLiteral("descripcion = 'Auto nuevo'")), 1);
    EXPECT_EQ(gDB().gCnn.Errors().Count(), 0);
}

TEST_F(Ejecucion, FailuresStayInTheErrorsForTheCaller) {
    QString duplicado = QStringLiteral("INSERT INTO BRELKATO (codigo, descripcion) VALUES ('   1', 'Otro')");
    // The repeated key fails with native error 2627. It stays in Errors() for the caller, and no
    // box appears.
    gDB().EjecutaConsultaSQL(duplicado);
    ASSERT_GT(gDB().gCnn.Errors().Count(), 0);
    EXPECT_EQ(gDB().gCnn.Errors().Item(0).NativeError, 2627);
    EXPECT_TRUE(dialogos.shown().empty());

    // Leaving descripcion out of the insert fails with native error 515.
    QString nulo = QStringLiteral("INSERT INTO BRELKATO (codigo) VALUES ('  99')");
    gDB().EjecutaConsultaSQL(nulo);
    ASSERT_GT(gDB().gCnn.Errors().Count(), 0);
    EXPECT_EQ(gDB().gCnn.Errors().Item(0).NativeError, 515);
}

TEST_F(Ejecucion, ATruncationThatStopsTheStatementIsKeptForTheCaller) {
    // The provider refuses text longer than the column: the row is not written, so the record
    // must stay where the caller looks for failures.
    QString sentencia = QStringLiteral("UPDATE BRELKATO SET descripcion = '") + QString(60, u'x') +
                        QStringLiteral("' WHERE codigo = '   2'");
    gDB().EjecutaConsultaSQL(sentencia);
    ASSERT_GT(gDB().gCnn.Errors().Count(), 0);
    EXPECT_EQ(gDB().gCnn.Errors().Item(0).NativeError, 8152);
    // The key "2" finds the row stored as '   2', which still holds its old text because the
    // over-long update wrote nothing.
    EXPECT_EQ(gDB()
                  .DatosTabla(QStringLiteral("BRELKATO"), QStringLiteral("2"), QStringLiteral("descripcion"),
                              QStringLiteral("codigo"), platform::Value::fromInteger(8))
                  .toText(),
              QStringLiteral("Camioneta"));
}

TEST_F(Ejecucion, StatementsHandBackTheirRows) {
    QString sentencia = QStringLiteral("SELECT descripcion FROM BRELKATO WHERE codigo = '  10'");
    ado::Recordset rs;
    // The third argument receives the rows. The field lookup below uses "DESCRIPCION" in capitals
    // for a lowercase column.
    gDB().EjecutaConsultaSQL(sentencia, nullptr, &rs);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.Fields(QStringLiteral("DESCRIPCION")).Value().toText(), QStringLiteral("Camion"));
}

TEST_F(Ejecucion, OpeningARecordsetAndItsErrorDialog) {
    QString sentencia = QStringLiteral("SELECT * FROM BRELKATO ORDER BY codigo");
    ado::Recordset rs;
    gDB().AbrirRecordset(sentencia, rs, nullptr, ado::adOpenDynamic, ado::adLockOptimistic);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.Fields(0).Value().toText(), QStringLiteral("   1"));

    // A bad statement: the dialog offers abort, retry and ignore; retry runs the open again.
    QString mala = QStringLiteral("SELECT * FROM NO_EXISTE");
    // The queued answers are used in order: Retry runs the open again and fails again, then Abort
    // ends the loop with the recordset closed.
    dialogos.answerMessage(platform::answer::Retry);
    dialogos.answerMessage(platform::answer::Abort);
    gDB().AbrirRecordset(mala, rs);
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    ASSERT_EQ(dialogos.shown().size(), 2u);
    EXPECT_EQ(dialogos.last().buttons, platform::Buttons::AbortRetryIgnore);
    EXPECT_TRUE(
        dialogos.last().title.endsWith(QStringLiteral(" - AbrirRecordset Aviso al operador!!! - 5 ")));
    // Each answer adds one line to the error log at gDB().gLogErr, so two boxes give two lines.
    const QStringList log = platform::readTextLines(gDB().gLogErr);
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral("Respondió : Reintentar")));
    EXPECT_TRUE(log[1].endsWith(QStringLiteral("Respondió : Abortar")));
}

TEST_F(Ejecucion, ClosingARecordsetIsSafe) {
    ado::Recordset rs;
    // Closing a recordset that was never opened shows nothing.
    gDB().CierraRecordset(rs); // never opened
    QString sentencia = QStringLiteral("SELECT * FROM BRELKATO");
    gDB().AbrirRecordset(sentencia, rs, nullptr, ado::adOpenDynamic, ado::adLockOptimistic);
    rs.AddNew();
    rs.Fields(QStringLiteral("codigo")).setValue(platform::Value(QStringLiteral("  77")));
    gDB().CierraRecordset(rs); // a pending edit is dropped, then closed
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    EXPECT_EQ(filas(QStringLiteral("codigo = '  77'")), 0);
    // A second close on an already closed recordset is also silent.
    gDB().CierraRecordset(rs);
    EXPECT_TRUE(dialogos.shown().empty());
}
