#pragma once

#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>

class QEvent;
class QWidget;

namespace platform {

// An operator does not wait for the program: a key pressed twice, a click while a save still runs.
// The events the program processes after opening a recordset would hand such input to the window
// while its command is still going, and the window would enter the command again. While a command
// of the window runs, its keys and clicks are held here; when the command has ended they are handed
// to the window in the order they came, so each acts on the window as the command left it.
class HeldInput final : public QObject {
public:
    explicit HeldInput(QWidget& window);
    ~HeldInput() override;
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

    // Marks a command running for as long as it lives; commands started from within a command
    // (a query from a save) count as the same command.
    class Command {
    public:
        explicit Command(HeldInput& held);
        ~Command();
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

    private:
        HeldInput& held_;
    };

    bool running() const { return depth_ > 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Held {
        QPointer<QWidget> receiver;
        std::unique_ptr<QEvent> event;
    };
    // Asks the event loop to hand back the next held event, ahead of whatever came after it.
    void scheduleHandBack();
    void handBackNext();

    QWidget& window_;
    int depth_ = 0;
    std::deque<Held> held_;
    bool scheduled_ = false;
};

} // namespace platform
