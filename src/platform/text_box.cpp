/*
 * Turns Qt key events into the platform's numeric key code and shift state, which the program's
 * key handlers test. Keys that have no platform code give 0.
 */
#include "text_box.h"

#include <QKeyEvent>

namespace platform {

int keyCodeOf(const QKeyEvent& event) {
    const int key = event.key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return keycode::F1 + (key - Qt::Key_F1);
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    switch (key) {
    case Qt::Key_Backspace:
        return keycode::Back;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Backtab. It is reported as Tab, and shiftStateOf() carries the Shift.
    case Qt::Key_Backtab:
        return keycode::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return keycode::Return;
    case Qt::Key_Escape:
        return keycode::Escape;
    case Qt::Key_PageUp:
        return keycode::PageUp;
    case Qt::Key_PageDown:
        return keycode::PageDown;
    case Qt::Key_End:
        return keycode::End;
    case Qt::Key_Home:
        return keycode::Home;
    case Qt::Key_Left:
        return keycode::Left;
    case Qt::Key_Up:
        return keycode::Up;
    case Qt::Key_Right:
        return keycode::Right;
    case Qt::Key_Down:
        return keycode::Down;
    case Qt::Key_Insert:
        return keycode::Insert;
    case Qt::Key_Delete:
        return keycode::Delete;
    case Qt::Key_Space:
        return 32;
    default:
        return 0;
    }
}

int shiftStateOf(const QKeyEvent& event) {
    int state = 0;
    // The bits add up: Shift with Ctrl gives 3.
    if (event.modifiers() & Qt::ShiftModifier)
        state |= 1;
    if (event.modifiers() & Qt::ControlModifier)
        state |= 2;
    if (event.modifiers() & Qt::AltModifier)
        state |= 4;
    return state;
}

} // namespace platform
