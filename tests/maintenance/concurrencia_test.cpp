// The window's save path against a second workstation on the same database (a file, or a
// PostgreSQL server): locks held while the operator works, rows written or changed behind the
// window's back, and the close of the run.
#include "support/base_de_ventana.h"
#include "support/teclado_ventana.h"

#include "data/db_dll.h"
#include "data/global_state.h"
#include "maintenance/frm_brelkato.h"
#include "maintenance/utilvex.h"
#include "services/auditoria.h"
#include "support/dialogs_with_actions.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

using data::gDB;
using maintenance::FRMBrelkato;
using platform::answer::Abort;
using platform::answer::Ignore;
using platform::answer::No;
using platform::answer::OK;
using platform::answer::Retry;
using platform::answer::Yes;
using testing_support::DialogsWithActions;
using testing_support::ScriptedDialogs;

using ventana_testing::escribir;

namespace {

// The fixture runs once per database kind in basesDeVentana. SetUp creates a fresh database in a
// temporary folder, writes three rows through a second connection, otra, points the global gDB at
// the database, then opens an FRMBrelkato window and focuses its code field. Tests type keys into
// the window, act through otra between steps, and queue dialog answers in dialogos in the order
// the boxes will appear. Codes are stored right-justified in four characters, so 2 is '   2'.
class Concurrencia : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        BRELKATO_BASE_DE_VENTANA(std::string(GetParam()));
        base = ventana_testing::nuevaBase(GetParam());
        // crear returns an error text, which is empty on success. A failure stops the test with
        // that text.
        const QString fallo = base->crear(carpeta);
        ASSERT_TRUE(fallo.isEmpty()) << fallo.toStdString();
        otra = base->otraEstacion();
        // The seed codes are 1, 2 and 10, so the first code the window proposes is 11.
        otra->ejecutar(
            "INSERT INTO BRELKATO VALUES ('   1', 'Auto'), ('   2', 'Camioneta'), ('  10', 'Camion');");
        // The common error handler's log goes to the test's folder.
        tempAnterior = qgetenv("temp");
        tmpAnterior = qgetenv("tmp");
        qputenv("temp", carpeta.path().toUtf8());
        qputenv("tmp", carpeta.path().toUtf8());
        auto& db = gDB();
        // A connection left open by an earlier test is closed before the global settings are
        // pointed at this test's database.
        db.gCnn.closeQuietly();
        db.gEsAdmin = true;
        base->apuntar(db);
        db.gLogErr = carpeta.file(QStringLiteral("DVERR.LOG"));
        // The assertion below stops the test if the open failed, before a window is built on a
        // closed connection.
        db.OpenServerADODB(false, 3, QString(), false, false);
        ASSERT_TRUE(db.gOpenFlag);
        // A locked database is given up after a second instead of five.
        db.gCnn.setCommandTimeout(1);
        // Every test starts with session id 0. The closing tests register a session and read the
        // non-zero id it gets.
        services::IdSesion() = 0;
        ventana = std::make_unique<FRMBrelkato>();
        ventana->show();
        ventana->activateWindow();
        // Key clicks go to the focused widget, so the window must be active before Inicializa runs
        // and the code field takes focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana.get()));
        ventana->Inicializa();
        codigo()->setFocus();
    }
    // The window is destroyed and the global connection closed before otra checks integrity, so
    // nothing of the window's stays connected during the check. The early return happens only when
    // SetUp stopped before otra was made, which is also before temp and tmp were changed.
    void TearDown() override {
        ventana.reset();
        gDB().gCnn.closeQuietly();
        if (!otra)
            return;
        EXPECT_EQ(otra->integridad(), QStringLiteral("ok"));
        otra.reset();
        restaurar("temp", tempAnterior);
        restaurar("tmp", tmpAnterior);
    }
    // A variable that was unset before the test is unset again rather than set to an empty value,
    // since qgetenv gives a null array for an unset name.
    static void restaurar(const char* variable, const QByteArray& valor) {
        if (valor.isNull())
            qunsetenv(variable);
        else
            qputenv(variable, valor);
    }

    // Index 0 is the code field and 1 the description, as every test here uses them.
    platform::TextBox* codigo() { return ventana->txtFields[0]; }
    platform::TextBox* descripcion() { return ventana->txtFields[1]; }

    void enter(platform::TextBox* campo) { QTest::keyClick(campo, Qt::Key_Return); }
    // F2 saves. It goes to whichever field has focus, as the operator's key would.
    void grabar() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2); }
    // Shows the row of a code, or prepares a new one, as the operator does: the code and Enter.
    void confirmarCodigo(const QString& texto) {
        escribir(codigo(), texto);
        enter(codigo());
    }

    // An operator who does not wait for the program: keys posted into the queue at once, as a
    // bouncing key or an impatient hand sends them to the focused field; then the program works
    // them off until it is idle.
    struct Tecla {
        Qt::Key clave;
        const char* texto = "";
    };
    // Posts a press and a release for every key to the widget focused at the call, all before the
    // first is handled. Every key goes to that one widget even if focus moves during the burst.
    // The 20 passes of the event loop then let the window work them off in order.
    void enRafaga(std::initializer_list<Tecla> teclas) {
        QWidget* destino = QApplication::focusWidget();
        for (const Tecla& t : teclas) {
            for (const QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(
                    destino, new QKeyEvent(tipo, t.clave, Qt::NoModifier, QString::fromUtf8(t.texto)));
        }
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    // An edit of a new code and one of an existing code: what is typed and the code as stored.
    struct Edicion {
        const char* codigo;
        const char* descripcion;
        const char* guardadoComo;
    };
    // Code 11 is new because the largest seed is 10, and code 2 exists. guardadoComo is the
    // right-justified four-character form the table holds.
    static constexpr Edicion kNuevaYExistente[] = {{"11", "Acoplado", "  11"}, {"2", "Pick-up", "   2"}};
    // Typing the code and Enter opens the row or a new record, and the description typed there is
    // what the save should write.
    void editar(const Edicion& e) {
        confirmarCodigo(QString::fromUtf8(e.codigo));
        escribir(descripcion(), QString::fromUtf8(e.descripcion));
    }

    // Reads through otra, so it shows what the database holds rather than what the window shows.
    // The tests expect <ninguna> when no row has the code.
    QString guardado(const char* codigoGuardado) {
        return otra->texto(QStringLiteral("SELECT descripcion FROM BRELKATO WHERE codigo = '%1'")
                               .arg(QString::fromUtf8(codigoGuardado)));
    }
    int filas() { return otra->texto("SELECT COUNT(*) FROM BRELKATO").toInt(); }

    // acciones is built on dialogos, so it must be declared after it. Members are destroyed in
    // reverse order, so carpeta, whose folder holds the database and the log, goes last.
    testing_support::TempFolder carpeta;
    ScriptedDialogs dialogos;
    DialogsWithActions acciones{dialogos};
    std::unique_ptr<ventana_testing::BaseDeVentana> base;
    QByteArray tempAnterior, tmpAnterior;
    std::unique_ptr<ventana_testing::OtraEstacion> otra;
    std::unique_ptr<FRMBrelkato> ventana;
};

} // namespace

