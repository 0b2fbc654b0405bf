/*
 * Tests two operator dialogs through ScriptedDialogs, which hands out queued answers instead of
 * showing real message and file boxes, and records what each box held. DialogoError must return
 * each queued answer in turn. Its box must use abort/retry/ignore buttons and a critical icon, and
 * its text must carry the error number, the calling routine's name and the error description.
 * DialogoArchivo must pass its title and filter to the file box and report either the chosen path
 * or a cancellation.
 */
#include "commonlib/dialogo_archivo.h"
#include "commonlib/utilidades.h"
#include "platform/error_styles.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

using testing_support::ScriptedDialogs;

TEST(DialogoError, ShowsTheErrorAndGivesTheOperatorsAnswer) {
    ScriptedDialogs scripted;
    // Three answers are queued, one for each DialogoError call below, and they are used in this
    // order.
    for (const int answer : {platform::AnswerRetry, platform::AnswerNext, platform::AnswerAbort})
        scripted.answerMessage(answer);
    const platform::RuntimeError error(-2147217900, QStringLiteral("Sintaxis incorrecta"),
                                       QStringLiteral("ADO"));
    const commonlib::Utilidades util;
    EXPECT_EQ(util.DialogoError(error, QStringLiteral("AbrirRecordset")), platform::AnswerRetry);
    EXPECT_EQ(util.DialogoError(error, QStringLiteral("AbrirRecordset")), platform::AnswerNext);
    EXPECT_EQ(util.DialogoError(error, QStringLiteral("AbrirRecordset")), platform::AnswerAbort);
    const auto& box = scripted.last();
    EXPECT_EQ(box.buttons, platform::Buttons::AbortRetryIgnore);
    EXPECT_EQ(box.icon, platform::Icon::Critical);
    EXPECT_TRUE(box.text.contains(QStringLiteral("-2147217900")));
    EXPECT_TRUE(box.text.contains(QStringLiteral("AbrirRecordset")));
    EXPECT_TRUE(box.text.contains(QStringLiteral("Sintaxis incorrecta")));
}

TEST(DialogoArchivo, GivesTheChosenPathOrCancelled) {
    ScriptedDialogs scripted;
    commonlib::DialogoArchivo dialogo;
    dialogo.TituloDialogo = QStringLiteral("Abrir base de datos");
    dialogo.FiltroDialogo = QStringLiteral("Base de datos|*.mdb");

    scripted.answerFile(QStringLiteral("/datos/empresa.mdb"));
    dialogo.MostrarAbrir();
    EXPECT_FALSE(dialogo.DialogoCancelado());
    EXPECT_EQ(dialogo.ArchivoElegido(), QStringLiteral("/datos/empresa.mdb"));
    EXPECT_EQ(scripted.last().title, QStringLiteral("Abrir base de datos"));
    EXPECT_EQ(scripted.last().filter, QStringLiteral("Base de datos|*.mdb"));

    // A nullopt answer is a cancelled box; the path chosen by the previous call must not carry
    // over into ArchivoElegido.
    scripted.answerFile(std::nullopt);
    dialogo.MostrarAbrir();
    EXPECT_TRUE(dialogo.DialogoCancelado());
    EXPECT_EQ(dialogo.ArchivoElegido(), QString());
}
