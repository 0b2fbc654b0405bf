/*
 * Tests the error handler GestionErrores, the log folder CarpetaLogErrores, the trap adapter
 * TrampaGestionErrores, the save-error explainer ErrorActualizarDatos and the row writer
 * GrabaErrorAux, all against a scripted dialog stub and a temporary folder. Each test queues
 * answers with dialogos.answerMessage before the call, then reads the recorded box through
 * dialogos.last() or shown() and the written bytes through rutaLog. ErrorDeGrabacion adds a table
 * with NOT NULL columns and a seeded row, so real saves fail and leave provider records in
 * gDB().gCnn.Errors(). ErrorActualizarDatos reads those records and, in the explained cases,
 * clears them. The clock is reset by a scope guard, and TEMP, BRELKATO_HOME and TMPDIR are put
 * back by restaurar.
 */
#include "base_servicios.h"

#include "services/gestion_errores.h"

#include "platform/clock.h"
#include "platform/error_styles.h"
#include "platform/files.h"
#include "platform/process.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>

#include <gtest/gtest.h>

using data::gDB;
using namespace services;
using namespace services_testing;
using platform::RuntimeError;
using platform::Value;

namespace {

class GestionDeErrores : public BaseServicios {
protected:
    // The handler's log, looked up inside the fixture's temporary folder carpeta.
    QString rutaLog() const { return carpeta.file(QStringLiteral("DVERR.LOG")); }
    // Decodes as Windows-1252, the encoding the first test checks byte for byte. It splits on CRLF
    // and drops the empty piece after the last terminator, so a log of n entries gives exactly n
    // lines.
    QStringList lineasLog() const {
        return platform::decodeWindows1252(leerArchivo(rutaLog()))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};

} // namespace

TEST_F(GestionDeErrores, ALabelledErrorShowsItsTitleAndMessageAndLogsOneByteExactLine) {
    // A day whose day and month differ, so the month-first order of the log's date shows.
    platform::setClock([] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2)); });
    // Resetting the clock on scope exit, even after a failed EXPECT, keeps the fixed time from
    // leaking into later tests.
    const auto relojDelEquipo = qScopeGuard([] { platform::setClock({}); });
    dialogos.answerMessage(platform::answer::Ignore);
    // The blanks around the message check that the handler trims it: the box shows "Tabla
    // inexistente" without them.
    const RuntimeError error(-2147217865, QStringLiteral("  Tabla inexistente  "),
                             QStringLiteral("Proveedor"));
    // With std::nullopt for the buttons the box uses AbortRetryIgnore. The result is the queued
    // answer's own number, here Ignore giving 5.
    EXPECT_EQ(GestionErrores(error, std::nullopt, QStringLiteral("Cfg")), 5);

    const auto& caja = dialogos.last();
    EXPECT_EQ(caja.text, QStringLiteral("Ha ocurrido el Siguiente Error (-2147217865) Tabla inexistente"));
    // The title is the error's source, " - ", the label, then the fixed warning text with its
    // trailing blank.
    EXPECT_EQ(caja.title, QStringLiteral("Proveedor - Cfg Aviso al operador!!! - 2 "));
    EXPECT_EQ(caja.buttons, platform::Buttons::AbortRetryIgnore);
    EXPECT_EQ(caja.icon, platform::Icon::Critical);

    const QByteArray log = leerArchivo(rutaLog());
    // Checks the line's shape with any timestamp. The next two checks pin the 0xF3 byte of the
    // accented letter and then the exact bytes under the fixed clock.
    const QRegularExpression forma(QStringLiteral(
        "^\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d Rutina: - Cfg Mensaje Ha ocurrido el Siguiente Error "
        "\\(-2147217865\\) Tabla inexistente Respondi\\x{F3} : Ignorar\\r\\n$"));
    EXPECT_TRUE(forma.match(QString::fromLatin1(log)).hasMatch()) << log.toStdString();
    EXPECT_TRUE(log.contains("Respondi\xF3 : ")) << "written in Windows-1252";
    EXPECT_EQ(log, QByteArray("03-07-2024 09:05:02 Rutina: - Cfg Mensaje Ha ocurrido el Siguiente Error "
                              "(-2147217865) Tabla inexistente Respondi\xF3 : Ignorar\r\n"));
}