// For Abort and for Ignore alike, otra->apartarTabla makes the lookup of code 2 fail with an
// invalid object name. Two boxes follow: the lookup's AbortRetryIgnore error, then the window's
// notice. The window must stay waiting for a code, in neither new nor edit mode, because the code
// may exist.
TEST_P(Concurrencia, ALookupTheOperatorStoppedOrSkippedSwitchesToNothing) {
    for (const int respuesta : {Abort, Ignore}) {
        SCOPED_TRACE(respuesta);
        dialogos.clear();
        escribir(codigo(), QStringLiteral("2"));
        otra->apartarTabla();
        dialogos.answerMessage(respuesta); // the lookup's own error dialog
        dialogos.answerMessage(OK);        // the window says why nothing changed
        enter(codigo());
        otra->devolverTabla();
        ASSERT_EQ(dialogos.shown().size(), 2u);
        EXPECT_EQ(dialogos.shown()[0].title, QStringLiteral("Aviso al Operador"));
        EXPECT_EQ(dialogos.shown()[0].buttons, platform::Buttons::AbortRetryIgnore);
        EXPECT_TRUE(dialogos.shown()[0].text.contains(QStringLiteral("Invalid object name")));
        EXPECT_EQ(
            dialogos.last().text,
            QStringLiteral(" No se pudo verificar el Codigo 2 en la base de datos: no se cambio nada."));
        EXPECT_EQ(dialogos.last().title, QStringLiteral("Aviso al operador..."));
        EXPECT_TRUE(ventana->HayError);
        EXPECT_FALSE(ventana->ModoNuevo) << "no new record for a code that may exist";
        EXPECT_FALSE(ventana->ModoModifica);
        EXPECT_FALSE(descripcion()->isEnabled()) << "still waiting for a code";
        EXPECT_EQ(QApplication::focusWidget(), codigo());
    }

    // Once the table is back the code shows its row, which nothing touched.
    dialogos.clear();
    enter(codigo());
    EXPECT_EQ(descripcion()->text(), QStringLiteral("Camioneta"));
    EXPECT_TRUE(ventana->ModoModifica);
    EXPECT_TRUE(dialogos.shown().empty());
}

