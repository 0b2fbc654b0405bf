/*
 * Turns answer codes into log text, decodes the platform's style number into a MessageBoxRequest
 * and routes every box through one process-wide OperatorDialogs. Until setDialogs installs one, a
 * console implementation writes boxes to standard error and answers each with its default button.
 */
#include "operator_dialogs.h"

#include <QTextStream>

namespace platform {

QString answerLogText(int answer) {
    switch (answer) {
    case answer::Retry:
        return QStringLiteral("Reintentar");
    case answer::Ignore:
        return QStringLiteral("Ignorar");
    case answer::Abort:
        return QStringLiteral("Abortar");
    case answer::Cancel:
        return QStringLiteral("Cancelar");
    case answer::Yes:
        return QStringLiteral("Sí");
    case answer::No:
        return QStringLiteral("No");
    default:
        return {};
    }
}

MessageBoxRequest MessageBoxRequest::fromStyle(const QString& text, int style, const QString& title) {
    MessageBoxRequest request;
    request.text = text;
    request.title = title;
    // The low three bits pick the buttons, bits 4 to 6 the icon, bits 8 and 9 the default button:
    // style 292 (4 + 32 + 256) gives YesNo, Question and default button 2.
    request.buttons = static_cast<Buttons>(style & 0x7);
    request.icon = static_cast<Icon>(style & 0x70);
    request.defaultButton = ((style & 0x300) >> 8) + 1;
    return request;
}

int MessageBoxRequest::defaultAnswer() const {
    // One row per Buttons value and one column per default button; columns past a box's button
    // count repeat its last answer.
    static const int answers[][3] = {
        {answer::OK, answer::OK, answer::OK},           {answer::OK, answer::Cancel, answer::Cancel},
        {answer::Abort, answer::Retry, answer::Ignore}, {answer::Yes, answer::No, answer::Cancel},
        {answer::Yes, answer::No, answer::No},          {answer::Retry, answer::Cancel, answer::Cancel},
    };
    const int row = static_cast<int>(buttons);
    // Out-of-range values fall back to the first column and row; YesNo with default button 2 gives
    // No.
    const int column = defaultButton >= 1 && defaultButton <= 3 ? defaultButton - 1 : 0;
    return answers[row >= 0 && row <= 5 ? row : 0][column];
}

namespace {

// Without a window system: each box is written to standard error and takes its default answer.
class ConsoleDialogs final : public OperatorDialogs {
public:
    int messageBox(const MessageBoxRequest& request) override {
        QTextStream(stderr) << request.title << ": " << request.text << '\n';
        return request.defaultAnswer();
    }
    std::optional<QString> inputBox(const InputBoxRequest& request) override {
        QTextStream(stderr) << request.title << ": " << request.prompt << '\n';
        // Input boxes count as cancelled here, as do file dialogs, and modal windows give 0.
        return std::nullopt;
    }
    std::optional<QString> openFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    int showModal(QDialog&) override { return 0; }
};

OperatorDialogs* installed = nullptr;

} // namespace

std::optional<QString> OperatorDialogs::saveFileDialog(const FileDialogRequest&) {
    return std::nullopt;
}

OperatorDialogs& dialogs() {
    static ConsoleDialogs console;
    // The console dialogs serve whenever nothing is installed, including after
    // setDialogs(nullptr).
    return installed ? *installed : console;
}

void setDialogs(OperatorDialogs* dialogs) {
    installed = dialogs;
}

int MsgBox(const QString& text, int style, const QString& title) {
    return dialogs().messageBox(MessageBoxRequest::fromStyle(text, style, title));
}

int MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title, int defaultButton) {
    return dialogs().messageBox(MessageBoxRequest{text, title, buttons, icon, defaultButton});
}

} // namespace platform
