#pragma once

#include "../provider.h"

#include <memory>

namespace ado::detail {

// Opens the embedded SQLite provider on an existing database file. A missing file fails the open
// (-2147467259): a mistyped path must not leave a new, empty database behind.
std::unique_ptr<Session> openSqliteSession(const QString& path);

} // namespace ado::detail
