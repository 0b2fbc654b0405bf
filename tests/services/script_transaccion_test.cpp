/*
 * Tests GActualizarDatoScript, which runs a list of SQL statements as one transaction on the main
 * connection. The fixture seeds one BRELKATO row and opens the main connection. correr forwards a
 * batch to the call and gathers its out-parameters into a Resultado. codigos and auxErr read back
 * the table and the AUX_ERR log. Each test then checks commit or rollback, the error number and
 * message, the script text, the boxes recorded by the scripted dialogs, and the rows left in
 * AUX_ERR.
 */
#include "base_servicios.h"

#include "services/script_transaccion.h"

#include "platform/process.h"

#include <gtest/gtest.h>

using namespace services;
using namespace services_testing;

namespace {

class ScriptTransaccion : public BaseServicios {
protected:
    // Seeds code '   1' through the file path before conectarPrincipal opens the connection under
    // test. The second insert of conDuplicado collides with this row, and a BRELKATO count of 1
    // means only this row is present.
    void SetUp() override {
        BaseServicios::SetUp();
        ejecutar(rutaPrincipal, QStringLiteral("INSERT INTO BRELKATO VALUES ('   1', 'Auto');"));
        conectarPrincipal();
    }

    // Gathers the call's out-parameters. numero starts at -1 so a test can see when the call
    // leaves it untouched, as ABatchWithoutStatementsRunsNothing expects.
    struct Resultado {
        bool fallo = false;
        std::int32_t numero = -1;
        QString script;
        QString mensaje;
    };

    // Reorders the arguments into the call's own order: both accept flags, then script and
    // message, then the display flag last. aceptaReferencia defaults to false because only one
    // test sets it.
    Resultado correr(const QStringList& sentencias, bool aceptaDuplicado, bool mostrar,
                     bool aceptaReferencia = false) {
        Resultado r;
        GActualizarDatoScript(sentencias, r.fallo, r.numero, aceptaDuplicado, aceptaReferencia, r.script,
                              r.mensaje, mostrar);
        return r;
    }

    // Tests tell commit from rollback by this count: 1 is only the seeded row, 2 means the batch's
    // insert stayed.
    std::vector<std::vector<QString>> codigos() {
        return filas(rutaPrincipal, QStringLiteral("SELECT codigo FROM BRELKATO ORDER BY codigo"));
    }
    // Reads the columns that a failed batch records: process, error number, description and the
    // script that was sent.
    std::vector<std::vector<QString>> auxErr() {
        return filas(rutaPrincipal, QStringLiteral("SELECT Proceso, Error, Descripcion, sql FROM AUX_ERR"));
    }

    // The first insert is valid on its own and the second repeats the seeded key. The batch
    // therefore fails on its second statement, and the tests check that the first insert is undone
    // as well.
    const QStringList conDuplicado{
        QStringLiteral("INSERT INTO BRELKATO (codigo, descripcion) VALUES ('   2', 'Moto')"),
        QStringLiteral("INSERT INTO BRELKATO (codigo, descripcion) VALUES ('   1', 'Otra')")};
};

} // namespace

// A blank and an empty entry sit between two real statements. The expected script below shows that
// they add no statement text.
TEST_F(ScriptTransaccion, AGoodBatchCommits) {
    const Resultado r =
        correr({QStringLiteral("INSERT INTO BRELKATO (codigo, descripcion) VALUES ('   2', 'Moto')"),
                QStringLiteral("  "), QString(),
                QStringLiteral("UPDATE BRELKATO SET descripcion = 'Coche' WHERE codigo = '   1'")},
               false, true);
    EXPECT_FALSE(r.fallo);
    EXPECT_EQ(r.numero, 0);
    // The script starts with "BEGIN TRANSACTION " and ends each statement with a carriage return.
    // The blank and empty entries leave only extra carriage returns ahead of the INSERT.
    EXPECT_EQ(r.script,
              QStringLiteral("BEGIN TRANSACTION \r\r\rINSERT INTO BRELKATO (codigo, descripcion) VALUES "
                             "('   2', 'Moto')\rUPDATE BRELKATO SET descripcion = 'Coche' WHERE codigo = "
                             "'   1'\r"));
    EXPECT_EQ(codigos().size(), 2u);
    EXPECT_EQ(
        filas(rutaPrincipal, QStringLiteral("SELECT descripcion FROM BRELKATO WHERE codigo = '   1'"))[0][0],
        QStringLiteral("Coche"));
    EXPECT_TRUE(auxErr().empty());
    EXPECT_TRUE(dialogos.shown().empty());
    // The connection's error collection is empty after a successful batch.
    EXPECT_EQ(data::gDB().gCnn.Errors().Count(), 0);
}

