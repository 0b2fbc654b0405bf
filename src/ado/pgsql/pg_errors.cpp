/*
 * Rewrites a PostgreSQL failure into the form SQL Server gives for the same failure. A lookup
 * turns a known SQLSTATE into SQL Server's native number, SQLSTATE, the ADO error number and a
 * text kind. The rewrite skips warning records of class 01 and maps the first other record, then
 * rebuilds the failure around it. If that first record's state is unknown, the failure is returned
 * untouched. A separate test tells which SQLSTATEs mean the server ended the session.
 */
#include "pg_errors.h"

#include "ado/constants.h"
#include "ado/sql_server_texts.h"

#include <QRegularExpression>

#include <optional>

namespace ado::pgsql {

namespace {
struct Mapped {
    long native;
    const char* sqlState;
    long number;
    SqlServerText text;
    // When true, the rewrite appends SQL Server's 3621 "statement has been terminated" notice.
    // Time-outs, missing objects and syntax errors set it false.
    bool endsStatement = true;
};

// PostgreSQL names the key of a primary key "<table>_pkey"; SQL Server tells a primary key or
// unique constraint (2627) from another unique index (2601). The scripts declare unique keys as
// constraints, whose index is named "<table>_<columns>_key".
bool isConstraintKey(const QString& message) {
    // Static, so the expression is built once. It captures the first double-quoted name in the
    // message: "orders_email_key" ends in _key and gives 2627, while "orders_email_idx" gives
    // 2601.
    static const QRegularExpression constraint(QStringLiteral("\"([^\"]*)\""));
    const auto match = constraint.match(message);
    // A message with no quoted name counts as a constraint key.
    if (!match.hasMatch())
        return true;
    const QString name = match.captured(1);
    return name.endsWith(QLatin1String("_pkey")) || name.endsWith(QLatin1String("_key"));
}

std::optional<Mapped> mapped(const Error& record) {
    const QString& state = record.SQLState;
    // 23505 is PostgreSQL's unique violation. Whether it becomes 2627 or 2601 depends only on the
    // key name in the message.
    if (state == u"23505")
        return isConstraintKey(record.Description)
                   ? Mapped{2627, "23000", errors::IntegrityViolation, SqlServerText::DuplicateKey}
                   : Mapped{2601, "23000", errors::IntegrityViolation, SqlServerText::DuplicateIndexKey};
    if (state == u"23502")
        return Mapped{515, "23000", errors::IntegrityViolation, SqlServerText::NullNotAllowed};
    if (state == u"23503")
        return Mapped{547, "23000", errors::IntegrityViolation, SqlServerText::ReferenceConflict};
    if (state == u"23514")
        return Mapped{547, "23000", errors::IntegrityViolation, SqlServerText::CheckConflict};
    if (state == u"22001")
        return Mapped{8152, "22001", errors::DataOverflow, SqlServerText::Truncation};
    if (state == u"55P03")
        return Mapped{1222, "HYT00", errors::Timeout, SqlServerText::LockTimeout, false};
    if (state == u"57014") // the command's time-out (statement_timeout), as SQL Server's client reports it
        return Mapped{0, "HYT00", errors::Timeout, SqlServerText::QueryTimeout, false};
    if (state == u"42P01")
        return Mapped{208, "42S02", errors::ObjectNotFound, SqlServerText::InvalidObject, false};
    if (state == u"42703")
        return Mapped{207, "42S22", errors::CommandFailed, SqlServerText::InvalidColumn, false};
    if (state == u"42601")
        return Mapped{102, "42000", errors::CommandFailed, SqlServerText::IncorrectSyntax, false};
    if (state == u"42P07")
        return Mapped{2714, "42S01", errors::CommandFailed, SqlServerText::ObjectExists, false};
    return std::nullopt;
}
} // namespace

bool endsTheSession(const QString& sqlState) {
    return sqlState == u"57P01" || sqlState == u"57P02" || sqlState == u"57P03";
}

detail::ProviderFailure asSqlServer(const detail::ProviderFailure& failure) {
    std::vector<Error> records = failure.records();
    for (Error& record : records) {
        // Warnings of class 01 come before the error and are left as they are.
        if (record.SQLState.startsWith(QLatin1String("01")))
            continue; // a notice before the error
        const auto known = mapped(record);
        // Only the first record that is not a warning is examined. If its state is unknown, the
        // whole failure is returned unchanged, even if later records are known.
        if (!known)
            return failure;
        record.NativeError = known->native;
        record.SQLState = QString::fromLatin1(known->sqlState);
        record.Number = known->number;
        // The description becomes SQL Server's text built around the server's own message,
        // trimmed.
        record.Description = sqlServerText(known->text, record.Description.trimmed());
        const QString source = record.Source;
        if (known->endsStatement)
            records.push_back(Error{known->number, 3621, QStringLiteral("01000"),
                                    QStringLiteral("The statement has been terminated."), source});
        return detail::ProviderFailure(known->number, std::move(records));
    }
    // A failure holding only warnings, or no records, is returned unchanged.
    return failure;
}

} // namespace ado::pgsql
