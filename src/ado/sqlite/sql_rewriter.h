#pragma once

#include <QString>

namespace ado::sqlite {

// Rewrites the SQL Server idioms that the program writes into SQLite's dialect:
//  - table hints are dropped: "T with(nolock)", "WITH (NOLOCK, ROWLOCK)", the old "T (nolock)";
//  - "SELECT [DISTINCT] TOP n [PERCENT] ..." becomes "SELECT ... LIMIT n" at the end of that
//    select (PERCENT: the row count rounded up, as SQL Server does);
//  - "ISNULL(" becomes "IFNULL(" (SQLite reads ISNULL as an operator);
//  - "getDate()" becomes the local date and time;
//  - owners are dropped: "dbo.T", "[dbo].T", "db.dbo.T" -> "db.T";
//  - text columns of CREATE TABLE and ALTER TABLE ... ADD compare without regard to letter case
//    (COLLATE NOCASE is added unless the column names a collation).
// LEN and CHARINDEX are not rewritten: the session provides them as functions with SQL Server's
// meaning. Text inside literals, quoted and bracketed names, and comments is never touched.
QString rewriteSql(const QString& sql);

} // namespace ado::sqlite