// The failed lookup leaves 2 in the code field while the window still shows row 10 in edit mode, a
// mismatch the save below has to catch.
TEST_P(Concurrencia, AnAbortedLookupWhileEditingKeepsTheRowShownAndSavesNothingOverIt) {
    confirmarCodigo(QStringLiteral("10"));
    ASSERT_EQ(descripcion()->text(), QStringLiteral("Camion"));
    escribir(codigo(), QStringLiteral("2"));
    otra->apartarTabla();
    dialogos.answerMessage(Abort);
    dialogos.answerMessage(OK);
    enter(codigo());
    otra->devolverTabla();
    EXPECT_EQ(descripcion()->text(), QStringLiteral("Camion")) << "the window stays where it was";
    EXPECT_TRUE(ventana->ModoModifica);

    // Saving now finds code 2, a row the operator was never shown: it is shown, not overwritten.
    dialogos.answerMessage(OK);
    grabar();
    EXPECT_TRUE(dialogos.last().text.startsWith(QStringLiteral(" El Codigo 2 ya existe en la tabla.")));
    EXPECT_TRUE(dialogos.last().text.contains(QStringLiteral("descripcion: Camion")));
    EXPECT_EQ(descripcion()->text(), QStringLiteral("Camioneta"));
    EXPECT_EQ(guardado("   2"), QStringLiteral("Camioneta"));
    EXPECT_EQ(guardado("  10"), QStringLiteral("Camion"));
    EXPECT_EQ(filas(), 3);
}

// The same check runs for a new code and an existing one. otra holds a write lock, so the save
// times out after the one-second command timeout. The action tied to the error box releases the
// lock before Retry is returned, so the second attempt writes what was typed. After each save the
// window proposes the next free code, which is 12 once 11 exists.
TEST_P(Concurrencia, ReintentarSendsTheFailedWriteAgainWithTheOperatorsValues) {
    for (const auto& c : kNuevaYExistente) {
        SCOPED_TRACE(c.codigo);
        dialogos.clear();
        editar(c);
        otra->bloquearEscritura();
        // The other workstation ends its transaction while the operator reads the message.
        acciones.onMessage([&] { otra->liberar(); });
        dialogos.answerMessage(Retry);
        grabar();
        // Only one box appears, because the retried write went through.
        ASSERT_EQ(dialogos.shown().size(), 1u);
        EXPECT_TRUE(
            dialogos.last().title.endsWith(QStringLiteral(" - Actualizar Datos Aviso al operador!!! - 2 ")))
            << dialogos.last().title.toStdString();
        EXPECT_TRUE(dialogos.last().text.contains(QStringLiteral("Lock request time out")));
        EXPECT_EQ(guardado(c.guardadoComo), QString::fromUtf8(c.descripcion));
        EXPECT_FALSE(ventana->HayError) << "the save went through";
        EXPECT_FALSE(descripcion()->isEnabled()) << "the window went on to the next record";
    }
    EXPECT_EQ(codigo()->text(), QStringLiteral("12"));
    EXPECT_EQ(filas(), 4);
}

// Ignore and Abort on the lock error both write nothing and set HayError. The window stays in new
// mode with the typed code and description still editable, and CANCELAR resets it before the next
// answer is tried.
TEST_P(Concurrencia, OmitirAndAnularKeepTheTypedValuesAndWriteNothing) {
    for (const int respuesta : {Ignore, Abort}) {
        SCOPED_TRACE(respuesta);
        dialogos.clear();
        confirmarCodigo(QStringLiteral("11"));
        escribir(descripcion(), QStringLiteral("Acoplado"));
        otra->bloquearEscritura();
        dialogos.answerMessage(respuesta);
        grabar();
        otra->liberar();
        EXPECT_EQ(guardado("  11"), QStringLiteral("<ninguna>"));
        EXPECT_TRUE(ventana->HayError);
        EXPECT_TRUE(ventana->ModoNuevo);
        EXPECT_EQ(codigo()->text(), QStringLiteral("11"));
        EXPECT_EQ(descripcion()->text(), QStringLiteral("Acoplado"));
        EXPECT_TRUE(descripcion()->isEnabled());
        ventana->click(QStringLiteral("CANCELAR"));
    }
    // With the lock gone the same values are saved.
    confirmarCodigo(QStringLiteral("11"));
    escribir(descripcion(), QStringLiteral("Acoplado"));
    grabar();
    EXPECT_EQ(guardado("  11"), QStringLiteral("Acoplado"));
}

