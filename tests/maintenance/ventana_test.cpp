// The vehicle-types window on a real database, driven by keys and toolbar commands.
#include "support/base_de_ventana.h"
#include "support/teclado_ventana.h"

#include "ado/sqlite/text_collation.h"
#include "data/db_dll.h"
#include "data/global_state.h"
#include "maintenance/frm_brelkato.h"
#include "maintenance/utilvex.h"
#include "services/auditoria.h"
#include "startup/estilo.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

using data::gDB;
using maintenance::FRMBrelkato;
using testing_support::ScriptedDialogs;

using ventana_testing::escribir;

namespace {

// Runs SQL on a SQLite file through a raw handle of its own, not the window's connection. The
// schema's text columns name a collation that this handle has to register before any statement
// reaches them. The ASSERT only returns from this helper, so a failed open leaves the calling test
// running.
void ejecutar(const QString& ruta, const char* sql) {
    sqlite3* base = nullptr;
    ASSERT_EQ(sqlite3_open(ruta.toUtf8().constData(), &base), SQLITE_OK);
    ado::sqlite::registerTextCollation(base); // the collation of the schema's text columns
    char* error = nullptr;
    // sqlite3_exec runs every statement of the string in turn and allocates the error text itself,
    // so the text is shown when present and then released with sqlite3_free.
    EXPECT_EQ(sqlite3_exec(base, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(base);
}

// One test body, two databases: the embedded file and a PostgreSQL server.
class Ventana : public ::testing::TestWithParam<const char*> {
protected:
    // The order matters: the schema and rows exist before the shared connection is pointed at the
    // base and opened, and the window is built only once that connection is open. It is shown and
    // made active before Inicializa, so that focus changes and the key clicks of the tests reach
    // its fields.
    void SetUp() override {
        BRELKATO_BASE_DE_VENTANA(std::string(GetParam()));
        base = ventana_testing::nuevaBase(GetParam());
        // The suite's schema, with three vehicle types.
        const QString fallo = base->crear(carpeta);
        ASSERT_TRUE(fallo.isEmpty()) << fallo.toStdString();
        // This is the class's one-argument ejecutar, run through the base. Codes are stored as
        // four right-justified characters, so code 10 is '  10'; with 1, 2 and 10 stored the
        // window proposes 11, one past the highest.
        ejecutar("INSERT INTO BRELKATO VALUES ('   1', 'Auto'), ('   2', 'Camioneta'), ('  10', 'Camion');");
        auto& db = gDB();
        // This closes whatever connection an earlier test left, so the open below starts from a
        // closed connection.
        db.gCnn.closeQuietly();
        db.gEsAdmin = true;
        base->apuntar(db);
        db.gLogErr = carpeta.file(QStringLiteral("DVERR.LOG"));
        db.OpenServerADODB(false, 3, QString(), false, false);
        // The test stops here if the open did not take.
        ASSERT_TRUE(db.gOpenFlag);
        ventana = std::make_unique<FRMBrelkato>();
        ventana->show();
        ventana->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana.get()));
        ventana->Inicializa();
        // Gives the code field the focus, so the tests' keys start where an operator would type.
        codigo()->setFocus();
    }
    // The window goes first, then the shared connection is closed, so the next test's SetUp finds
    // it closed even when the window stayed open.
    void TearDown() override {
        ventana.reset();
        gDB().gCnn.closeQuietly();
    }

    // Runs SQL through the base of the parameter, SQLite or PostgreSQL. Inside the class it hides
    // the two-argument helper above. An empty result means success; EXPECT lets the test go on
    // after a failure.
    void ejecutar(const char* sql) {
        const QString fallo = base->ejecutar(QString::fromUtf8(sql));
        EXPECT_TRUE(fallo.isEmpty()) << fallo.toStdString();
    }

    platform::TextBox* codigo() { return ventana->txtFields[0]; }
    platform::TextBox* descripcion() { return ventana->txtFields[1]; }
    maintenance::UtilVex& barra() { return *ventana->UtilVex1; }

    void enter(platform::TextBox* campo) { QTest::keyClick(campo, Qt::Key_Return); }

    // The code must be passed exactly as stored, padding included ("  10"). The tests expect
    // "<ninguna>" where no row has that code.
    QString descripcionDe(const char* guardado) {
        return base->valor(QStringLiteral("SELECT descripcion FROM BRELKATO WHERE codigo = '%1'")
                               .arg(QString::fromUtf8(guardado)));
    }

    // Members are destroyed in reverse order: window, base, dialogs, and the folder holding the
    // database file last, after everything that uses it.
    testing_support::TempFolder carpeta;
    ScriptedDialogs dialogos;
    std::unique_ptr<ventana_testing::BaseDeVentana> base;
    std::unique_ptr<FRMBrelkato> ventana;
};

} // namespace

