#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace ado::pgsql {

// The collation the PostgreSQL scripts give every text column (database/postgresql/schema.sql):
// ICU, letter case ignored for every letter, accents counted. It is nondeterministic, and
// PostgreSQL 15 refuses LIKE and substring searches under such a collation; those operations
// are written under ICU's deterministic root collation instead, with the letter case folded.
inline constexpr const char* textCollationName = "brk_ci_as";

// Rewrites the SQL Server idioms that the program writes into PostgreSQL's dialect (the T-SQL
// text is read by tsql_tokens.h; the rewrites shared with the embedded database are in
// tsql_rewrites.h):
//  - table hints, "dbo." owners and the N of N'...' are dropped;
//  - "SELECT [DISTINCT] TOP n [PERCENT] ..." becomes "... LIMIT n";
//  - bracketed and quoted names lose their quotes when they are plain names, so that PostgreSQL
//    folds them as it folds the unquoted names of the scripts; a column alias keeps its quotes,
//    and so its letter case ("AS [Código]" -> AS "Código");
//  - "ISNULL(" becomes "COALESCE(", "REPLICATE(" "repeat(", "getDate()" LOCALTIMESTAMP, "LEN(x)" the length
//  of x without
//    its trailing blanks, "CHARINDEX(a, b[, start])" the position of a in b without regard to
//    letter case (0 when it is not there), @@IDENTITY and SCOPE_IDENTITY() lastval();
//  - "CONVERT(type, value[, style])" and "CAST(value AS type)" name PostgreSQL's types; a date
//    style of CONVERT becomes to_char's picture (103 -> 'DD/MM/YYYY');
//  - "+" joining texts becomes "||": a chain of "+" with a text literal among its operands and
//    no number;
//  - "LIKE" matches as SQL Server's: a literal pattern becomes a regular expression (pg_like.h),
//    with its character sets, no escape character unless one is named, the text's trailing blanks
//    ignored; another pattern becomes ILIKE with no escape character; both blind to letter case
//    under ICU's root collation;
//  - the statements of a batch that SQL Server runs without ";" between them get it.
// Text inside literals and comments is never touched.
QString rewriteSql(const QString& sql);

// PostgreSQL folds the unquoted names of a statement to small letters, and names the result's
// columns so; SQL Server names them as the statement writes them. Each name that the statement
// writes (any letter case) takes the statement's spelling, the first one met; names the statement
// does not write ("SELECT *") take unwritten(their index) when it is given (the schema's spelling,
// pg_spellings.h), or stay as the server gives them.
QStringList namesAsWritten(const QString& sql, const QStringList& names,
                           const std::function<QString(qsizetype)>& unwritten = {});

} // namespace ado::pgsql