TEST_F(GestionDeErrores, WithoutALabelTheTitleFollowsTheSourceDirectly) {
    dialogos.answerMessage(platform::answer::Abort);
    EXPECT_EQ(GestionErrores(RuntimeError(13, QStringLiteral("Type mismatch"), QStringLiteral("brelkato"))),
              3);
    // With no label the " - " separator goes too, so the source is followed directly by the
    // warning text.
    EXPECT_EQ(dialogos.last().title, QStringLiteral("brelkato Aviso al operador!!! - 2 "));
    const QStringList lineas = lineasLog();
    ASSERT_EQ(lineas.size(), 1);
    // mid(19) skips the timestamp, 10 characters of date, a blank and 8 of time. The empty label
    // leaves two blanks between "Rutina:" and "Mensaje".
    EXPECT_TRUE(lineas[0].mid(19).startsWith(QStringLiteral(
        " Rutina:  Mensaje Ha ocurrido el Siguiente Error (13) Type mismatch Respondió : Abortar")))
        << lineas[0].toStdString();
}

// Each case pairs a buttons value with an answer the stub returns. The value reaches the box
// unchanged, and the answer comes back as the result and is logged as a word.
TEST_F(GestionDeErrores, EveryAnswerIsLoggedWithItsText) {
    struct Caso {
        int botones;
        int respuesta;
        QString texto;
    } casos[] = {{2, 3, QStringLiteral("Abortar")},
                 {2, 4, QStringLiteral("Reintentar")},
                 {2, 5, QStringLiteral("Ignorar")},
                 {3, 2, QStringLiteral("Cancelar")},
                 {4, 6, QStringLiteral("Sí")},
                 {4, 7, QStringLiteral("No")},
                 {0, 1, QString()}};
    for (const auto& c : casos) {
        dialogos.answerMessage(c.respuesta);
        EXPECT_EQ(GestionErrores(RuntimeError(91, QStringLiteral("x")), c.botones, QStringLiteral("R")),
                  c.respuesta);
        EXPECT_EQ(static_cast<int>(dialogos.last().buttons), c.botones);
    }
    const QStringList lineas = lineasLog();
    // One line per call: the log is appended to, not rewritten.
    ASSERT_EQ(lineas.size(), static_cast<qsizetype>(std::size(casos)));
    for (std::size_t i = 0; i < std::size(casos); ++i)
        EXPECT_TRUE(
            lineas[static_cast<qsizetype>(i)].endsWith(QStringLiteral(" Respondió : ") + casos[i].texto))
            << lineas[static_cast<qsizetype>(i)].toStdString();
    // The last case, buttons 0 answered with 1, logs nothing after the colon and blank.
    EXPECT_TRUE(lineas.last().endsWith(QStringLiteral("Respondió : "))) << "OK is logged empty";
}

// Error number 0 returns 0 with no box and no line, yet the log file is still created empty.
TEST_F(GestionDeErrores, ErrorNumberZeroShowsAndWritesNothing) {
    EXPECT_EQ(GestionErrores(RuntimeError(0, QStringLiteral("nada")), std::nullopt, QStringLiteral("Cfg")),
              0);
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_TRUE(QFileInfo::exists(rutaLog())) << "the log is still opened, so created";
    EXPECT_TRUE(leerArchivo(rutaLog()).isEmpty());
}

TEST_F(GestionDeErrores, TheLogFolderFollowsTheTemporaryFolderVariables) {
    const QString propia = carpeta.file(QStringLiteral("otra"));
    ASSERT_TRUE(QDir().mkpath(propia));
    // Blanks around the value are trimmed and a trailing separator added.
    qputenv("tmp", (QStringLiteral("  ") + propia + QStringLiteral(" ")).toUtf8());
    EXPECT_EQ(CarpetaLogErrores(), platform::withTrailingSeparator(propia))
        << "tmp, trimmed, when temp is set";
    // Saved here so restaurar can put them back at the end.
    const QByteArray temp = qgetenv("TEMP");
    const QByteArray home = qgetenv("BRELKATO_HOME");
    const QByteArray tmpdir = qgetenv("TMPDIR");
    const QString temporal = carpeta.file(QStringLiteral("temporal"));
    ASSERT_TRUE(QDir().mkpath(temporal));
    qputenv("TMPDIR", temporal.toUtf8());
    qputenv("BRELKATO_HOME", carpeta.path().toUtf8());
    qunsetenv("temp");
    qunsetenv("TEMP");
    // With neither temp nor TEMP set, tmp is not consulted even though it still holds propia; the
    // folder comes from TMPDIR instead.
    EXPECT_EQ(CarpetaLogErrores(), platform::withTrailingSeparator(temporal))
        << "without temp: the platform's temporary folder";
    EXPECT_NE(CarpetaLogErrores() + QStringLiteral("DVERR.LOG"),
              platform::dataFile(QStringLiteral("DVERR.LOG")))
        << "the handler's log and the data-access layer's stay apart";
    qputenv("temp", QByteArray("x"));
    qputenv("tmp", QByteArray("  "));
    // temp set while tmp holds only blanks also falls back to the TMPDIR folder.
    EXPECT_EQ(CarpetaLogErrores(), platform::withTrailingSeparator(temporal)) << "a blank tmp";
    restaurar("TEMP", temp);
    restaurar("BRELKATO_HOME", home);
    restaurar("TMPDIR", tmpdir);
}

