#pragma once

#include "platform/operator_dialogs.h"

#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QDialog;

namespace testing_support {

// The operator-dialog double: records every box the program shows and answers it from a queue
// that the test fills beforehand. A box nobody queued an answer for fails the test, naming its
// text, and is answered with its default button so the program can go on.
class ScriptedDialogs final : public platform::OperatorDialogs {
public:
    enum class Kind { Message, Input, File, SaveFile, Modal };

    struct Shown {
        Kind kind = Kind::Message;
        QString text; // message text or input prompt; the window's title for a modal window
        QString title;
        platform::Icon icon = platform::Icon::None;
        platform::Buttons buttons = platform::Buttons::OK;
        int defaultButton = 1;
        bool hidden = false;
        QString filter;
        QString folder; // of a file dialog: the folder, or for the save dialog the proposed path
    };

    using ModalScript = std::function<int(QDialog&)>;

    // Installs itself as the process-wide dialogs; restores the previous ones when destroyed.
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Queues the answer code of the next message box.
    void answerMessage(int answer) { answers_.emplace_back(answer); }
    // Queues the text typed into the next input box (std::nullopt: cancelled).
    void answerInput(std::optional<QString> text) { answers_.emplace_back(InputAnswer{std::move(text)}); }
    // Queues the path chosen in the next file dialog, open or save (std::nullopt: cancelled).
    void answerFile(std::optional<QString> path) { answers_.emplace_back(FileAnswer{std::move(path)}); }
    // Queues what the operator does in the next modal window; the script gives the result code.
    void answerModal(ModalScript script) { answers_.emplace_back(std::move(script)); }

    const std::vector<Shown>& shown() const { return shown_; }
    const Shown& last() const;
    // Answers queued but never asked for.
    std::size_t pending() const { return answers_.size(); }
    void clear();

    int messageBox(const platform::MessageBoxRequest& request) override;
    std::optional<QString> inputBox(const platform::InputBoxRequest& request) override;
    std::optional<QString> openFileDialog(const platform::FileDialogRequest& request) override;
    std::optional<QString> saveFileDialog(const platform::FileDialogRequest& request) override;
    int showModal(QDialog& window) override;

private:
    struct InputAnswer {
        std::optional<QString> text;
    };
    struct FileAnswer {
        std::optional<QString> path;
    };
    using Answer = std::variant<int, InputAnswer, FileAnswer, ModalScript>;

    template <typename T> std::optional<T> next(const Shown& box);

    std::deque<Answer> answers_;
    std::vector<Shown> shown_;
    platform::OperatorDialogs* previous_;
};

} // namespace testing_support