// The idle state: a code is proposed and only the code field and Nuevo/Cerrar are open. After an
// empty table the proposal is 1.
TEST_P(Ventana, ProposesTheNextCodeWaitingForOne) {
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Tipos de Vehiculos"));
    EXPECT_EQ(codigo()->text(), QStringLiteral("11"));
    EXPECT_TRUE(codigo()->isEnabled());
    EXPECT_FALSE(descripcion()->isEnabled());
    EXPECT_TRUE(barra().NuevoEnabled());
    EXPECT_FALSE(barra().GrabarEnabled());
    EXPECT_FALSE(barra().BorrarEnabled());
    EXPECT_FALSE(barra().CancelarEnabled());
    EXPECT_TRUE(barra().CerrarEnabled());

    ejecutar("DELETE FROM BRELKATO");
    ventana->Inicializa();
    EXPECT_EQ(codigo()->text(), QStringLiteral("1"));
}

// Enter on a stored code loads its row and enters modify mode. While a record is being edited
// Nuevo and Cerrar are off and Grabar, Borrar and Cancelar are on. No box is shown.
TEST_P(Ventana, EnterOnAnExistingCodeShowsItsRow) {
    escribir(codigo(), QStringLiteral("10"));
    enter(codigo());
    EXPECT_EQ(descripcion()->text(), QStringLiteral("Camion"));
    EXPECT_TRUE(ventana->ModoModifica);
    EXPECT_FALSE(ventana->ModoNuevo);
    EXPECT_TRUE(descripcion()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), descripcion());
    EXPECT_FALSE(barra().NuevoEnabled());
    EXPECT_TRUE(barra().BorrarEnabled());
    EXPECT_TRUE(barra().GrabarEnabled());
    EXPECT_TRUE(barra().CancelarEnabled());
    EXPECT_FALSE(barra().CerrarEnabled());
    EXPECT_TRUE(dialogos.shown().empty());
}

// Moving from a loaded record to a new code must drop the loaded description ("Camion") and switch
// to new mode.
TEST_P(Ventana, EnterOnANewCodePreparesAnEmptyRow) {
    escribir(codigo(), QStringLiteral("10"));
    enter(codigo());
    escribir(codigo(), QStringLiteral("25"));
    enter(codigo());
    EXPECT_EQ(codigo()->text(), QStringLiteral("25"));
    EXPECT_EQ(descripcion()->text(), QString());
    EXPECT_TRUE(ventana->ModoNuevo);
    EXPECT_FALSE(ventana->ModoModifica);
}

// The answer is queued before the Enter that raises the box. Typing nothing and then clearing
// leaves the field truly empty. The texts are compared exactly, leading space included.
TEST_P(Ventana, EmptyFieldsAreRefusedWithTheirMessages) {
    dialogos.answerMessage(platform::answer::OK);
    escribir(codigo(), QString());
    codigo()->clear();
    enter(codigo());
    EXPECT_EQ(dialogos.last().text, QStringLiteral(" Debe informar el Codigo!"));
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Aviso al operador..."));
    EXPECT_EQ(dialogos.last().icon, platform::Icon::Information);
    EXPECT_TRUE(ventana->HayError);
    EXPECT_EQ(QApplication::focusWidget(), codigo());
    EXPECT_TRUE(barra().NuevoEnabled()) << "the toolbar is unchanged";

    // Code 30 is new, so the description field opens; Enter on it while empty raises the second
    // message and keeps the focus there.
    escribir(codigo(), QStringLiteral("30"));
    enter(codigo());
    dialogos.answerMessage(platform::answer::OK);
    enter(descripcion());
    EXPECT_EQ(dialogos.last().text, QStringLiteral(" Debe informar la Descripciónl! "));
    EXPECT_EQ(QApplication::focusWidget(), descripcion());
}

