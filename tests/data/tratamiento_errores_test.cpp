/*
 * Checks TratamientoErrores, which shows an error to the operator and returns the answer. The box
 * shows the error number and trimmed description, titled with the error's source and the routine,
 * or the program name when there is no source. After each answer it appends one Windows-1252 line
 * to the gLogErr file, holding the time, the routine, the message and the answer in words. The
 * fixture's log reads that whole file, answers are queued on the fixture's dialogos, and the clock
 * is pinned so the time in the line is known. An error number of 0 shows nothing and writes
 * nothing.
 */
#include "base_prueba.h"

#include "platform/clock.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <gtest/gtest.h>

using data::gDB;
using namespace data_testing;
using platform::RuntimeError;
using platform::Value;

namespace {
class TratamientoErrores : public BaseDePrueba {
protected:
    QByteArray log() {
        QFile file(gDB().gLogErr);
        // A missing or unreadable file reads as empty, so a test can tell "no line written" from a
        // failed read.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};
} // namespace

TEST_F(TratamientoErrores, ShowsTheErrorAndAppendsAByteExactLine) {
    // A day whose day and month differ, so the month-first order of the log's date shows.
    platform::setClock([] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2)); });
    // The guard restores the system clock when the test ends, even if an assertion returns early.
    const auto relojDelEquipo = qScopeGuard([] { platform::setClock({}); });
    dialogos.answerMessage(platform::answer::Ignore);
    const RuntimeError error(-2147217865, QStringLiteral("  La tabla no existe  "),
                             QStringLiteral("Proveedor"));
    // The Ignore answer queued above comes back as 5. The routine name passed here appears in both
    // the title and the log line.
    EXPECT_EQ(gDB().TratamientoErrores(error, std::nullopt, Value(QStringLiteral("AbrirRecordset"))), 5);
    const auto& caja = dialogos.last();
    // The description's surrounding spaces are trimmed: "  La tabla no existe  " is shown as "La
    // tabla no existe".
    EXPECT_EQ(caja.text, QStringLiteral("Ha ocurrido el Siguiente Error (-2147217865) La tabla no existe"));
    EXPECT_EQ(caja.title, QStringLiteral("Proveedor - AbrirRecordset Aviso al operador!!! - 5 "));
    EXPECT_EQ(caja.buttons, platform::Buttons::AbortRetryIgnore);
    EXPECT_EQ(caja.icon, platform::Icon::Critical);

    const QByteArray linea = log();
    const QRegularExpression forma(
        QStringLiteral("^\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d Rutina: - AbrirRecordset Mensaje Ha "
                       "ocurrido el Siguiente Error "
                       "\\(-2147217865\\) La tabla no existe Respondi\\x{F3} : Ignorar\\r\\n$"));
    EXPECT_TRUE(forma.match(QString::fromLatin1(linea)).hasMatch()) << linea.toStdString();
    EXPECT_TRUE(linea.contains("Respondi\xF3 : ")) << "the log is written in Windows-1252";
    // For 7 March 2024 the line starts 03-07-2024, month first, followed by 09:05:02 and CR LF.
    EXPECT_EQ(linea,
              QByteArray("03-07-2024 09:05:02 Rutina: - AbrirRecordset Mensaje Ha ocurrido el "
                         "Siguiente Error (-2147217865) La tabla no existe Respondi\xF3 : Ignorar\r\n"));
}

TEST_F(TratamientoErrores, AnswersAndTheirLogTexts) {
    struct Caso {
        int botones;
        int respuesta;
        const char* texto;
    } casos[] = {{2, 3, "Abortar"}, {2, 4, "Reintentar"}, {4, 6, "S\xC3\xAD"},
                 {4, 7, "No"},      {1, 2, "Cancelar"},   {0, 1, ""}};
    for (const auto& c : casos) {
        dialogos.answerMessage(c.respuesta);
        EXPECT_EQ(gDB().TratamientoErrores(RuntimeError(13, QStringLiteral("Type mismatch")), c.botones),
                  c.respuesta);
        EXPECT_EQ(static_cast<int>(dialogos.last().buttons), c.botones);
    }
    // The log is decoded as Latin-1 to match its Windows-1252 bytes. The expected words are built
    // from UTF-8, so "Sí" compares equal. Six calls must leave exactly six lines, in call order.
    const QStringList lineas = QString::fromLatin1(log()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(
            lineas[i].endsWith(QStringLiteral(" Rutina:  Mensaje Ha ocurrido el Siguiente Error (13) Type "
                                              "mismatch Respondi\u00F3 : ") +
                               QString::fromUtf8(casos[i].texto)))
            << lineas[i].toStdString();
    EXPECT_EQ(dialogos.last().title, QStringLiteral("data_tests Aviso al operador!!! - 5 "))
        << "an error without a source names the program";
}

TEST_F(TratamientoErrores, NoErrorNoDialogNoLine) {
    EXPECT_EQ(gDB().TratamientoErrores(RuntimeError(0, QString())), 0);
    EXPECT_TRUE(dialogos.shown().empty());
    // Error 0 is not treated as an error: no log file is even created.
    EXPECT_FALSE(QFile::exists(gDB().gLogErr));
}

TEST_F(TratamientoErrores, LogFollowsTheErrorFileProperty) {
    const QString otro = carpeta.file(QStringLiteral("otro.log"));
    // The ArchivoErrores property reads back the path just set, and the next line goes to that
    // file.
    gDB().setArchivoErrores(Value(otro));
    EXPECT_EQ(gDB().ArchivoErrores().toText(), otro);
    dialogos.answerMessage(platform::answer::Abort);
    gDB().TratamientoErrores(RuntimeError(5, QStringLiteral("x")));
    EXPECT_TRUE(QFile::exists(otro));

    // A log that cannot be written loses its line; the answer still comes back.
    gDB().setArchivoErrores(Value(carpeta.file(QStringLiteral("no/existe/err.log"))));
    dialogos.answerMessage(platform::answer::Retry);
    // Writing to a folder that does not exist fails, yet the Retry answer is still returned as 4.
    EXPECT_EQ(gDB().TratamientoErrores(RuntimeError(5, QStringLiteral("x"))), 4);
}
