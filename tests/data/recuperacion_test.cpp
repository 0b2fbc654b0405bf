// The recovery of a lost connection, on a real database whose link fails on demand.
#include "base_prueba.h"
#include "proveedor_con_fallas.h"

#include "platform/process.h"

#include <gtest/gtest.h>

using data::gDB;
using namespace data_testing;

namespace {

struct ProgramaTerminado {
    int estado;
};

class Recuperacion : public BaseDePrueba {
protected:
    void SetUp() override {
        BaseDePrueba::SetUp();
        // Ending the program now throws ProgramaTerminado, so a test that reaches the
        // end-of-program path unwinds back into its own try block instead of the process quitting.
        // TearDown clears the hook again.
        platform::setEndProgramHook([](int estado) { throw ProgramaTerminado{estado}; });
        auto& db = gDB();
        // The server and database names are set before opening because the lost-connection text
        // built from them must match mensajePerdida, which contains EMPRESA and SRV01.
        db.gServidor = QStringLiteral("SRV01");
        db.gDBName = QStringLiteral("EMPRESA");
        db.OpenServerADODB(false, 3, QStringLiteral("Provider=SQLiteConFallas;Data Source=") + ruta + u';',
                           false, true);
        // An ASSERT in SetUp stops the test here, so no test body runs on a closed connection.
        ASSERT_TRUE(db.gOpenFlag);
        // The opening done by SetUp is counted too. Zeroing the counter leaves each test to count
        // only the re-opens it causes.
        fallas().aperturas = 0;
    }
    void TearDown() override {
        platform::setEndProgramHook({});
        BaseDePrueba::TearDown();
    }
    // Looks up a code in the codigo column of BRELKATO. Every test uses this to check whether an
    // insert really reached the database.
    bool existe(const char* codigo) {
        return gDB().ExisteEnTabla(QStringLiteral("BRELKATO"), QString::fromLatin1(codigo),
                                   QStringLiteral("codigo"), nullptr, platform::Value::fromInteger(8));
    }
    // The exact box text expected whenever the connection cannot be brought back, line breaks
    // included.
    const QString mensajePerdida =
        QStringLiteral("\r\n\r\n\r\nSe perdio la conexion con la base de datos EMPRESA\r\n"
                       " Servidor SRV01\r\n\r\nElija SI para reintentar conectarse\r\n"
                       "Elija NO para cerrar la aplicacion\r\n\r\n\r\n");
    ProveedorConFallas proveedor;
};

} // namespace

