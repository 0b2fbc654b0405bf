#pragma once

#include <QDateTime>

#include <functional>

namespace platform {

// The workstation's date and time as the program reads it for the lines it logs. Tests install
// a clock of their own so that a written date can be checked against a known day.
QDateTime now();
using Clock = std::function<QDateTime()>;
// Installs the clock read from now on; an empty one restores the workstation's clock.
void setClock(Clock clock);

} // namespace platform
