/*
 * Turns SQLite failures into the error records SQL Server would send. failureOf takes the extended
 * code and message from the connection, or the generic text of the bare code when there is no
 * connection. mapFailure picks the native number, SQLSTATE, ADO number, description and whether
 * the failure ends the statement; a statement-ending failure gets a second 3621 record. The order
 * of tests in mapFailure matters: exact constraint codes first, then the size-check marker, then
 * the provider's own marked messages, then the broad primary classes.
 */
#include "sqlite_errors.h"

#include "ado/constants.h"
#include "ado/sql_server_texts.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <optional>

namespace ado::sqlite {

namespace {
// One mapped failure. endsStatement decides whether failureOf adds the 3621 closing record, and
// description becomes the first record's text.
struct Mapped {
    long native;
    const char* sqlState;
    long number;
    bool endsStatement;
    QString description;
};

// A failure raised by the provider's own functions and checks: "brelkato:<native>:<text>".
std::optional<Mapped> nativeOf(const QString& message) {
    // DotMatchesEverything lets a description that spans lines still match the "(.*)" capture.
    static const QRegularExpression marked(QStringLiteral("^brelkato:(\\d+):(.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const auto match = marked.match(message);
    if (!match.hasMatch())
        return std::nullopt;
    const long native = match.captured(1).toLong();
    // SQLSTATE by native number: 241 is 22007, 8115 is 22003, and every other number is 22018.
    const char* state = native == 241 ? "22007" : (native == 8115 ? "22003" : "22018");
    long number = errors::CantConvertValue;
    // 243, 281 and 102 are command failures in 42000 that do not end the statement; every other
    // marked number ends it. For example "brelkato:245:Conversion failed..." gives native 245,
    // SQLSTATE 22018, CantConvertValue, endsStatement true, and the text after the second colon.
    if (native == 243 || native == 281 || native == 102) {
        state = "42000";
        number = errors::CommandFailed;
    } else if (native == 8115 || native == 8152) {
        number = errors::DataOverflow;
    }
    return Mapped{native, state, number, native != 243 && native != 281 && native != 102, match.captured(2)};
}

Mapped mapFailure(int code, const QString& message) {
    // An extended code keeps its primary code in the low byte: SQLITE_CONSTRAINT_UNIQUE (2067) &
    // 0xff is SQLITE_CONSTRAINT (19).
    const int primary = code & 0xff;
    if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE)
        return {2627, "23000", errors::IntegrityViolation, true,
                sqlServerText(SqlServerText::DuplicateKey, message)};
    if (code == SQLITE_CONSTRAINT_NOTNULL)
        return {515, "23000", errors::IntegrityViolation, true,
                sqlServerText(SqlServerText::NullNotAllowed, message)};
    if (code == SQLITE_CONSTRAINT_FOREIGNKEY)
        return {547, "23000", errors::IntegrityViolation, true,
                sqlServerText(SqlServerText::ReferenceConflict, message)};
    if (code == SQLITE_CONSTRAINT_CHECK)
        return {547, "23000", errors::IntegrityViolation, true,
                sqlServerText(SqlServerText::CheckConflict, message)};
    // Must precede nativeOf. The marker has nativeOf's shape and would otherwise map to SQLSTATE
    // 22018 without the truncation text. The text after the marker is given a "table " prefix.
    if (primary == SQLITE_CONSTRAINT && message.startsWith(sizeCheckMarker))
        return {8152, "22001", errors::DataOverflow, true,
                sqlServerText(SqlServerText::Truncation,
                              QStringLiteral("table ") + message.mid(sizeCheckMarker.size()))};
    // Errors raised through sqlite3_result_error arrive as SQLITE_ERROR, so they are caught here
    // before the SQLITE_ERROR branch reads the message.
    if (const auto native = nativeOf(message))
        return *native;
    if (primary == SQLITE_CORRUPT)
        return {824, "HY000", errors::ProviderFailure, false,
                QStringLiteral("El archivo de la base de datos está dañado (%1); restáurelo desde una copia "
                               "(brelkato-admin restaurar).")
                    .arg(message)};
    // Constraint failures with no more specific code or marker fall back to 547 with SQLite's own
    // message.
    if (primary == SQLITE_CONSTRAINT)
        return {547, "23000", errors::IntegrityViolation, true, message};
    // Busy and locked both report as a lock time-out, so the caller sees 1222 and the Timeout
    // number.
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return {1222, "HYT00", errors::Timeout, false, sqlServerText(SqlServerText::LockTimeout, message)};
    // For this and the open, permission and auth cases below, the native number is SQLite's
    // primary code itself, not a SQL Server number.
    if (primary == SQLITE_NOTADB)
        return {primary, "08001", errors::ProviderFailure, false,
                QStringLiteral("El archivo no es una base de datos SQLite.")};
    if (primary == SQLITE_CANTOPEN || primary == SQLITE_PERM)
        return {
            primary, "08001", errors::ProviderFailure, false,
            QStringLiteral("No se pudo abrir el archivo de la base de datos: falta el archivo o el permiso "
                           "de este usuario para usarlo (%1).")
                .arg(message)};
    if (primary == SQLITE_AUTH)
        return {primary, "08001", errors::ProviderFailure, false, message};
    if (primary == SQLITE_READONLY)
        return {primary, "HY000", errors::ProviderFailure, false,
                QStringLiteral("No se puede escribir en la base de datos: el archivo, su carpeta o su diario "
                               "(-wal, -shm) son de solo lectura para este usuario.")};
    // Plain SQLite errors are told apart only by their message text, in this order; anything
    // unmatched keeps SQLite's message under native number 1 (the primary code).
    if (primary == SQLITE_ERROR) {
        if (message.startsWith(QLatin1String("no such table")) ||
            message.startsWith(QLatin1String("no such view")))
            return {208, "42S02", errors::ObjectNotFound, false,
                    sqlServerText(SqlServerText::InvalidObject, message)};
        if (message.startsWith(QLatin1String("no such function: ")))
            return {
                195, "42000", errors::CommandFailed, false,
                QStringLiteral("'%1' is not a recognized built-in function name in the embedded database.")
                    .arg(message.mid(18))};
        if (message.startsWith(QLatin1String("no such column")))
            return {207, "42S22", errors::CommandFailed, false,
                    sqlServerText(SqlServerText::InvalidColumn, message)};
        // Matched anywhere in the message, unlike the prefix tests above.
        if (message.contains(QLatin1String("already exists")))
            return {2714, "42S01", errors::CommandFailed, false,
                    sqlServerText(SqlServerText::ObjectExists, message)};
        if (message.contains(QLatin1String("syntax error")) ||
            message.startsWith(QLatin1String("incomplete input")))
            return {102, "42000", errors::CommandFailed, false,
                    sqlServerText(SqlServerText::IncorrectSyntax, message)};
        return {primary, "42000", errors::CommandFailed, false, message};
    }
    // Any other code keeps its full extended value as the native number.
    return {code, "HY000", errors::ProviderFailure, false, message};
}
} // namespace

detail::ProviderFailure failureOf(sqlite3* db, int resultCode) {
    // With a connection, resultCode is not used: the connection's latest extended code and its
    // message are read instead.
    const int code = db ? sqlite3_extended_errcode(db) : resultCode;
    const QString message =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(resultCode));
    const Mapped mapped = mapFailure(code, message);
    std::vector<Error> records{Error{mapped.number, mapped.native, QString::fromLatin1(mapped.sqlState),
                                     mapped.description, providerSource}};
    // The closing notice reuses the failure's ADO number, so both records carry the same number.
    if (mapped.endsStatement)
        records.push_back(Error{mapped.number, 3621, QStringLiteral("01000"),
                                QStringLiteral("The statement has been terminated."), providerSource});
    return detail::ProviderFailure(mapped.number, std::move(records));
}

// Builds exactly one record, with no closing notice.
detail::ProviderFailure providerFailure(long native, const QString& sqlState, const QString& description,
                                        long number) {
    return detail::ProviderFailure(number, {Error{number, native, sqlState, description, providerSource}});
}

} // namespace ado::sqlite
