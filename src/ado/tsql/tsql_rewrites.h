#pragma once

// The rewrites of T-SQL text that every other database needs alike, on the tokens of
// tsql_tokens.h. Each provider's rewriter runs the ones it needs and adds its own dialect.

#include "tsql_tokens.h"

#include <vector>

namespace ado::tsql {

// Drops table hints: "T with(nolock)", "WITH (NOLOCK, ROWLOCK)", "WITH (INDEX(ix), NOLOCK)" and
// the old form without WITH, "T (nolock)".
void dropTableHints(std::vector<Token>& tokens);

// Drops owners: "dbo.T", "[dbo].T", "db.dbo.T" -> "db.T", "db..T" -> "db.T".
void dropOwners(std::vector<Token>& tokens);

// N'...' literals lose their prefix.
void dropUnicodePrefixes(std::vector<Token>& tokens);

// How the LIMIT that replaces TOP is written for a database.
struct LimitStyle {
    // The alias a derived table needs ("" where the database takes none).
    QString derivedTableAlias;
};

// "SELECT [DISTINCT] TOP n [PERCENT] ..." becomes "SELECT ... LIMIT n" at the end of that select
// (PERCENT: the row count rounded up, as SQL Server does); a branch of a UNION with its own TOP
// becomes a subquery "SELECT * FROM (SELECT ... LIMIT n)". The clause is one token.
void rewriteTop(std::vector<Token>& tokens, const LimitStyle& style);

} // namespace ado::tsql
