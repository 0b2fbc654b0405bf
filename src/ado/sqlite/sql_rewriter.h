#pragma once

#include <QString>

namespace ado::sqlite {

// Rewrites the SQL Server idioms that the program writes into SQLite's dialect (the T-SQL text is
// read by tsql_tokens.h, and the rewrites every other database shares are in tsql_rewrites.h;
// what is written here is SQLite's):
//  - table hints are dropped: "T with(nolock)", "WITH (NOLOCK, ROWLOCK)", the old "T (nolock)";
//  - "SELECT [DISTINCT] TOP n [PERCENT] ..." becomes "SELECT ... LIMIT n" at the end of that
//    select (PERCENT: the row count rounded up, as SQL Server does); a branch of a UNION with its
//    own TOP becomes a subquery "SELECT * FROM (SELECT ... LIMIT n)";
//  - "ISNULL(" becomes "IFNULL(" (SQLite reads ISNULL as an operator);
//  - "getDate()" becomes the local date and time;
//  - "CONVERT(type, value[, style])" and "CAST(value AS type)" become brk_convert('type', value
//    [, style]); "+" becomes brk_add (texts are joined); @@IDENTITY and SCOPE_IDENTITY() the last
//    rowid;
//  - owners are dropped: "dbo.T", "[dbo].T", "db.dbo.T" -> "db.T";
//  - text compares as the suite's server does (text_collation.h): text columns of CREATE TABLE
//    and ALTER TABLE ... ADD get the program's collation unless they name one, text literals of
//    queries and changes carry it, and COLLATE NOCASE is read as it;
//  - N'...' literals lose their prefix.
// LEN and CHARINDEX are not rewritten: the session provides them as functions with SQL Server's
// meaning. Text inside literals, quoted and bracketed names, and comments is never touched.
QString rewriteSql(const QString& sql);

// The first SQL Server construct of the text that the embedded database cannot run ("CROSS
// APPLY", "PIVOT", "FOR XML", a variable "@x" ...), empty when there is none.
QString unsupportedIdiom(const QString& sql);

} // namespace ado::sqlite