TEST_F(ScriptTransaccion, ADuplicateKeyRollsBackRecordsTheFailureAndShowsOneLine) {
    // The box is modal, so its answer has to be queued before the call that shows it.
    dialogos.answerMessage(platform::answer::OK);
    const Resultado r = correr(conDuplicado, false, true);
    EXPECT_TRUE(r.fallo);
    EXPECT_EQ(r.numero, 2627);
    ASSERT_EQ(codigos().size(), 1u) << "the first insert is rolled back too";

    ASSERT_EQ(dialogos.shown().size(), 1u);
    const auto& caja = dialogos.last();
    EXPECT_TRUE(caja.text.startsWith(QStringLiteral("2627 : "))) << caja.text.toStdString();
    EXPECT_TRUE(caja.text.endsWith(QStringLiteral("\r\n")));
    // Exactly one CRLF, at the end, means the box lists only the duplicate-key error as "2627 :
    // description".
    EXPECT_EQ(caja.text.count(QStringLiteral("\r\n")), 1) << "the provider's closing notice is not listed";
    EXPECT_EQ(caja.title, QStringLiteral("Aviso al Operador!"));
    EXPECT_EQ(caja.icon, platform::Icon::Critical);
    EXPECT_EQ(caja.buttons, platform::Buttons::OK);
    EXPECT_EQ(r.mensaje, caja.text);

    // The failure is logged with the program's name as process, the number, the same text as the
    // box, and the full script including the failing insert.
    const auto errores = auxErr();
    ASSERT_EQ(errores.size(), 1u);
    EXPECT_EQ(errores[0][0], platform::executableName());
    EXPECT_EQ(errores[0][1], QStringLiteral("2627"));
    EXPECT_EQ(errores[0][2], caja.text);
    EXPECT_TRUE(errores[0][3].startsWith(QStringLiteral("BEGIN TRANSACTION ")))
        << errores[0][3].toStdString();
    EXPECT_TRUE(errores[0][3].contains(QStringLiteral("VALUES ('   1', 'Otra')")));
    // The error collection is cleared after the failure has been reported.
    EXPECT_EQ(data::gDB().gCnn.Errors().Count(), 0);
}

// aceptaDuplicado does not prevent the rollback or the AUX_ERR row. It only suppresses the box,
// and mensaje then carries the bare description without the "2627 : " prefix.
TEST_F(ScriptTransaccion, AnAcceptedDuplicateRollsBackSilently) {
    const Resultado r = correr(conDuplicado, true, true);
    EXPECT_TRUE(r.fallo);
    EXPECT_EQ(r.numero, 2627);
    EXPECT_FALSE(r.mensaje.isEmpty());
    EXPECT_FALSE(r.mensaje.startsWith(QStringLiteral("2627 : "))) << "the first error's description alone";
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_EQ(codigos().size(), 1u);
    EXPECT_EQ(auxErr().size(), 1u);
}

TEST_F(ScriptTransaccion, WithoutMessageDisplayNothingIsShown) {
    // With the display flag off, the message is still built with its number prefix, but no box
    // appears. That is why no answer is queued.
    const Resultado r = correr(conDuplicado, false, false);
    EXPECT_TRUE(r.fallo);
    EXPECT_TRUE(r.mensaje.startsWith(QStringLiteral("2627 : ")));
    EXPECT_TRUE(dialogos.shown().empty());
}

// Calls GActualizarDatoScript directly so fallo can start as true. The expectations then show that
// the call resets it to false for an empty list or an all-blank list, sends no script (not even
// BEGIN TRANSACTION), and leaves numero at -1.
TEST_F(ScriptTransaccion, ABatchWithoutStatementsRunsNothing) {
    for (const QStringList& lista : {QStringList{}, QStringList{QStringLiteral("   "), QString()}}) {
        Resultado r;
        r.fallo = true;
        GActualizarDatoScript(lista, r.fallo, r.numero, false, false, r.script, r.mensaje, true);
        EXPECT_FALSE(r.fallo);
        EXPECT_EQ(r.numero, -1) << "left untouched";
        EXPECT_TRUE(r.script.isEmpty());
    }
    EXPECT_TRUE(dialogos.shown().empty());
}