// The typed "11" is stored padded as "  11" and the description trimmed of its spaces. A save with
// no box proposes the next code, 12.
TEST_P(Ventana, SavingANewCodeStoresItRightJustified) {
    escribir(codigo(), QStringLiteral("11"));
    enter(codigo());
    escribir(descripcion(), QStringLiteral("  Acoplado  "));
    QTest::keyClick(descripcion(), Qt::Key_F2);
    EXPECT_FALSE(ventana->HayError);
    EXPECT_EQ(descripcionDe("  11"), QStringLiteral("Acoplado"));
    EXPECT_EQ(codigo()->text(), QStringLiteral("12")) << "the next code is proposed";
    EXPECT_TRUE(dialogos.shown().empty());
}

// The update rewrites only the row of code 2; the other two rows keep their descriptions.
TEST_P(Ventana, SavingAnExistingCodeUpdatesThatRowOnly) {
    escribir(codigo(), QStringLiteral("2"));
    enter(codigo());
    escribir(descripcion(), QStringLiteral("Pick-up"));
    ventana->click(QStringLiteral("grabar"));
    EXPECT_EQ(descripcionDe("   2"), QStringLiteral("Pick-up"));
    EXPECT_EQ(descripcionDe("   1"), QStringLiteral("Auto"));
    EXPECT_EQ(descripcionDe("  10"), QStringLiteral("Camion"));
}

// The row vanishes between being shown and being saved. One box tells the operator, and Yes stores
// it again as new with the description the window still held.
TEST_P(Ventana, ACodeDeletedElsewhereIsSavedAsNewOnSi) {
    escribir(codigo(), QStringLiteral("2"));
    enter(codigo());
    ejecutar("DELETE FROM BRELKATO WHERE codigo = '   2'");
    dialogos.answerMessage(platform::answer::Yes);
    ventana->click(QStringLiteral("GRABAR"));
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_TRUE(dialogos.last().text.startsWith(
        QStringLiteral("Otra estacion de trabajo borro el registro del Codigo 2 desde que se mostro.")));
    EXPECT_EQ(descripcionDe("   2"), QStringLiteral("Camioneta"));
}

TEST_P(Ventana, ACodeAnotherProgramStoredUnpaddedIsSavedAndDeleted) {
    // Other programs of the suite may store "5" where this window stores "   5".
    ejecutar("INSERT INTO BRELKATO VALUES ('5', 'Moto'), ('7', 'Trailer');");

    // Enter on "5" finds the row stored unpadded as '5' and opens it for modifying.
    escribir(codigo(), QStringLiteral("5"));
    enter(codigo());
    ASSERT_TRUE(ventana->ModoModifica);
    escribir(descripcion(), QStringLiteral("Motocicleta"));
    ventana->click(QStringLiteral("GRABAR"));
    EXPECT_FALSE(ventana->HayError);
    // After the save the row has the padded key and no '5' row remains beside it.
    EXPECT_EQ(descripcionDe("   5"), QStringLiteral("Motocicleta"))
        << "the row is rewritten as this window stores it";
    EXPECT_EQ(descripcionDe("5"), QStringLiteral("<ninguna>")) << "changed in place, not added beside";

    // Deleting also reaches an unpadded row ('7') and leaves the others.
    escribir(codigo(), QStringLiteral("7"));
    enter(codigo());
    dialogos.answerMessage(platform::answer::Yes);
    ventana->click(QStringLiteral("BORRAR"));
    EXPECT_FALSE(ventana->HayError);
    EXPECT_EQ(descripcionDe("7"), QStringLiteral("<ninguna>"));
    EXPECT_EQ(descripcionDe("   1"), QStringLiteral("Auto"));
    EXPECT_EQ(dialogos.shown().size(), 1u) << "only the confirmation";
}

// Answering No to the confirmation keeps the row. defaultButton 2 is the second of YesNo, so Enter
// on the box answers No.
TEST_P(Ventana, DeletingAsksFirstWithNoAsDefault) {
    escribir(codigo(), QStringLiteral("1"));
    enter(codigo());
    dialogos.answerMessage(platform::answer::No);
    ventana->click(QStringLiteral("BORRAR"));
    EXPECT_EQ(descripcionDe("   1"), QStringLiteral("Auto"));
    const auto& pregunta = dialogos.last();
    EXPECT_EQ(pregunta.text, QStringLiteral("Confirma la baja de este registro?"));
    EXPECT_EQ(pregunta.title, QStringLiteral("Atención!"));
    EXPECT_EQ(pregunta.buttons, platform::Buttons::YesNo);
    EXPECT_EQ(pregunta.icon, platform::Icon::Exclamation);
    EXPECT_EQ(pregunta.defaultButton, 2);

    // The same command with Yes deletes only code 1 and returns to waiting for a code.
    dialogos.answerMessage(platform::answer::Yes);
    ventana->click(QStringLiteral("BORRAR"));
    EXPECT_EQ(descripcionDe("   1"), QStringLiteral("<ninguna>"));
    EXPECT_EQ(descripcionDe("   2"), QStringLiteral("Camioneta"));
    EXPECT_FALSE(ventana->HayError);
    EXPECT_FALSE(descripcion()->isEnabled()) << "back to waiting for a code";
}