// Between the lookup that found 11 free and the save, otra inserts row 11. The save must notice
// it, show that row in edit mode, and quote the operator's unsaved values rather than overwrite
// the row.
TEST_P(Concurrencia, ANewCodeSavedElsewhereMeanwhileIsShownNotOverwritten) {
    confirmarCodigo(QStringLiteral("11"));
    ASSERT_TRUE(ventana->ModoNuevo);
    escribir(descripcion(), QStringLiteral("Copia B"));
    otra->ejecutar("INSERT INTO BRELKATO VALUES ('  11', 'Copia A');");
    dialogos.answerMessage(OK);
    grabar();
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(
        dialogos.last().text,
        QStringLiteral(" Otra estacion de trabajo grabo el Codigo 11 mientras usted cargaba este registro "
                       "nuevo.\r\n\r\nSe muestra el registro grabado; sus datos no se grabaron:\r\n"
                       "descripcion: Copia B"));
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Aviso al operador..."));
    EXPECT_EQ(guardado("  11"), QStringLiteral("Copia A"));
    EXPECT_EQ(descripcion()->text(), QStringLiteral("Copia A")) << "the operator sees the other row";
    EXPECT_TRUE(ventana->ModoModifica);
    EXPECT_TRUE(ventana->HayError);
    EXPECT_EQ(filas(), 4);
}

// A change by otra after the row was shown is caught at save time by a Yes/No question whose
// default is the second button, No. No leaves Furgon stored and Pick-up on screen, and a second F2
// answered Yes writes Pick-up. Row 10, untouched by anyone, then saves with no question.
TEST_P(Concurrencia, AnEditOfARowChangedElsewhereAsksBeforeOverwritingWithNoAsDefault) {
    confirmarCodigo(QStringLiteral("2"));
    escribir(descripcion(), QStringLiteral("Pick-up"));
    otra->ejecutar("UPDATE BRELKATO SET descripcion = 'Furgon' WHERE codigo = '   2';");
    dialogos.answerMessage(No);
    grabar();
    ASSERT_EQ(dialogos.shown().size(), 1u);
    const auto& pregunta = dialogos.last();
    EXPECT_EQ(pregunta.text,
              QStringLiteral("Otra estacion de trabajo modifico el registro del Codigo 2 desde que se "
                             "mostro. Ahora contiene:\r\ndescripcion: Furgon\r\n\r\nReemplaza esos "
                             "datos con los de esta pantalla?"));
    EXPECT_EQ(pregunta.title, QStringLiteral("Atención!"));
    EXPECT_EQ(pregunta.buttons, platform::Buttons::YesNo);
    EXPECT_EQ(pregunta.icon, platform::Icon::Exclamation);
    EXPECT_EQ(pregunta.defaultButton, 2);
    EXPECT_EQ(guardado("   2"), QStringLiteral("Furgon"));
    EXPECT_EQ(descripcion()->text(), QStringLiteral("Pick-up")) << "the typed value stays";
    EXPECT_TRUE(ventana->HayError);

    // Asked again, the operator overwrites.
    dialogos.answerMessage(Yes);
    grabar();
    EXPECT_EQ(guardado("   2"), QStringLiteral("Pick-up"));
    EXPECT_FALSE(ventana->HayError);

    // A row nobody else touched is saved without a question.
    dialogos.clear();
    confirmarCodigo(QStringLiteral("10"));
    escribir(descripcion(), QStringLiteral("Camion grande"));
    grabar();
    EXPECT_EQ(guardado("  10"), QStringLiteral("Camion grande"));
    EXPECT_TRUE(dialogos.shown().empty());
}

