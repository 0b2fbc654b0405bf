#pragma once

#include "scripted_dialogs.h"

#include <deque>
#include <functional>

namespace testing_support {

// Puts the scripted dialogs behind a queue of actions, one per message box: each action runs when
// its box is shown, before the scripted answer is given. That is what another workstation does
// while the operator reads the message (ends its transaction, writes a row). A box without a
// queued action is only answered.
class DialogsWithActions final : public platform::OperatorDialogs {
public:
    explicit DialogsWithActions(ScriptedDialogs& scripted) : scripted_(scripted) {
        platform::setDialogs(this);
    }
    ~DialogsWithActions() override { platform::setDialogs(&scripted_); }
    DialogsWithActions(const DialogsWithActions&) = delete;
    DialogsWithActions& operator=(const DialogsWithActions&) = delete;

    // Queues the action for the next message box (an empty action does nothing).
    void onMessage(std::function<void()> action) { actions_.push_back(std::move(action)); }

    int messageBox(const platform::MessageBoxRequest& request) override {
        if (!actions_.empty()) {
            const auto action = std::move(actions_.front());
            actions_.pop_front();
            if (action)
                action();
        }
        return scripted_.messageBox(request);
    }
    std::optional<QString> inputBox(const platform::InputBoxRequest& request) override {
        return scripted_.inputBox(request);
    }
    std::optional<QString> openFileDialog(const platform::FileDialogRequest& request) override {
        return scripted_.openFileDialog(request);
    }
    int showModal(QDialog& window) override { return scripted_.showModal(window); }

private:
    ScriptedDialogs& scripted_;
    std::deque<std::function<void()>> actions_;
};

} // namespace testing_support
