#pragma once

#include <QString>

#include <optional>

class QDialog;

namespace platform {

// Every message box, input box, file dialog and modal window of the program goes through this
// interface. The program wires the Qt implementation in at start; tests wire a scripted double.

enum class Buttons {
    OK = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5
};
enum class Icon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };

// Answer codes of a message box.
namespace answer {
inline constexpr int OK = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace answer

// The answer as the error logs write it ("Reintentar", "Ignorar", "Abortar", "Cancelar", "Sí",
// "No"); empty for OK and anything else.
QString answerLogText(int answer);

struct MessageBoxRequest {
    QString text;
    QString title;
    Buttons buttons = Buttons::OK;
    Icon icon = Icon::None;
    int defaultButton = 1; // 1, 2 or 3: which of the buttons is the default

    // The style number of the platform's message box: buttons + icon + (default button - 1) * 256.
    static MessageBoxRequest fromStyle(const QString& text, int style, const QString& title);
    // The answer of the default button (the one Enter presses).
    int defaultAnswer() const;
};

struct InputBoxRequest {
    QString prompt;
    QString title;
    QString defaultText;
    bool hidden = false; // the typed text is not shown (passwords)
};

struct FileDialogRequest {
    QString title;
    QString filter; // description, "|", pattern (several pairs may follow, joined by "|")
    QString folder; // for the save dialog, the proposed path: folder and file name
};

class OperatorDialogs {
public:
    virtual ~OperatorDialogs() = default;

    // Shows a message box and gives the answer code of the button pressed.
    virtual int messageBox(const MessageBoxRequest& request) = 0;
    // Shows an input box; the typed text, or std::nullopt when cancelled.
    virtual std::optional<QString> inputBox(const InputBoxRequest& request) = 0;
    // Shows the open-file dialog; the chosen path, or std::nullopt when cancelled.
    virtual std::optional<QString> openFileDialog(const FileDialogRequest& request) = 0;
    // Shows the save-file dialog (asking before replacing a file); the chosen path, or
    // std::nullopt when cancelled. Without a window system nothing is chosen.
    virtual std::optional<QString> saveFileDialog(const FileDialogRequest& request);
    // Shows a window modally and gives its result code once it is closed.
    virtual int showModal(QDialog& window) = 0;
};

// The process-wide dialogs. Until the program wires its own, boxes are written to the standard
// error stream and answered with their default button.
OperatorDialogs& dialogs();
// Installs the dialogs used from now on (not owned); nullptr restores the default.
void setDialogs(OperatorDialogs* dialogs);

// The platform's message box call: text, style number, title; gives the answer code.
int MsgBox(const QString& text, int style = 0, const QString& title = {});
int MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title, int defaultButton = 1);

} // namespace platform
