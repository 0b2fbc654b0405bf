// Fuzz target of the rewriter of T-SQL into PostgreSQL's dialect: any text is rewritten without a
// crash, a hang or a sanitizer report, and every string literal of it reaches the rewrite with its
// contents unchanged (a literal compared in a condition may lose its trailing blanks, as SQL
// Server ignores them there; a LIKE pattern written as a literal becomes a regular expression).
#include "tsql_fuzz_checks.h"

#include "ado/pgsql/pg_rewriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString sql = tsql_fuzz::textOf(data, size);
    const QString rewritten = ado::pgsql::rewriteSql(sql);
    tsql_fuzz::checkLiteralsKept(sql, rewritten, tsql_fuzz::Blanks::MayBeTrimmed,
                                 tsql_fuzz::LikePatterns::Translated);
    (void)ado::pgsql::namesAsWritten(sql, {QStringLiteral("codigo"), QStringLiteral("Descripcion")});
    return 0;
}
