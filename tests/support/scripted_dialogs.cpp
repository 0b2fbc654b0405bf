/*
 * Test double for the operator dialogs: each dialog call records what was shown, then takes the
 * front of a first-in-first-out answer queue and checks that the answer's type fits that kind of
 * box. A missing or mismatched answer adds a non-fatal test failure and falls back to the
 * request's default answer for a message box, no value for input and file dialogs, and Rejected
 * for a modal window. Construction installs the object with platform::setDialogs, and destruction
 * reinstalls the instance that was current before it, so nested instances must be destroyed in
 * reverse order of creation.
 */
#include "scripted_dialogs.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace testing_support {

namespace {
// The innermost live instance, saved by each new instance as its predecessor; null when none
// exists, which is what the first instance restores.
platform::OperatorDialogs* currentDialogs = nullptr;

ScriptedDialogs::Shown box(ScriptedDialogs::Kind kind, const QString& text, const QString& title) {
    ScriptedDialogs::Shown shown;
    shown.kind = kind;
    shown.text = text;
    shown.title = title;
    return shown;
}

const char* kindName(ScriptedDialogs::Kind kind) {
    switch (kind) {
    case ScriptedDialogs::Kind::Message:
        return "message box";
    case ScriptedDialogs::Kind::Input:
        return "input box";
    case ScriptedDialogs::Kind::File:
        return "file dialog";
    case ScriptedDialogs::Kind::SaveFile:
        return "save dialog";
    case ScriptedDialogs::Kind::Modal:
        return "modal window";
    }
    // Reached only for a value outside the enumerators, since every enumerator returns above.
    return "box";
}
} // namespace

ScriptedDialogs::ScriptedDialogs() : previous_(currentDialogs) {
    platform::setDialogs(this);
    currentDialogs = this;
}

ScriptedDialogs::~ScriptedDialogs() {
    platform::setDialogs(previous_);
    currentDialogs = previous_;
}

const ScriptedDialogs::Shown& ScriptedDialogs::last() const {
    // A static object, so the returned reference stays valid when the history is empty; the
    // failure is non-fatal and the test goes on reading empty text.
    static const Shown none = box(Kind::Message, {}, {});
    if (shown_.empty()) {
        ADD_FAILURE() << "no box was shown";
        return none;
    }
    return shown_.back();
}

void ScriptedDialogs::clear() {
    answers_.clear();
    shown_.clear();
}

template <typename T> std::optional<T> ScriptedDialogs::next(const Shown& box) {
    // Recorded before the queue is checked, so unanswered and mismatched boxes still appear in
    // shown().
    shown_.push_back(box);
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected " << kindName(box.kind) << " \"" << box.text.toStdString()
                      << "\" (title \"" << box.title.toStdString() << "\")";
        return std::nullopt;
    }
    // The answer is consumed even when its type does not fit, so each later box still gets its own
    // queued answer.
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    if (auto* wanted = std::get_if<T>(&answer))
        return std::move(*wanted);
    ADD_FAILURE() << "the queued answer does not fit the " << kindName(box.kind) << " \""
                  << box.text.toStdString() << "\"";
    return std::nullopt;
}

int ScriptedDialogs::messageBox(const platform::MessageBoxRequest& request) {
    Shown shown = box(Kind::Message, request.text, request.title);
    shown.icon = request.icon;
    shown.buttons = request.buttons;
    shown.defaultButton = request.defaultButton;
    const auto answer = next<int>(shown);
    // With no usable answer, the program receives what its request names as the default.
    return answer ? *answer : request.defaultAnswer();
}

std::optional<QString> ScriptedDialogs::inputBox(const platform::InputBoxRequest& request) {
    Shown shown = box(Kind::Input, request.prompt, request.title);
    shown.hidden = request.hidden;
    const auto answer = next<InputAnswer>(shown);
    return answer ? answer->text : std::nullopt;
}

std::optional<QString> ScriptedDialogs::openFileDialog(const platform::FileDialogRequest& request) {
    // A file dialog has no text of its own, so its title is recorded in both fields.
    Shown shown = box(Kind::File, request.title, request.title);
    shown.filter = request.filter;
    shown.folder = request.folder;
    const auto answer = next<FileAnswer>(shown);
    return answer ? answer->path : std::nullopt;
}

std::optional<QString> ScriptedDialogs::saveFileDialog(const platform::FileDialogRequest& request) {
    Shown shown = box(Kind::SaveFile, request.title, request.title);
    shown.filter = request.filter;
    shown.folder = request.folder;
    const auto answer = next<FileAnswer>(shown);
    return answer ? answer->path : std::nullopt;
}

int ScriptedDialogs::showModal(QDialog& window) {
    // The script runs on the real window and its return value becomes the result code; with no
    // usable script the window is not driven at all and Rejected is returned.
    const auto script = next<ModalScript>(box(Kind::Modal, window.windowTitle(), window.windowTitle()));
    return script ? (*script)(window) : QDialog::Rejected;
}

} // namespace testing_support
