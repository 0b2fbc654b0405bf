/*
 * Holds one installed clock in a function-local static; now() calls it, or reads system time when
 * empty.
 */
#include "clock.h"

namespace platform {

namespace {
Clock& installedClock() {
    static Clock clock;
    return clock;
}
} // namespace

QDateTime now() {
    const Clock& clock = installedClock();
    return clock ? clock() : QDateTime::currentDateTime();
}

void setClock(Clock clock) {
    installedClock() = std::move(clock);
}

} // namespace platform