// Two F2 presses are queued before either is handled. The first saves and moves on to code 12, and
// the second must find nothing to save and show no box. This holds for a new and an existing code,
// and four rows at the end mean 11 was inserted once.
TEST_P(Concurrencia, F2PressedTwiceSavesOnceAndSaysNothing) {
    for (const auto& c : kNuevaYExistente) {
        SCOPED_TRACE(c.codigo);
        dialogos.clear();
        editar(c);
        enRafaga({{Qt::Key_F2}, {Qt::Key_F2}});
        EXPECT_TRUE(dialogos.shown().empty()) << "the second F2 finds the record saved";
        EXPECT_EQ(guardado(c.guardadoComo), QString::fromUtf8(c.descripcion));
        EXPECT_FALSE(ventana->HayError);
        EXPECT_FALSE(descripcion()->isEnabled()) << "the window went on to the next record";
        EXPECT_EQ(codigo()->text(), QStringLiteral("12"));
        EXPECT_EQ(QApplication::focusWidget(), codigo());
    }
    EXPECT_EQ(filas(), 4);
}

// Keys queued behind F2 act on what the window shows once the save is done. 1 and 3 leave 13 in
// the code field, Return opens 13 as a new code and focuses the description, and M lands there,
// while the saved row 11 keeps Acoplado.
TEST_P(Concurrencia, KeysTypedWhileASaveRunsActOnTheRecordItLeaves) {
    confirmarCodigo(QStringLiteral("11"));
    escribir(descripcion(), QStringLiteral("Acoplado"));
    enRafaga({{Qt::Key_F2}, {Qt::Key_1, "1"}, {Qt::Key_3, "3"}, {Qt::Key_Return}, {Qt::Key_M, "M"}});
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_EQ(guardado("  11"), QStringLiteral("Acoplado")) << "nothing typed later went into the row";
    EXPECT_EQ(codigo()->text(), QStringLiteral("13")) << "typed over the proposed code";
    EXPECT_TRUE(ventana->ModoNuevo);
    EXPECT_EQ(QApplication::focusWidget(), descripcion());
    EXPECT_EQ(descripcion()->text(), QStringLiteral("M"));
    EXPECT_EQ(filas(), 4);
}

// A row otra deleted after it was shown raises a Yes/No question with No as the default. No keeps
// the row deleted and the typed value on screen, and Yes on the next F2 writes the row back,
// leaving three rows.
TEST_P(Concurrencia, ARowDeletedElsewhereIsWrittenAgainOnlyOnSi) {
    confirmarCodigo(QStringLiteral("2"));
    escribir(descripcion(), QStringLiteral("Pick-up"));
    otra->ejecutar("DELETE FROM BRELKATO WHERE codigo = '   2';");
    dialogos.answerMessage(No);
    grabar();
    ASSERT_EQ(dialogos.shown().size(), 1u);
    const auto& pregunta = dialogos.last();
    EXPECT_EQ(pregunta.text,
              QStringLiteral("Otra estacion de trabajo borro el registro del Codigo 2 desde que "
                             "se mostro. Lo graba de nuevo con los datos de esta pantalla?"));
    EXPECT_EQ(pregunta.title, QStringLiteral("Atención!"));
    EXPECT_EQ(pregunta.buttons, platform::Buttons::YesNo);
    EXPECT_EQ(pregunta.icon, platform::Icon::Exclamation);
    EXPECT_EQ(pregunta.defaultButton, 2);
    EXPECT_EQ(guardado("   2"), QStringLiteral("<ninguna>"));
    EXPECT_EQ(descripcion()->text(), QStringLiteral("Pick-up")) << "the typed value stays";
    EXPECT_TRUE(ventana->HayError);

    // Asked again, the operator writes it back.
    dialogos.answerMessage(Yes);
    grabar();
    EXPECT_EQ(dialogos.shown().size(), 2u);
    EXPECT_EQ(guardado("   2"), QStringLiteral("Pick-up"));
    EXPECT_FALSE(ventana->HayError);
    EXPECT_EQ(filas(), 3);
}