// The unique index makes the insert of a second "Camion" fail. The failure is explained in a
// single box, nothing is stored, and both fields keep what was typed.
TEST_P(Ventana, ADuplicateKeyIsExplainedAndNothingChanges) {
    // A unique description: saving a second "Camion" breaks it.
    ejecutar("CREATE UNIQUE INDEX descripcion_unica ON BRELKATO (descripcion)");
    escribir(codigo(), QStringLiteral("40"));
    enter(codigo());
    escribir(descripcion(), QStringLiteral("Camion"));
    dialogos.answerMessage(platform::answer::OK);
    ventana->click(QStringLiteral("GRABAR"));
    ASSERT_EQ(dialogos.shown().size(), 1u) << "one explanation";
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Clave Duplicada"));
    EXPECT_TRUE(ventana->HayError);
    EXPECT_EQ(descripcionDe("  40"), QStringLiteral("<ninguna>"));
    EXPECT_EQ(codigo()->text(), QStringLiteral("40")) << "the window keeps what was typed";
    EXPECT_EQ(descripcion()->text(), QStringLiteral("Camion"));
}

// Cancelar drops the loaded record and proposes 11 again. Nuevo selects the proposed code so
// typing replaces it. OTRA shows no box.
TEST_P(Ventana, CancelNewAndTheIdleCommands) {
    escribir(codigo(), QStringLiteral("10"));
    enter(codigo());
    ventana->click(QStringLiteral("CANCELAR"));
    EXPECT_EQ(codigo()->text(), QStringLiteral("11"));
    EXPECT_EQ(descripcion()->text(), QString());
    EXPECT_FALSE(ventana->ModoModifica);
    ventana->click(QStringLiteral("NUEVO"));
    EXPECT_TRUE(ventana->ModoNuevo);
    EXPECT_EQ(codigo()->selectedText(), QStringLiteral("11"));
    ventana->click(QStringLiteral("OTRA"));
    EXPECT_TRUE(dialogos.shown().empty());
}

// F4 opens the listing as a modal dialog, answered at once with 0. F6 asks for a file, answered
// with no choice, so nothing is written.
TEST_P(Ventana, F4ShowsTheListingAndF6AsksWhereToSaveTheWorkbook) {
    dialogos.answerModal([](QDialog&) { return 0; });
    QTest::keyClick(codigo(), Qt::Key_F4);
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.last().kind, ScriptedDialogs::Kind::Modal);
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Reporte - Tipos de Vehiculos"));

    dialogos.answerFile(std::nullopt);
    QTest::keyClick(codigo(), Qt::Key_F6);
    ASSERT_EQ(dialogos.shown().size(), 2u);
    EXPECT_EQ(dialogos.last().kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Guardar la planilla"));

    // The same commands from the buttons, and nothing else changes in the window.
    dialogos.answerModal([](QDialog&) { return 0; });
    // The toolbar buttons reach the same two dialogs, four boxes in all, and the code and toolbar
    // stay as they were.
    ventana->click(QStringLiteral("REPORTE"));
    dialogos.answerFile(std::nullopt);
    ventana->click(QStringLiteral("PLANILLA"));
    EXPECT_EQ(dialogos.shown().size(), 4u);
    EXPECT_EQ(codigo()->text(), QStringLiteral("11"));
    EXPECT_TRUE(barra().NuevoEnabled());
}

