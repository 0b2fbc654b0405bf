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
//  - text compares without regard to letter case, as SQL Server's default collation does: text
//    columns of CREATE TABLE and ALTER TABLE ... ADD get COLLATE NOCASE unless they name a
//    collation, and text literals of queries and changes carry COLLATE NOCASE;
//  - N'...' literals lose their prefix.
// LEN and CHARINDEX are not rewritten: the session provides them as functions with SQL Server's
// meaning. Text inside literals, quoted and bracketed names, and comments is never touched.
QString rewriteSql(const QString& sql);

} // namespace ado::sqlite
