// Fuzz target of the rewriter of T-SQL into SQLite's dialect: any text is rewritten without a
// crash, a hang or a sanitizer report, and every string literal of it reaches the rewrite with its
// contents unchanged.
#include "tsql_fuzz_checks.h"

#include "ado/sqlite/sql_rewriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString sql = tsql_fuzz::textOf(data, size);
    const QString rewritten = ado::sqlite::rewriteSql(sql);
    tsql_fuzz::checkLiteralsKept(sql, rewritten, tsql_fuzz::Blanks::Kept);
    (void)ado::sqlite::unsupportedIdiom(sql);
    return 0;
}