// runTrapped runs the steps in order and hands the throw to the trap. Retry reruns the throwing
// step, so intentos reaches 2, and Ignore moves on to the next step. The run ends Completed.
TEST_F(GestionDeErrores, ATrappedRoutineActsOnTheAnswer) {
    int intentos = 0;
    bool siguiente = false;
    dialogos.answerMessage(platform::answer::Retry);
    dialogos.answerMessage(platform::answer::Ignore);
    const auto salida =
        platform::runTrapped(std::vector<platform::Step>{[&] {
                                                             ++intentos;
                                                             throw RuntimeError(5, QStringLiteral("x"));
                                                         },
                                                         [&] { siguiente = true; }},
                             TrampaGestionErrores(QStringLiteral("Prueba")));
    EXPECT_EQ(salida, platform::TrapOutcome::Completed);
    EXPECT_EQ(intentos, 2);
    EXPECT_TRUE(siguiente);
    // The error is built without a source, and the executable's name fills that place in the
    // title.
    EXPECT_EQ(dialogos.last().title, QStringLiteral("services_tests - Prueba Aviso al operador!!! - 2 "))
        << "an error the program raised itself names the program as its source";
}

namespace {

class ErrorDeGrabacion : public GestionDeErrores {
protected:
    // T_NULOS has a NOT NULL descripcion and a nullable int cantidad. The row inserted into
    // BRELKATO holds code '   1', which the duplicate test reuses. The connection opens only after
    // the tables exist.
    void SetUp() override {
        GestionDeErrores::SetUp();
        ejecutar(rutaPrincipal, QStringLiteral("CREATE TABLE T_NULOS (codigo char(4) NOT NULL PRIMARY KEY, "
                                               "descripcion varchar(50) NOT NULL, cantidad int NULL);"
                                               "INSERT INTO BRELKATO VALUES ('   1', 'Auto');"));
        conectarPrincipal();
    }

    // Saves one row as the maintenance window does; the failure of the save, if any.
    std::optional<RuntimeError> grabar(const QString& tabla,
                                       const std::vector<std::pair<QString, Value>>& valores) {
        ado::Recordset rs;
        QString sql = QStringLiteral("SELECT * FROM ") + tabla;
        // A dynamic, optimistic recordset over the whole table, so AddNew and Update write through
        // it.
        gDB().AbrirRecordset(sql, rs, nullptr, ado::adOpenDynamic, ado::adLockOptimistic);
        // tryStep returns the thrown RuntimeError, or nullopt when the save succeeds. The
        // recordset is closed in both cases, and the provider records stay on the connection for
        // the test to read.
        auto fallo = platform::tryStep([&] {
            rs.AddNew();
            for (const auto& [columna, valor] : valores)
                rs.Fields(columna) = valor;
            rs.Update();
        });
        rs.closeQuietly();
        return fallo;
    }
};

} // namespace