// The focused field is painted cyan and the other white. Focus is moved twice so that each field
// gets its own focus-in. Consultar is enabled only while the code field has the focus.
TEST_P(Ventana, FocusColoursAndTheQueryButton) {
    escribir(codigo(), QStringLiteral("10"));
    enter(codigo());
    EXPECT_EQ(descripcion()->palette().color(QPalette::Base), QColor(0, 255, 255));
    EXPECT_EQ(codigo()->palette().color(QPalette::Base), QColor(255, 255, 255));
    codigo()->setFocus();
    descripcion()->setFocus();
    EXPECT_FALSE(barra().ConsultaEnabled()) << "the description has no table to query";
    codigo()->setFocus();
    EXPECT_TRUE(barra().ConsultaEnabled());
    EXPECT_EQ(codigo()->palette().color(QPalette::Base), QColor(0, 255, 255));
}

// The skins paint every entry field's background in their style sheet; the focus colour must show
// through it, on the screen, not only in the palette.
TEST_P(Ventana, TheFocusedFieldIsDrawnCyanUnderEverySkin) {
    // Grabs the field as drawn and samples a pixel six from its right edge at mid-height, where
    // the text does not reach.
    const auto fondo = [](platform::TextBox* campo) {
        // Right of the text, inside the border: only the background is drawn there.
        return campo->grab().toImage().pixelColor(campo->width() - 6, campo->height() / 2);
    };
    // The skin is chosen in the application folder's INI for this user and database.
    const QByteArray home = qgetenv("BRELKATO_HOME");
    const QByteArray usuario = qgetenv("USERNAME");
    qputenv("BRELKATO_HOME", carpeta.path().toUtf8());
    qputenv("USERNAME", "operador");
    const QString baseAbierta = gDB().gDBName;
    gDB().gDBName = QStringLiteral("empresa");
    for (const char* valor : {"1", "2", "3", "4", "5"}) {
        SCOPED_TRACE(valor);
        QFile ini(carpeta.file(QStringLiteral("qm731xa.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The section name joins the user and database names in capitals ("OPERADOR_EMPRESA") with
        // "Styles". Each pass writes skin 1 to 5 over the previous one.
        ini.write(QByteArray("[OPERADOR_EMPRESAStyles]\r\nStyles=") + valor + "\r\n");
        ini.close();
        // Clearing the style sheet first makes the next assertion prove that AplicarEstilo applied
        // a skin on this pass.
        ventana->setStyleSheet(QString());
        startup::AplicarEstilo(*ventana);
        ASSERT_FALSE(ventana->styleSheet().isEmpty()) << "the skin was applied";
        codigo()->setFocus();
        EXPECT_EQ(fondo(codigo()), QColor(0, 255, 255));
        // The description is enabled by hand because no record is being edited here.
        descripcion()->setEnabled(true);
        descripcion()->setFocus();
        EXPECT_EQ(fondo(descripcion()), QColor(0, 255, 255));
        EXPECT_EQ(fondo(codigo()), QColor(255, 255, 255));
    }
    gDB().gDBName = baseAbierta;
    // qgetenv gives a null array for an unset variable, so an unset variable is removed again
    // rather than left set but empty.
    home.isNull() ? qunsetenv("BRELKATO_HOME") : qputenv("BRELKATO_HOME", home);
    usuario.isNull() ? qunsetenv("USERNAME") : qputenv("USERNAME", usuario);
}

// F2 saves from the description and prepares the next record: the code field takes the focus
// and, as whenever it does, enables Consultar (and so F5).
TEST_P(Ventana, AfterSavingWithF2TheCodeFieldOffersTheQuery) {
    // Code 12 is new; after F2 from the description the focus returns to the code field, which
    // proposes 13 and enables Consultar.
    escribir(codigo(), QStringLiteral("12"));
    enter(codigo());
    ASSERT_EQ(QApplication::focusWidget(), descripcion());
    escribir(descripcion(), QStringLiteral("Moto"));
    QTest::keyClick(descripcion(), Qt::Key_F2);
    EXPECT_EQ(descripcionDe("  12"), QStringLiteral("Moto"));
    EXPECT_EQ(QApplication::focusWidget(), codigo());
    EXPECT_EQ(codigo()->text(), QStringLiteral("13"));
    EXPECT_TRUE(barra().ConsultaEnabled());
}

TEST_P(Ventana, WithoutAQueryEngineTheQuerySaysSo) {
    // The query engine is static and so shared by every test; an empty one makes the query report
    // that it is unavailable. The test empties it again at the end.
    FRMBrelkato::setConsultaTabla({});
    dialogos.answerMessage(platform::answer::OK);
    // A right click on the code field starts the query. With no engine the proposed code stays.
    QTest::mouseClick(codigo(), Qt::RightButton);
    EXPECT_TRUE(dialogos.last().text.contains(QStringLiteral("no esta disponible")));
    EXPECT_EQ(codigo()->text(), QStringLiteral("11"));

    // The engine gets the table and field to query. The padded "  10 " it returns is trimmed to
    // "10" and confirmed as Enter would, loading "Camion".
    FRMBrelkato::setConsultaTabla([](const QString& tabla, const QString& campo) -> std::optional<QString> {
        EXPECT_EQ(tabla, QStringLiteral("brelkato"));
        EXPECT_EQ(campo, QStringLiteral("codigo"));
        return QStringLiteral("  10 ");
    });
    ventana->click(QStringLiteral("CONSULTAR"));
    EXPECT_EQ(codigo()->text(), QStringLiteral("10"));
    EXPECT_EQ(descripcion()->text(), QStringLiteral("Camion")) << "the picked code is confirmed";
    FRMBrelkato::setConsultaTabla({});
}

// Escape during an edit cancels it like Cancelar and keeps the window open.
TEST_P(Ventana, EscapeCancelsAnEdit) {
    escribir(codigo(), QStringLiteral("10"));
    enter(codigo());
    ASSERT_TRUE(barra().CancelarEnabled());
    QTest::keyClick(descripcion(), Qt::Key_Escape);
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_FALSE(ventana->ModoModifica);
    EXPECT_EQ(codigo()->text(), QStringLiteral("11"));
}

// Registers a session entry first, so that the close has an access row on which to write its exit
// time.
TEST_P(Ventana, EscapeClosesTheWindowWhenNothingIsBeingEdited) {
    services::RegistrarIngreso(QString());
    ASSERT_GT(services::IdSesion(), 0);
    QTest::keyClick(codigo(), Qt::Key_Escape);
    EXPECT_FALSE(ventana->isVisible());
    EXPECT_EQ(gDB().gCnn.State(), ado::adStateClosed);
    EXPECT_EQ(base->valor(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso WHERE EGRESO IS NOT NULL")),
              QStringLiteral("1"))
        << "the close writes this run's exit time";
}

// Borrar on a row another workstation removed after it was shown: the operator is told (not a
// silent success), and nothing else of the table is touched.
TEST_P(Ventana, DeletingARowAnotherWorkstationRemovedSaysSoAndTouchesNothingElse) {
    // Here the row is removed through a second connection of the base, as another workstation
    // would do it.
    escribir(codigo(), QStringLiteral("2"));
    enter(codigo());
    ASSERT_TRUE(ventana->ModoModifica);
    base->otraEstacion()->ejecutar("DELETE FROM BRELKATO WHERE codigo = '   2'");
    // Two answers are queued: Yes for the confirmation and OK for the notice. pending() at the end
    // shows both were used.
    dialogos.answerMessage(platform::answer::Yes);
    dialogos.answerMessage(platform::answer::OK);
    ventana->click(QStringLiteral("BORRAR"));
    ASSERT_EQ(dialogos.shown().size(), 2u) << "the confirmation, then what happened";
    EXPECT_TRUE(
        dialogos.last().text.contains(QStringLiteral("Otra estacion de trabajo ya borro el registro")))
        << dialogos.last().text.toStdString();
    // Only the row already gone is missing; the other two of the three remain.
    EXPECT_EQ(base->valor(QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), QStringLiteral("2"));
    EXPECT_EQ(descripcionDe("   1"), QStringLiteral("Auto"));
    EXPECT_EQ(descripcionDe("  10"), QStringLiteral("Camion"));
    EXPECT_EQ(dialogos.pending(), 0u);
}

// The close box (Alt+F4, the title bar's button) while a record is being edited asks before what
// was typed is lost, No by default; with nothing being edited it ends the program at once.
TEST_P(Ventana, TheCloseBoxAsksBeforeLeavingAnEditUnsaved) {
    // Typing into a loaded record puts the window in editing, which disables Cerrar.
    escribir(codigo(), QStringLiteral("10"));
    enter(codigo());
    escribir(descripcion(), QStringLiteral("Camion grande"));
    ASSERT_FALSE(barra().CerrarEnabled());

    dialogos.answerMessage(platform::answer::No);
    // close() returns false when the operator answers No; the window, the typed text and the
    // connection stay.
    EXPECT_FALSE(ventana->close());
    ASSERT_EQ(dialogos.shown().size(), 1u);
    const auto& pregunta = dialogos.last();
    EXPECT_EQ(pregunta.text, QStringLiteral("Sale sin grabar los cambios?"));
    EXPECT_EQ(pregunta.title, QStringLiteral("Atención!"));
    EXPECT_EQ(pregunta.buttons, platform::Buttons::YesNo);
    EXPECT_EQ(pregunta.icon, platform::Icon::Exclamation);
    EXPECT_EQ(pregunta.defaultButton, 2);
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_EQ(descripcion()->text(), QStringLiteral("Camion grande")) << "the edit goes on";
    EXPECT_EQ(gDB().gCnn.State(), ado::adStateOpen);

    // With Yes the window closes, the connection is closed, and the row keeps its stored
    // description.
    dialogos.answerMessage(platform::answer::Yes);
    EXPECT_TRUE(ventana->close());
    EXPECT_FALSE(ventana->isVisible());
    EXPECT_EQ(gDB().gCnn.State(), ado::adStateClosed);
    EXPECT_EQ(descripcionDe("  10"), QStringLiteral("Camion")) << "nothing was saved";
    EXPECT_EQ(dialogos.pending(), 0u);
}

// Idle, close() succeeds with no box and closes the connection.
TEST_P(Ventana, TheCloseBoxWithNothingBeingEditedEndsAtOnce) {
    ASSERT_TRUE(barra().CerrarEnabled());
    EXPECT_TRUE(ventana->close());
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_FALSE(ventana->isVisible());
    EXPECT_EQ(gDB().gCnn.State(), ado::adStateClosed);
}

// Each base name becomes the suffix of the test names, so it must hold only letters, digits and
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Bases, Ventana, ::testing::ValuesIn(ventana_testing::basesDeVentana),
                         [](const auto& info) { return std::string(info.param); });

// One column of each type, written from operator text through AsignarCampo and read back. The
// brackets around "[codigo]" are removed from the name passed in.
TEST(AsignarCampo, WritesEachTypeOfColumn) {
    testing_support::TempFolder carpeta;
    const QString ruta = carpeta.file(QStringLiteral("tipos.db"));
    ejecutar(ruta,
             "CREATE TABLE T (codigo char(4) PRIMARY KEY, nombre varchar(100), cantidad int, activo bit, "
             "precio money, alta datetime, nota varchar(20))");
    ado::Connection conexion;
    conexion.Open(QStringLiteral("Provider=SQLite;Data Source=") + ruta);
    ado::Recordset registros;
    // An updatable cursor is opened for AddNew and Update; the reopen below only reads.
    registros.Open(QStringLiteral("SELECT * FROM T"), conexion, ado::adOpenDynamic, ado::adLockOptimistic);
    registros.AddNew();
    const std::pair<const char*, const char*> valores[] = {
        {"[codigo]", "5"},    {"nombre", "  Camión grande  "}, {"cantidad", "12"}, {"activo", "no"},
        {"precio", "1234,5"}, {"alta", "31/12/2020"},          {"nota", "   "}};
    for (const auto& [campo, valor] : valores) {
        QString nombre = QString::fromUtf8(campo);
        maintenance::AsignarCampo(registros, nombre, QString::fromUtf8(valor));
        EXPECT_FALSE(nombre.contains(u'['));
    }
    registros.Update();
    registros.Close();
    registros.Open(QStringLiteral("SELECT * FROM T"), conexion);
    // The char(4) key is right-justified ("5" becomes "   5"), "1234,5" reads the comma as the
    // decimal point, and the date is day first.
    EXPECT_EQ(registros.Fields(QStringLiteral("codigo")).Value().toText(), QStringLiteral("   5"));
    EXPECT_EQ(registros.Fields(QStringLiteral("nombre")).Value().toText(), QStringLiteral("Camión grande"));
    EXPECT_EQ(registros.Fields(QStringLiteral("cantidad")).Value().toLong(), 12);
    EXPECT_FALSE(registros.Fields(QStringLiteral("activo")).Value().toBoolean());
    EXPECT_DOUBLE_EQ(registros.Fields(QStringLiteral("precio")).Value().toDouble(), 1234.5);
    EXPECT_EQ(registros.Fields(QStringLiteral("alta")).Value().toDate().date(), QDate(2020, 12, 31));
    EXPECT_TRUE(registros.Fields(QStringLiteral("nota")).Value().isNull())
        << "a blank short text is stored as null";
}
