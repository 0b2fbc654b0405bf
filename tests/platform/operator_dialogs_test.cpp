/*
 * Checks how a message-box request is built from a style number, and how the scripted dialog
 * double behaves. While alive, the double stands in for dialogs(), answers each box from queues
 * filled beforehand and records what was shown. When nothing was queued, it fails the test with
 * the box's text. The last test turns a pipe-separated file filter into Qt's form.
 */
#include "platform/operator_dialogs.h"
#include "platform/qt_operator_dialogs.h"
#include "support/scripted_dialogs.h"

#include <QDialog>
#include <QLabel>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace platform;
using testing_support::ScriptedDialogs;

TEST(OperatorDialogs, StyleNumberCarriesButtonsIconAndDefault) {
    // Yes/No + critical + second button default, as the connection-error question is asked.
    const auto request = MessageBoxRequest::fromStyle(QStringLiteral("t"), 4 + 16 + 256, QStringLiteral("T"));
    EXPECT_EQ(request.buttons, Buttons::YesNo);
    EXPECT_EQ(request.icon, Icon::Critical);
    EXPECT_EQ(request.defaultButton, 2);
    // The default button index picks the answer: the second button of Yes/No is No.
    EXPECT_EQ(request.defaultAnswer(), answer::No);
    // With no default flag the first button is the default, here Abort.
    EXPECT_EQ(MessageBoxRequest::fromStyle({}, 2 + 48, {}).defaultAnswer(), answer::Abort);
}

TEST(OperatorDialogs, DoubleRecordsEveryBoxAndAnswersFromItsQueue) {
    ScriptedDialogs scripted;
    scripted.answerMessage(answer::Retry);
    scripted.answerInput(QStringLiteral("secreto"));
    scripted.answerFile(std::nullopt);

    EXPECT_EQ(MsgBox(QStringLiteral("¿Reintentar?"), Buttons::AbortRetryIgnore, Icon::Exclamation,
                     QStringLiteral("Aviso al operador"), 2),
              answer::Retry);
    // The true in this request is recorded as hidden, as the check on the second shown entry
    // confirms.
    EXPECT_EQ(dialogs().inputBox({QStringLiteral("Clave"), QStringLiteral("Acceso"), {}, true}),
              QStringLiteral("secreto"));
    // A queued std::nullopt stands for a cancelled file dialog.
    EXPECT_EQ(dialogs().openFileDialog({QStringLiteral("Abrir"), QStringLiteral("Access|*.mdb"), {}}),
              std::nullopt);

    ASSERT_EQ(scripted.shown().size(), 3u);
    const auto& box = scripted.shown()[0];
    EXPECT_EQ(box.text, QStringLiteral("¿Reintentar?"));
    EXPECT_EQ(box.title, QStringLiteral("Aviso al operador"));
    EXPECT_EQ(box.icon, Icon::Exclamation);
    EXPECT_EQ(box.buttons, Buttons::AbortRetryIgnore);
    EXPECT_EQ(box.defaultButton, 2);
    EXPECT_TRUE(scripted.shown()[1].hidden);
    EXPECT_EQ(scripted.shown()[2].filter, QStringLiteral("Access|*.mdb"));
    // Zero pending shows that every queued answer was consumed.
    EXPECT_EQ(scripted.pending(), 0u);
}

TEST(OperatorDialogs, DoubleDrivesAModalWindow) {
    ScriptedDialogs scripted;
    QDialog window;
    window.setWindowTitle(QStringLiteral("Consulta..."));
    auto* label = new QLabel(&window);
    // The queued function runs in place of an event loop and receives the very dialog shown. Its
    // return value becomes showModal's result.
    scripted.answerModal([&](QDialog& shown) {
        EXPECT_EQ(&shown, &window);
        label->setText(QStringLiteral("elegido"));
        return static_cast<int>(QDialog::Accepted);
    });
    EXPECT_EQ(dialogs().showModal(window), QDialog::Accepted);
    EXPECT_EQ(label->text(), QStringLiteral("elegido"));
    EXPECT_EQ(scripted.last().title, QStringLiteral("Consulta..."));
}

TEST(OperatorDialogs, UnqueuedBoxFailsTheTestWithItsText) {
    // MsgBox with no queued answer must fail the test without stopping it, and the failure text
    // must contain the box's message.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs scripted;
            EXPECT_EQ(MsgBox(QStringLiteral("Usuario o Clave incorrecta"), 64, QStringLiteral("Atencion")),
                      answer::OK);
        },
        "Usuario o Clave incorrecta");
}

TEST(OperatorDialogs, DoubleRestoresThePreviousDialogs) {
    OperatorDialogs* before = &dialogs();
    {
        ScriptedDialogs scripted;
        EXPECT_EQ(&dialogs(), &scripted);
    }
    // Destroying the double puts back whatever dialogs() returned before it was made.
    EXPECT_EQ(&dialogs(), before);
}

TEST(OperatorDialogs, FileFilterBecomesQtFilter) {
    EXPECT_EQ(qtFileFilter(QStringLiteral("Base de datos Access|*.mdb")),
              QStringLiteral("Base de datos Access (*.mdb)"));
    // Each description|patterns pair becomes "description (patterns)", semicolons turn into
    // spaces, and pairs are joined by ";;".
    EXPECT_EQ(qtFileFilter(QStringLiteral("A|*.a;*.b|Todos|*.*")),
              QStringLiteral("A (*.a *.b);;Todos (*.*)"));
}