TEST_F(ErrorDeGrabacion, ADuplicateKeyShowsClaveDuplicadaAndClearsTheProviderErrors) {
    const auto fallo =
        grabar(QStringLiteral("BRELKATO"), {{QStringLiteral("codigo"), Value(QStringLiteral("   1"))},
                                            {QStringLiteral("descripcion"), Value(QStringLiteral("Otra"))}});
    ASSERT_TRUE(fallo);
    ASSERT_GT(gDB().gCnn.Errors().Count(), 0);
    // Read before the call, because the explained cases clear the records.
    const QString descripcion = gDB().gCnn.Errors().Item(0).Description;
    dialogos.answerMessage(platform::answer::OK);
    // Answer OK gives 0. The text joins native number 2627 with the first record's description and
    // adds the advice to change the key field.
    EXPECT_EQ(ErrorActualizarDatos(*fallo, QStringLiteral("codigo")), 0);
    EXPECT_EQ(dialogos.last().text,
              QStringLiteral("Descripcion del Error: 2627 - ") + descripcion +
                  QStringLiteral(
                      "\r\n\r\nLa grabacion se ha cancelado... Cambie el campo principal e intente grabar "
                      "nuevamente"));
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Clave Duplicada"));
    EXPECT_EQ(dialogos.last().icon, platform::Icon::Critical);
    EXPECT_EQ(dialogos.last().buttons, platform::Buttons::OK);
    EXPECT_EQ(gDB().gCnn.Errors().Count(), 0);
}

TEST_F(ErrorDeGrabacion, ANullIntoANotNullColumnShowsNulosNoPermitido) {
    const auto fallo =
        grabar(QStringLiteral("T_NULOS"), {{QStringLiteral("codigo"), Value(QStringLiteral("   9"))}});
    ASSERT_TRUE(fallo);
    ASSERT_GT(gDB().gCnn.Errors().Count(), 0);
    const QString descripcion = gDB().gCnn.Errors().Item(0).Description;
    dialogos.answerMessage(platform::answer::OK);
    EXPECT_EQ(ErrorActualizarDatos(*fallo, QStringLiteral("descripcion")), 0);
    // Unlike the duplicate text, no advice follows the description.
    EXPECT_EQ(dialogos.last().text, QStringLiteral("Descripcion del Error: 515 - ") + descripcion);
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Error en conversion de datos - NULOS NO PERMITIDO"));
    EXPECT_EQ(gDB().gCnn.Errors().Count(), 0);
}

TEST_F(ErrorDeGrabacion, AConversionErrorNamesTheField) {
    const auto fallo =
        grabar(QStringLiteral("T_NULOS"), {{QStringLiteral("codigo"), Value(QStringLiteral("   8"))},
                                           {QStringLiteral("cantidad"), Value(QStringLiteral("abc"))}});
    ASSERT_TRUE(fallo);
    // The save's error number itself, 3421, selects the conversion text. The field named is the
    // one passed in, not one taken from the error.
    EXPECT_EQ(fallo->Number, 3421);
    dialogos.answerMessage(platform::answer::OK);
    EXPECT_EQ(ErrorActualizarDatos(*fallo, QStringLiteral("cantidad")), 0);
    EXPECT_EQ(dialogos.last().text,
              QStringLiteral(
                  "Verifique las siguientes opciones: \r\n\r\n1) Ha ingresado letras donde debe ingresar "
                  "numeros\r\n\r\n2) Debe ingresar una fecha y el formato es incorrecto\r\n\r\nEn el campo: "
                  "cantidad"));
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Error en conversion de datos"));
}

TEST_F(ErrorDeGrabacion, NativeErrorTenTenIsAConversionErrorToo) {
    // A hand-made record with native 1010 takes the conversion path. Its title ends in a blank,
    // unlike the 3421 case, and the records are cleared.
    gDB().gCnn.Errors().assign(
        {ado::Error{-2147217913, 1010, QStringLiteral("22018"), QStringLiteral("x"), {}}});
    dialogos.answerMessage(platform::answer::OK);
    EXPECT_EQ(ErrorActualizarDatos(RuntimeError(-2147217913, QStringLiteral("x")), QStringLiteral("precio")),
              0);
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Error en conversion de datos "));
    EXPECT_TRUE(dialogos.last().text.endsWith(QStringLiteral("En el campo: precio")));
    EXPECT_EQ(gDB().gCnn.Errors().Count(), 0);
}

