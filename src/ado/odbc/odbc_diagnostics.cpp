/*
 * Turns ODBC diagnostics into ADO Error records and throws them as a provider failure. diagnostics
 * reads a handle's records in order, adoNumberFor maps each SQLSTATE to an ADO number, and fail
 * picks one number for the whole failure before throwing. check calls fail for any return that is
 * neither success nor SQL_NO_DATA. StatementHandle allocates a statement on a connection and frees
 * it when it goes out of scope.
 */
#include "odbc_diagnostics.h"

#include "../provider.h"
#include "ado/constants.h"

namespace ado::odbc {

const QString odbcSource = QStringLiteral("Brelkato ODBC Provider");

const SQLWCHAR* wide(const QString& text) {
    return reinterpret_cast<const SQLWCHAR*>(text.utf16());
}

QString fromWide(const SQLWCHAR* text, qsizetype length) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// The ADO error number for a diagnostic, by its SQLSTATE.
long adoNumberFor(const QString& state) {
    if (state.startsWith(QLatin1String("23")))
        return errors::IntegrityViolation;
    if (state == u"42S02" || state == u"42P01")
        return errors::ObjectNotFound;
    if (state.startsWith(QLatin1String("42")) || state.startsWith(QLatin1String("37")))
        return errors::CommandFailed;
    if (state == u"22001")
        return errors::DataOverflow;
    if (state == u"HYT00" || state == u"HYT01")
        return errors::Timeout;
    return errors::ProviderFailure;
}

// Every diagnostic record of the handle, in order.
std::vector<Error> diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::vector<Error> records;
    // Record numbers start at 1; the loop stops at the first call that does not succeed, which
    // SQL_NO_DATA marks after the last record.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[4096] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, message,
                                            static_cast<SQLSMALLINT>(std::size(message)), &length);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        const QString sqlState = fromWide(state, 5);
        // length is the full message size even when the message was cut short; it is capped at
        // 4095 units, the buffer less its terminator.
        const qsizetype shown = std::min<qsizetype>(length, static_cast<qsizetype>(std::size(message)) - 1);
        records.push_back(Error{adoNumberFor(sqlState), static_cast<long>(native), sqlState,
                                fromWide(message, shown), odbcSource});
    }
    return records;
}

[[noreturn]] void fail(SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    std::vector<Error> records = diagnostics(type, handle);
    if (records.empty())
        records.push_back(Error{errors::ProviderFailure, 0, QStringLiteral("HY000"),
                                QStringLiteral("ODBC call %1 failed.").arg(QLatin1String(what)), odbcSource});
    // The first record that is an error (not a warning) decides the number.
    long number = records.front().Number;
    // SQLSTATE class 01 is a warning; if every record is one, the first record's number stays.
    for (const Error& record : records)
        if (!record.SQLState.startsWith(QLatin1String("01"))) {
            number = record.Number;
            break;
        }
    throw detail::ProviderFailure(number, std::move(records));
}

void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    if (!ok(rc) && rc != SQL_NO_DATA)
        fail(type, handle, what);
}

StatementHandle::StatementHandle(SQLHDBC connection) {
    if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle)))
        fail(SQL_HANDLE_DBC, connection, "SQLAllocHandle");
}

StatementHandle::~StatementHandle() {
    if (handle != SQL_NULL_HSTMT) {
        SQLFreeStmt(handle, SQL_CLOSE);
        SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }
}

} // namespace ado::odbc
