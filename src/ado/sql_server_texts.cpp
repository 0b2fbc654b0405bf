/*
 * Builds the operator's failure text for one SqlServerText kind: each case puts the caller's
 * detail into the parentheses of a fixed SQL Server wording through QString::arg.
 */
#include "sql_server_texts.h"

namespace ado {

// DuplicateKey with detail "PK_Users" gives "Violation of PRIMARY KEY or UNIQUE constraint. Cannot
// insert duplicate key (PK_Users)." An empty detail leaves "()" in the text.
QString sqlServerText(SqlServerText which, const QString& detail) {
    switch (which) {
    case SqlServerText::DuplicateKey:
        return QStringLiteral(
                   "Violation of PRIMARY KEY or UNIQUE constraint. Cannot insert duplicate key (%1).")
            .arg(detail);
    case SqlServerText::DuplicateIndexKey:
        return QStringLiteral("Cannot insert duplicate key row with a unique index (%1).").arg(detail);
    case SqlServerText::NullNotAllowed:
        return QStringLiteral("Cannot insert the value NULL into a column that does not allow nulls (%1).")
            .arg(detail);
    case SqlServerText::ReferenceConflict:
        return QStringLiteral("The statement conflicted with a REFERENCE constraint (%1).").arg(detail);
    case SqlServerText::CheckConflict:
        return QStringLiteral("The statement conflicted with a CHECK constraint (%1).").arg(detail);
    case SqlServerText::Truncation:
        return QStringLiteral("String or binary data would be truncated (%1).").arg(detail);
    // Unlike the other texts, this one adds a reason after the SQL Server words.
    case SqlServerText::LockTimeout:
        return QStringLiteral("Lock request time out period exceeded: another workstation is writing to the "
                              "database (%1).")
            .arg(detail);
    case SqlServerText::InvalidObject:
        return QStringLiteral("Invalid object name (%1).").arg(detail);
    case SqlServerText::InvalidColumn:
        return QStringLiteral("Invalid column name (%1).").arg(detail);
    case SqlServerText::IncorrectSyntax:
        return QStringLiteral("Incorrect syntax (%1).").arg(detail);
    case SqlServerText::QueryTimeout:
        return QStringLiteral("Query timeout expired (%1).").arg(detail);
    case SqlServerText::ObjectExists:
        return QStringLiteral("There is already an object with that name in the database (%1).").arg(detail);
    }
    // Each enumerator has its own case, so only a value outside the named ones reaches here, and
    // it gets the detail unchanged.
    return detail;
}

} // namespace ado