// Borrar, on F10, first asks for confirmation, then shows one OK notice for a code that was never
// stored or that otra deleted after it was shown. With 2 gone, the table ends with two rows.
TEST_P(Concurrencia, BorrarOnACodeNotInTheTableSaysSoOnce) {
    struct Caso {
        const char* codigo;
        const char* antes; // what the other workstation does before the Borrar
        const char* aviso;
    } casos[] = {
        {"77", "", "El Codigo 77 no esta grabado en la tabla: no hay nada que borrar."},
        {"2", "DELETE FROM BRELKATO WHERE codigo = '   2';",
         "Otra estacion de trabajo ya borro el registro del Codigo 2: no hay nada que borrar."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        dialogos.clear();
        confirmarCodigo(QString::fromUtf8(c.codigo));
        // The first case runs an empty statement, so nothing changes before the Borrar.
        otra->ejecutar(c.antes);
        dialogos.answerMessage(Yes); // "Confirma la baja de este registro?"
        dialogos.answerMessage(OK);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        ASSERT_EQ(dialogos.shown().size(), 2u);
        EXPECT_EQ(dialogos.last().text, QString::fromUtf8(c.aviso));
        EXPECT_EQ(dialogos.last().title, QStringLiteral("Aviso al operador..."));
        EXPECT_EQ(dialogos.last().buttons, platform::Buttons::OK);
        EXPECT_FALSE(descripcion()->isEnabled()) << "the window waits for the next code";
    }
    EXPECT_EQ(filas(), 2);
}

// Here the holder of the lock also changes or deletes row 2 before releasing it. After Retry the
// save must check the row again and ask the same questions as without a lock, and no box may carry
// a database Row cannot message. Each case first restores row 2 as Camioneta, and CANCELAR leaves
// the window ready for the next case.
TEST_P(Concurrencia, ReintentarAfterTheRowChangedMeanwhileAsksAsForAChangeMadeElsewhere) {
    struct Caso {
        const char* nombre;
        const char* mientras; // what the workstation holding the lock does before it ends
        int respuesta;
        const char* pregunta;
        const char* queda;
    } casos[] = {
        {"changed, No", "UPDATE BRELKATO SET descripcion = 'Furgon' WHERE codigo = '   2';", No,
         "Otra estacion de trabajo modifico el registro del Codigo 2 desde que se mostro. Ahora contiene:"
         "\r\ndescripcion: Furgon\r\n\r\nReemplaza esos datos con los de esta pantalla?",
         "Furgon"},
        {"changed, Si", "UPDATE BRELKATO SET descripcion = 'Furgon' WHERE codigo = '   2';", Yes,
         "Otra estacion de trabajo modifico el registro del Codigo 2 desde que se mostro. Ahora contiene:"
         "\r\ndescripcion: Furgon\r\n\r\nReemplaza esos datos con los de esta pantalla?",
         "Pick-up"},
        {"deleted, Si", "DELETE FROM BRELKATO WHERE codigo = '   2';", Yes,
         "Otra estacion de trabajo borro el registro del Codigo 2 desde que se mostro. Lo graba de nuevo "
         "con los datos de esta pantalla?",
         "Pick-up"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        otra->ejecutar("DELETE FROM BRELKATO WHERE codigo = '   2';");
        otra->ejecutar("INSERT INTO BRELKATO VALUES ('   2', 'Camioneta');");
        dialogos.clear();
        confirmarCodigo(QStringLiteral("2"));
        escribir(descripcion(), QStringLiteral("Pick-up"));
        otra->bloquearEscritura();
        acciones.onMessage([&] {
            otra->ejecutar(c.mientras);
            otra->liberar();
        });
        dialogos.answerMessage(Retry);
        dialogos.answerMessage(c.respuesta);
        grabar();
        ASSERT_EQ(dialogos.shown().size(), 2u);
        EXPECT_EQ(dialogos.last().text, QString::fromUtf8(c.pregunta));
        EXPECT_EQ(dialogos.last().buttons, platform::Buttons::YesNo);
        EXPECT_EQ(dialogos.last().defaultButton, 2);
        EXPECT_EQ(guardado("   2"), QString::fromUtf8(c.queda));
        EXPECT_EQ(ventana->HayError, c.respuesta == No);
        EXPECT_EQ(descripcion()->isEnabled(), c.respuesta == No) << "a save goes on to the next record";
        for (const auto& caja : dialogos.shown())
            EXPECT_FALSE(caja.text.contains(QStringLiteral("Row cannot"))) << caja.text.toStdString();
        ventana->click(QStringLiteral("CANCELAR"));
    }
    EXPECT_EQ(filas(), 3);
}

// With both '  ab' and 'ab  ' stored, lookup, save and delete through the window act only on the
// right-justified row.
TEST_P(Concurrencia, ACodeStoredInTwoFormsNamesTheRightJustifiedRowForLookupSaveAndDelete) {
    // Written by another program, the left-justified form first; the key allows both.
    otra->ejecutar("INSERT INTO BRELKATO VALUES ('ab  ', 'Izquierda');");
    otra->ejecutar("INSERT INTO BRELKATO VALUES ('  ab', 'Derecha');");
    confirmarCodigo(QStringLiteral("ab"));
    EXPECT_EQ(descripcion()->text(), QStringLiteral("Derecha"));
    escribir(descripcion(), QStringLiteral("Derecha nueva"));
    grabar();
    EXPECT_TRUE(dialogos.shown().empty()) << "the row saved is the row shown, changed by no one";
    EXPECT_EQ(guardado("  ab"), QStringLiteral("Derecha nueva"));
    EXPECT_EQ(guardado("ab  "), QStringLiteral("Izquierda"));

    confirmarCodigo(QStringLiteral("ab"));
    ASSERT_EQ(descripcion()->text(), QStringLiteral("Derecha nueva"));
    dialogos.answerMessage(Yes);
    ventana->click(QStringLiteral("BORRAR"));
    EXPECT_EQ(guardado("  ab"), QStringLiteral("<ninguna>"));
    EXPECT_EQ(guardado("ab  "), QStringLiteral("Izquierda"));

    // The other form is the code's row now; saved, it is stored as this window stores codes.
    confirmarCodigo(QStringLiteral("ab"));
    EXPECT_EQ(descripcion()->text(), QStringLiteral("Izquierda"));
    escribir(descripcion(), QStringLiteral("Izquierda nueva"));
    grabar();
    // The single box is the deletion's confirmation from above, so this save asked nothing.
    // Afterwards the four rows are 1, 2, 10 and '  ab'.
    EXPECT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(guardado("  ab"), QStringLiteral("Izquierda nueva"));
    EXPECT_EQ(guardado("ab  "), QStringLiteral("<ninguna>"));
    EXPECT_EQ(filas(), 4);
}

// Escape from row 10 makes the window look for a code to propose. With the table moved away, both
// the table open and the free-code search fail and are aborted, and the window must stay open with
// an empty code for the operator to type.
TEST_P(Concurrencia, AProposalThatFailsReachesTheErrorDialogAndTheProgramGoesOn) {
    confirmarCodigo(QStringLiteral("10"));
    otra->apartarTabla();
    dialogos.answerMessage(Abort); // the open of the table
    dialogos.answerMessage(Abort); // the search for a free code
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    otra->devolverTabla();
    ASSERT_EQ(dialogos.shown().size(), 2u);
    EXPECT_TRUE(dialogos.last().title.endsWith(QStringLiteral(" - Inicializa Aviso al operador!!! - 2 ")))
        << dialogos.last().title.toStdString();
    EXPECT_EQ(dialogos.last().buttons, platform::Buttons::AbortRetryIgnore);
    EXPECT_EQ(codigo()->text(), QString()) << "nothing proposed: the operator types the code";
    EXPECT_FALSE(descripcion()->isEnabled());
    EXPECT_TRUE(ventana->isVisible());

    // The program goes on: the table back, the next code is shown.
    dialogos.clear();
    confirmarCodigo(QStringLiteral("1"));
    EXPECT_EQ(descripcion()->text(), QStringLiteral("Auto"));
    EXPECT_TRUE(dialogos.shown().empty());
}

// The proposal is the largest numeric code plus one when that fits in four digits, otherwise the
// smallest free number, so with 9999 present it is 3. Codes with letters or signs do not raise it,
// and a left-justified code counts by its number, so '12  ' leads to 13 while '9   ' changes
// nothing.
TEST_P(Concurrencia, TheProposedCodeIsFreeAndWhole) {
    struct Caso {
        const char* nombre;
        const char* filas; // rows added to 1, 2 and 10
        const char* propuesto;
    } casos[] = {
        {"largest plus one", "", "11"},
        {"9999 leaves no room above", "INSERT INTO BRELKATO VALUES ('9999', 'Ultimo');", "3"},
        {"letters sort last", "INSERT INTO BRELKATO VALUES ('  ab', 'Letras');", "11"},
        {"a sign sorts last", "INSERT INTO BRELKATO VALUES (' ''--', 'Signos');", "11"},
        {"stored left-justified elsewhere", "INSERT INTO BRELKATO VALUES ('9   ', 'Nueve');", "11"},
        {"left-justified and largest", "INSERT INTO BRELKATO VALUES ('12  ', 'Doce');", "13"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case starts again from the three seed rows, and Inicializa is called again to take
        // a fresh proposal.
        otra->ejecutar("DELETE FROM BRELKATO WHERE codigo NOT IN ('   1', '   2', '  10');");
        otra->ejecutar(c.filas);
        ventana->Inicializa();
        EXPECT_EQ(codigo()->text(), QString::fromUtf8(c.propuesto));
    }
    EXPECT_TRUE(dialogos.shown().empty());

    // Every number of four digits taken: nothing is proposed, and the operator is told why.
    otra->ejecutar(std::string(GetParam()) == "PostgreSQL"
                       ? "INSERT INTO BRELKATO SELECT lpad(x::text, 4), 'x' FROM generate_series(1, 9999) x "
                         "ON CONFLICT DO NOTHING"
                       : "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 9999) "
                         "INSERT OR IGNORE INTO BRELKATO SELECT substr('    ' || x, -4), 'x' FROM n;");
    dialogos.answerMessage(OK);
    ventana->Inicializa();
    EXPECT_EQ(codigo()->text(), QString());
    EXPECT_EQ(dialogos.last().text,
              QStringLiteral("No quedan codigos numericos libres de hasta 4 digitos en la "
                             "tabla BRELKATO: no se propone ningun codigo.\r\n\r\nInforme el "
                             "codigo del nuevo registro."));
}

// The code typed as '88 ' is looked up and stored as '  88', and no ' 88 ' row appears. A paste
// into the description drops the bell, escape, tab and newline characters and keeps the spaces, so
// the text becomes Moto grandede agua.
TEST_P(Concurrencia, TypedBlanksArePartOfNoCodeAndPastedControlsAreFiltered) {
    confirmarCodigo(QStringLiteral("88 "));
    ASSERT_TRUE(ventana->ModoNuevo);
    descripcion()->setFocus();
    descripcion()->clear();
    QApplication::clipboard()->setText(QStringLiteral("Moto\a grande\x1b\tde\n agua"));
    QTest::keyClick(descripcion(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(descripcion()->text(), QStringLiteral("Moto grandede agua"));
    grabar();
    EXPECT_EQ(guardado("  88"), QStringLiteral("Moto grandede agua"));
    EXPECT_EQ(otra->texto("SELECT COUNT(*) FROM BRELKATO WHERE codigo = ' 88 '"), QStringLiteral("0"));
}

// Closing writes the session's exit time, and while otra holds its lock each timeout shows an
// AbortRetryIgnore box from RegistrarEgreso. The first box has an empty action, so the first Retry
// finds the lock still held. The second box's action releases it, so the second Retry writes
// EGRESO and the window closes.
TEST_P(Concurrencia, ClosingWhileLockedRetriesTheExitUntilTheLockClears) {
    services::RegistrarIngreso(QString());
    const QString propia = QString::number(services::IdSesion());
    ASSERT_NE(propia, QStringLiteral("0"));
    otra->bloquearEscritura();
    dialogos.answerMessage(Retry); // still locked: asked again
    acciones.onMessage({});
    acciones.onMessage([&] { otra->liberar(); }); // the lock ends before the second answer
    dialogos.answerMessage(Retry);
    QTest::keyClick(codigo(), Qt::Key_Escape);
    EXPECT_FALSE(ventana->isVisible());
    ASSERT_EQ(dialogos.shown().size(), 2u);
    for (const auto& caja : dialogos.shown()) {
        EXPECT_TRUE(caja.title.endsWith(QStringLiteral(" - RegistrarEgreso Aviso al operador!!! - 2 ")))
            << caja.title.toStdString();
        EXPECT_TRUE(caja.text.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (")));
        EXPECT_EQ(caja.buttons, platform::Buttons::AbortRetryIgnore);
    }
    EXPECT_NE(otra->texto(QStringLiteral("SELECT EGRESO FROM Control_Acceso WHERE Id = %1").arg(propia)),
              QStringLiteral("<null>"));
}

// Abort on the first box gives up: the window still closes, but EGRESO stays null.
TEST_P(Concurrencia, ClosingWhileLockedEndsWhenTheOperatorGivesUp) {
    services::RegistrarIngreso(QString());
    const QString propia = QString::number(services::IdSesion());
    otra->bloquearEscritura();
    dialogos.answerMessage(Abort);
    QTest::keyClick(codigo(), Qt::Key_Escape);
    otra->liberar();
    EXPECT_FALSE(ventana->isVisible());
    EXPECT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(otra->texto(QStringLiteral("SELECT EGRESO FROM Control_Acceso WHERE Id = %1").arg(propia)),
              QStringLiteral("<null>"));
}

// Each instance is named after its database kind, taken from the parameter string, such as
// PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Bases, Concurrencia, ::testing::ValuesIn(ventana_testing::basesDeVentana),
                         [](const auto& info) { return std::string(info.param); });
