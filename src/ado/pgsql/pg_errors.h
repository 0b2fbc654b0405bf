#pragma once

#include "../provider.h"

namespace ado::pgsql {

// A PostgreSQL failure, reported as SQL Server reports the same failure: the first record that
// is an error gets the native number the program tests (2627 duplicate primary key or unique
// constraint, 2601 duplicate in another unique index, 515 null, 547 reference or check, 8152
// text too long, 1222 lock time-out, 208 missing table, 207 missing column, 102 syntax, 2714
// object already there), SQL Server's SQLSTATE, the ADO number, and SQL Server's text with the
// server's own in parentheses (sql_server_texts.h). Constraint failures carry SQL Server's
// closing notice (3621) as a last record, as SQL Server sends it. Other failures pass unchanged.
detail::ProviderFailure asSqlServer(const detail::ProviderFailure& failure);

// Whether the SQLSTATE says the server ended the session (administrator shutdown, crash,
// restart): the link is lost as when the network drops it.
bool endsTheSession(const QString& sqlState);

} // namespace ado::pgsql
