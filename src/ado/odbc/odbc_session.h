#pragma once

#include "../provider.h"

#include <memory>

namespace ado::detail {

// Opens the ODBC provider (unixODBC): statements go to the server unchanged, but to a PostgreSQL
// server (odbc::namesPostgreSql) rewritten into its dialect; every diagnostic record reaches
// Errors with its SQLSTATE and native number.
std::unique_ptr<Session> openOdbcSession(const QString& connectionString, const QString& userId,
                                         const QString& password);

} // namespace ado::detail