TEST_F(ErrorDeGrabacion, OtherErrorsGoToTheHandlerAsActualizarDatos) {
    struct Caso {
        int respuesta;
        int resultado;
    } casos[] = {{3, 3}, {4, 4}, {5, 5}, {2, 0}};
    for (const auto& c : casos) {
        // A provider error other than the explained ones, and an error without provider records.
        gDB().gCnn.Errors().assign(
            {ado::Error{-2147217900, 547, QStringLiteral("23000"), QStringLiteral("ref"), {}}});
        dialogos.answerMessage(c.respuesta);
        EXPECT_EQ(ErrorActualizarDatos(RuntimeError(-2147217900, QStringLiteral("ref"), QStringLiteral("P")),
                                       QStringLiteral("c")),
                  c.resultado);
        // Unexplained errors go to GestionErrores with the label "Actualizar Datos" and the
        // error's own source.
        EXPECT_EQ(dialogos.last().title, QStringLiteral("P - Actualizar Datos Aviso al operador!!! - 2 "));
        gDB().gCnn.Errors().Clear();
        dialogos.answerMessage(c.respuesta);
        // With no provider records at all, the same handler path and result follow.
        EXPECT_EQ(ErrorActualizarDatos(RuntimeError(91, QStringLiteral("obj")), QStringLiteral("c")),
                  c.resultado);
    }
}

TEST_F(ErrorDeGrabacion, DuplicateKeysOfAConstraintAndOfAUniqueIndexAreExplained) {
    // SQL Server's numbers: 2627 a primary key or unique constraint, 2601 a unique index. The
    // message names the number the server sent; numbers next to them are not duplicates.
    struct Caso {
        long nativo;
        bool duplicada;
    } casos[] = {{2627, true}, {2601, true}, {2600, false}, {2628, false}, {0, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nativo);
        // The second record, 3621, is present in every case and never makes a case a duplicate on
        // its own.
        gDB().gCnn.Errors().assign(
            {ado::Error{-2147217873, c.nativo, QStringLiteral("23000"), QStringLiteral("Cannot insert"), {}},
             ado::Error{-2147217873, 3621, QStringLiteral("01000"), QStringLiteral("terminated"), {}}});
        dialogos.answerMessage(c.duplicada ? platform::answer::OK : platform::answer::Abort);
        const auto respuesta = ErrorActualizarDatos(
            RuntimeError(-2147217873, QStringLiteral("Cannot insert")), QStringLiteral("c"));
        if (c.duplicada) {
            EXPECT_EQ(respuesta, 0);
            EXPECT_EQ(dialogos.last().title, QStringLiteral("Clave Duplicada"));
            EXPECT_EQ(dialogos.last().text,
                      QStringLiteral("Descripcion del Error: %1 - Cannot insert\r\n\r\nLa grabacion se ha "
                                     "cancelado... Cambie el campo principal e intente grabar nuevamente")
                          .arg(c.nativo));
            EXPECT_EQ(gDB().gCnn.Errors().Count(), 0);
        } else {
            EXPECT_EQ(respuesta, 3);
            EXPECT_TRUE(
                dialogos.last().title.endsWith(QStringLiteral("Actualizar Datos Aviso al operador!!! - 2 ")));
            // An unexplained error leaves both records on the connection.
            EXPECT_EQ(gDB().gCnn.Errors().Count(), 2) << "the records stay for the caller";
        }
    }
}

TEST_F(ErrorDeGrabacion, GrabaErrorAuxWritesOneRowWithTheRunningProgram) {
    data::DatosSesion().UsuarioLogeado = QStringLiteral("ana");
    // The 300-character description checks the cut to 250, and the program name passed in is not
    // what lands in Proceso.
    GrabaErrorAux(QStringLiteral("INSERT INTO X VALUES (1)"), QStringLiteral("otro programa"), 2627,
                  QString(300, u'd'));
    const auto guardadas =
        filas(rutaPrincipal,
              QStringLiteral("SELECT Proceso, FECHA, Error, Descripcion, sql, PC, Usuario FROM AUX_ERR"));
    ASSERT_EQ(guardadas.size(), 1u);
    EXPECT_EQ(guardadas[0][0], platform::executableName());
    // FECHA keeps two-digit date parts and only hours and minutes.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d$"))
                    .match(guardadas[0][1])
                    .hasMatch())
        << guardadas[0][1].toStdString();
    EXPECT_EQ(guardadas[0][2], QStringLiteral("2627"));
    EXPECT_EQ(guardadas[0][3], QString(250, u'd'));
    EXPECT_EQ(guardadas[0][4], QStringLiteral("INSERT INTO X VALUES (1)"));
    EXPECT_FALSE(guardadas[0][5].isEmpty());
    EXPECT_EQ(guardadas[0][6], QStringLiteral("ana"));
    // Writing the row shows no box.
    EXPECT_TRUE(dialogos.shown().empty());
}
