#pragma once

#include "../provider.h"

#include <QString>

struct sqlite3;

namespace ado::sqlite {

inline const QString providerSource = QStringLiteral("Brelkato SQLite Provider");

// The marker of the size checks' RAISE messages (see SqliteSession::installSizeChecks).
inline const QString sizeCheckMarker = QStringLiteral("brelkato:8152:");

// SQLite's failure of a call, reported as SQL Server reports the same failure: the native number
// the program tests (2627 duplicate key, 515 null, 547 reference or check, 8152 text too long,
// 208 missing table, 207 missing column, 102 syntax, 1222 lock time-out), its SQLSTATE and the ADO
// error number. Statement-ending failures carry SQL Server's closing notice (3621) as a second
// record, as SQL Server sends it.
detail::ProviderFailure failureOf(sqlite3* db, int resultCode);

// A failure of the provider itself (not of SQLite), e.g. a file that does not exist.
detail::ProviderFailure providerFailure(long native, const QString& sqlState, const QString& description,
                                        long number);

} // namespace ado::sqlite