// One failed execution followed by a good re-open shows the whole recovery. There is exactly one
// re-open, the statement is run again so row 40 exists, and the operator sees nothing.
TEST_F(Recuperacion, AStatementRunsAgainOnTheReopenedConnection) {
    fallas().ejecucionesFallidas = 1;
    QString sentencia = QStringLiteral("INSERT INTO BRELKATO VALUES ('  40', 'Grua')");
    gDB().EjecutaConsultaSQL(sentencia);
    EXPECT_EQ(fallas().aperturas, 1);
    EXPECT_TRUE(gDB().gOpenFlag);
    EXPECT_TRUE(existe("40"));
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_F(Recuperacion, ServerGoneAsksTheOperatorAndNoEndsTheProgram) {
    fallas().ejecucionesFallidas = 1;
    // With 100 failures queued, every re-open in this test fails, so the only way out is through
    // the operator's answers.
    fallas().aperturasFallidas = 100;
    // Answers are used in order. Yes on the first box starts another round of re-opens, and No on
    // the second ends the program through the hook set in SetUp.
    dialogos.answerMessage(platform::answer::Yes);
    dialogos.answerMessage(platform::answer::No);
    QString sentencia = QStringLiteral("INSERT INTO BRELKATO VALUES ('  41', 'Grua')");
    try {
        gDB().EjecutaConsultaSQL(sentencia);
        // Reached only if EjecutaConsultaSQL returned normally, which would mean the No answer did
        // not end the program.
        FAIL() << "the program went on";
    } catch (const ProgramaTerminado&) {
    }
    // One re-open, three more until the counter reaches three, one after Yes.
    EXPECT_EQ(fallas().aperturas, 5);
    // Exactly two boxes, one for each queued answer. A third box would find no answer waiting.
    ASSERT_EQ(dialogos.shown().size(), 2u);
    for (const auto& caja : dialogos.shown()) {
        EXPECT_EQ(caja.text, mensajePerdida);
        EXPECT_EQ(caja.title, QStringLiteral("AVISO AL OPERADOR"));
        EXPECT_EQ(caja.buttons, platform::Buttons::YesNo);
        EXPECT_EQ(caja.icon, platform::Icon::Critical);
    }
}

// This statement differs from the retried ones only by the value 'TRANSPORTE'. With it, the
// failure is left as it is: nothing is reopened, the connection keeps the one error, and no row is
// written.
TEST_F(Recuperacion, StatementsAboutTransactionsAreNotRetried) {
    fallas().ejecucionesFallidas = 1;
    QString sentencia = QStringLiteral("INSERT INTO BRELKATO VALUES ('  42', 'TRANSPORTE')");
    gDB().EjecutaConsultaSQL(sentencia);
    EXPECT_EQ(fallas().aperturas, 0);
    ASSERT_EQ(gDB().gCnn.Errors().Count(), 1);
    // The error kept is the one the failing provider raised, identified by its native number.
    EXPECT_EQ(gDB().gCnn.Errors().Item(0).NativeError, 11);
    EXPECT_FALSE(existe("42"));
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_F(Recuperacion, ARecordsetReopensOnceThenAsksTheOperator) {
    fallas().ejecucionesFallidas = 1;
    // Retry on the error box lets the recordset open once more. That attempt succeeds because only
    // one execution was set to fail.
    dialogos.answerMessage(platform::answer::Retry);
    QString sentencia = QStringLiteral("SELECT * FROM BRELKATO WHERE codigo = '  10'");
    ado::Recordset rs;
    gDB().AbrirRecordset(sentencia, rs);
    EXPECT_EQ(fallas().aperturas, 1) << "the counter starts at 2: one re-open, then the error dialog";
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_TRUE(dialogos.last().title.endsWith(QStringLiteral("AbrirRecordset Aviso al operador!!! - 5 ")));
    // Row '  10' is present in the base data with description Camion, so the open recordset must
    // be positioned on it.
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.Fields(QStringLiteral("descripcion")).Value().toText(), QStringLiteral("Camion"));
}

// Lookups through ExisteEnTabla take fewer re-opens than EjecutaConsultaSQL before asking the
// operator: two here against five. They also take only one answer.
TEST_F(Recuperacion, LookupsUseTheShortForm) {
    fallas().ejecucionesFallidas = 1;
    EXPECT_TRUE(existe("10"));
    EXPECT_EQ(fallas().aperturas, 1);

    // The first lookup used up its failure, so both counters are set again. aperturas is not
    // reset, so the expected 3 is the earlier 1 plus two more re-opens.
    fallas().ejecucionesFallidas = 1;
    fallas().aperturasFallidas = 100;
    dialogos.answerMessage(platform::answer::No);
    // No on the first box ends the program at once, and the hook turns that into the exception
    // checked here.
    EXPECT_THROW(existe("10"), ProgramaTerminado);
    EXPECT_EQ(fallas().aperturas, 3) << "two re-opens, then the message at once";
    EXPECT_EQ(dialogos.last().text, mensajePerdida);
}

TEST_F(Recuperacion, AnOpenConnectionIsClosedOnceAndOpenedAgain) {
    // Opening the open connection raises "object open": it is closed once and opened again, and
    // this time the provider refuses with the same error, which now counts as any other failure.
    fallas().aperturasFallidas = 1;
    // Sets the error number the failing open raises. The two halves below show the same setting
    // giving a closed connection on one call and an open one on the next.
    fallas().numeroApertura = 3705;
    // The last argument is false here, unlike in SetUp.
    gDB().OpenServerADODB(false, 3, QStringLiteral("Provider=SQLiteConFallas;Data Source=") + ruta + u';',
                          false, false);
    EXPECT_FALSE(gDB().gOpenFlag);
    EXPECT_EQ(fallas().aperturas, 1);

    // Another single failure is queued, and this time the open ends with the connection up.
    // Neither call shows a box to the operator.
    fallas().aperturasFallidas = 1;
    gDB().OpenServerADODB(false, 3, QStringLiteral("Provider=SQLiteConFallas;Data Source=") + ruta + u';',
                          false, false);
    EXPECT_TRUE(gDB().gOpenFlag);
    EXPECT_TRUE(dialogos.shown().empty());
}
