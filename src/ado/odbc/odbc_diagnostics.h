#pragma once

#include "ado/error.h"

#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace ado::odbc {

extern const QString odbcSource;

const SQLWCHAR* wide(const QString& text);
QString fromWide(const SQLWCHAR* text, qsizetype length);

// The ADO error number for a diagnostic, by its SQLSTATE class.
long adoNumberFor(const QString& state);

// Every diagnostic record of the handle, in order, as Errors records.
std::vector<Error> diagnostics(SQLSMALLINT type, SQLHANDLE handle);

// Raises the handle's diagnostics as a provider failure; the first record that is an error (not
// a warning) decides the ADO number.
[[noreturn]] void fail(SQLSMALLINT type, SQLHANDLE handle, const char* what);

inline bool ok(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// fail() unless the call succeeded or found no data.
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what);

// A statement handle freed on every path.
struct StatementHandle {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    explicit StatementHandle(SQLHDBC connection);
    ~StatementHandle();
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
};

} // namespace ado::odbc
