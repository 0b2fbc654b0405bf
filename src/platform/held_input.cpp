#include "held_input.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace platform {

namespace {

bool isOperatorInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

bool isKey(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease;
}

QEvent::Type handBackEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

HeldInput::HeldInput(QWidget& window) : window_(window) {
    qApp->installEventFilter(this);
}

HeldInput::~HeldInput() {
    qApp->removeEventFilter(this);
}

HeldInput::Command::Command(HeldInput& held) : held_(held) {
    ++held_.depth_;
}

HeldInput::Command::~Command() {
    if (--held_.depth_ == 0)
        held_.scheduleHandBack();
}

bool HeldInput::eventFilter(QObject* watched, QEvent* event) {
    if (depth_ == 0 || !isOperatorInput(event->type()) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Only this window's own widgets: a message box or a query window the command opened is
    // another window and answers its keys at once.
    if (widget != &window_ && !window_.isAncestorOf(widget))
        return false;
    held_.push_back({widget, std::unique_ptr<QEvent>(event->clone())});
    return true;
}

bool HeldInput::event(QEvent* event) {
    if (event->type() != handBackEvent())
        return QObject::event(event);
    scheduled_ = false;
    handBackNext();
    return true;
}

void HeldInput::scheduleHandBack() {
    if (held_.empty() || scheduled_)
        return;
    scheduled_ = true;
    QCoreApplication::postEvent(this, new QEvent(handBackEvent()), Qt::HighEventPriority);
}

// One held event at a time, each once the one before has been dealt with: a key goes to the
// field that has the focus then (the command may have moved it, as a real key would find it); a
// click goes where it was made. Input held by a command this one starts comes after the rest.
void HeldInput::handBackNext() {
    if (depth_ > 0 || held_.empty())
        return;
    Held entry = std::move(held_.front());
    held_.pop_front();
    QWidget* receiver = entry.receiver;
    if (isKey(entry.event->type())) {
        QWidget* focus = QApplication::focusWidget();
        receiver = focus && (focus == &window_ || window_.isAncestorOf(focus)) ? focus : &window_;
    }
    if (receiver)
        QCoreApplication::sendEvent(receiver, entry.event.get());
    scheduleHandBack();
}

} // namespace platform
