#pragma once

#include <QString>

namespace ado {

// SQL Server's texts for the failures the program explains to the operator, as the providers of
// other databases write them: SQL Server's words, then the database's own detail in parentheses.
enum class SqlServerText {
    DuplicateKey,      // 2627
    DuplicateIndexKey, // 2601
    NullNotAllowed,    // 515
    ReferenceConflict, // 547
    CheckConflict,     // 547
    Truncation,        // 8152
    LockTimeout,       // 1222
    InvalidObject,     // 208
    InvalidColumn,     // 207
    IncorrectSyntax,   // 102
    ObjectExists,      // 2714
    QueryTimeout,      // the client's HYT00
};

QString sqlServerText(SqlServerText which, const QString& detail);

} // namespace ado