// A batch that was rolled back must not leave the connection inside a transaction. The next insert
// commits, giving the seeded row plus Tractor: 2 rows.
TEST_F(ScriptTransaccion, AFailedBatchLeavesTheConnectionUsable) {
    dialogos.answerMessage(platform::answer::OK);
    correr(conDuplicado, false, true);
    const Resultado r =
        correr({QStringLiteral("INSERT INTO BRELKATO (codigo, descripcion) VALUES ('   3', 'Tractor')")},
               false, true);
    EXPECT_FALSE(r.fallo);
    EXPECT_EQ(codigos().size(), 2u);
}

// Each accept flag silences only its own error number. Case 1 sets aceptaReferencia and hides
// error 547. Case 2 sets aceptaDuplicado, which does not hide 547. Case 3 sets aceptaReferencia,
// which does not hide 2627. All three failures are still logged, so AUX_ERR ends with 3 rows.
TEST_F(ScriptTransaccion, OnlyTheAcceptedKindOfFailureIsSilent) {
    const QStringList sinMenu{QStringLiteral("INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('ANA', 99)")};
    // Holds the statement lists by reference. sinMenu and conDuplicado outlive the array, so the
    // references stay valid through the loop.
    const struct {
        const QStringList& sentencias;
        bool aceptaDuplicado;
        bool aceptaReferencia;
        int numero;
        bool muestra;
    } casos[] = {{sinMenu, false, true, 547, false},
                 {sinMenu, true, false, 547, true},
                 {conDuplicado, false, true, 2627, true}};
    for (const auto& c : casos) {
        // Clearing the recorded boxes makes shown() count only the current case. An answer is
        // queued only when the case expects a box.
        dialogos.clear();
        if (c.muestra)
            dialogos.answerMessage(platform::answer::OK);
        const Resultado r = correr(c.sentencias, c.aceptaDuplicado, true, c.aceptaReferencia);
        EXPECT_TRUE(r.fallo);
        EXPECT_EQ(r.numero, c.numero);
        EXPECT_EQ(dialogos.shown().size(), c.muestra ? 1u : 0u) << c.numero;
        if (c.muestra) {
            EXPECT_TRUE(dialogos.last().text.startsWith(QString::number(c.numero) + QStringLiteral(" : ")));
        }
    }
    EXPECT_EQ(auxErr().size(), std::size(casos));
}

// Closing the connection makes the batch fail before any statement runs. The expected number is
// 3709, the message is prefixed as usual, and the same box appears.
TEST_F(ScriptTransaccion, ABatchOnAClosedConnectionIsAFailureWithANumber) {
    data::gDB().gCnn.Close();
    dialogos.answerMessage(platform::answer::OK);
    const Resultado r = correr(
        {QStringLiteral("INSERT INTO BRELKATO (codigo, descripcion) VALUES ('   2', 'Moto')")}, false, true);
    EXPECT_TRUE(r.fallo);
    EXPECT_EQ(r.numero, 3709) << "the connection cannot be used";
    EXPECT_TRUE(r.mensaje.startsWith(QStringLiteral("3709 : "))) << r.mensaje.toStdString();
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Aviso al Operador!"));
    EXPECT_EQ(dialogos.last().text, r.mensaje);
    EXPECT_EQ(codigos().size(), 1u) << "nothing ran";
}

TEST_F(ScriptTransaccion, ABatchRefusedByAnotherWorkstationsLockIsAFailure) {
    // Another workstation holds the write lock (the file is in write-ahead-log mode, so readers
    // never stop a commit; a writer does): the batch is refused after the wait and rolled back.
    data::gDB().gCnn.setCommandTimeout(1);
    sqlite3* otra = nullptr;
    // A second, independent handle on the same file takes the write lock with BEGIN IMMEDIATE
    // before the batch starts.
    ASSERT_EQ(sqlite3_open(rutaPrincipal.toUtf8().constData(), &otra), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otra, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    dialogos.answerMessage(platform::answer::OK);
    const Resultado r = correr(
        {QStringLiteral("INSERT INTO BRELKATO (codigo, descripcion) VALUES ('   2', 'Moto')")}, false, true);
    // The lock is released before the row count and the follow-up batch, so neither of them has to
    // wait on it.
    sqlite3_exec(otra, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otra);
    EXPECT_TRUE(r.fallo);
    EXPECT_EQ(r.numero, 1222);
    EXPECT_EQ(codigos().size(), 1u) << "rolled back";
    // A batch that commits after the refused one shows that the rollback also closed the
    // transaction.
    const Resultado despues =
        correr({QStringLiteral("INSERT INTO BRELKATO (codigo, descripcion) VALUES ('   3', 'Tractor')")},
               false, true);
    EXPECT_FALSE(despues.fallo) << "no transaction was left open";
    EXPECT_EQ(codigos().size(), 2u);
}
