/*
 * Checks the SQLite rewriter the same way. Each RewriteCase in the cases table becomes one
 * instance of the parameterized adoSqlRewriter test. That test passes the UTF-8 input to
 * ado::sqlite::rewriteSql, demands the exact expected text and prints the actual rewrite when they
 * differ. Unlike the PostgreSQL rewrite, this one keeps brackets, LEN and CHARINDEX, maps ISNULL
 * to IFNULL, and appends COLLATE BRK_CI_AS to text literals and text columns. It leaves statements
 * with an unclosed text or parenthesis as written.
 */
#include "ado/sqlite/sql_rewriter.h"

#include <gtest/gtest.h>

namespace {

// Same shape as the PostgreSQL suite's row. This one lives in its own file's anonymous namespace,
// so the two definitions do not collide.
struct RewriteCase {
    const char* name;
    const char* input;
    const char* expected;
};

// Shows only the case's name when Google Test prints a failing parameter.
void PrintTo(const RewriteCase& c, std::ostream* out) {
    *out << c.name;
}

// Fixture with no members; only the parameter type matters.
class adoSqlRewriter : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(adoSqlRewriter, RewritesSqlServerIdioms) {
    const RewriteCase& c = GetParam();
    // Kept in a variable so the failure message can print it whole, since a long expected text is
    // hard to compare by eye.
    const QString rewritten = ado::sqlite::rewriteSql(QString::fromUtf8(c.input));
    EXPECT_EQ(rewritten, QString::fromUtf8(c.expected)) << rewritten.toStdString();
}

const RewriteCase cases[] = {
    // Table hints.
    {"NolockHint", "SELECT * FROM T with(nolock) WHERE a=1", "SELECT * FROM T  WHERE a=1"},
    {"SeveralHints", "SELECT * FROM T WITH (NOLOCK, ROWLOCK)", "SELECT * FROM T "},
    {"HintWithoutWith", "SELECT * FROM T (nolock) WHERE a=1", "SELECT * FROM T  WHERE a=1"},
    {"IndexHint", "SELECT * FROM T WITH (INDEX(ix_a), NOLOCK)", "SELECT * FROM T "},
    {"HintOnUpdate", "UPDATE T WITH (UPDLOCK) SET a=1", "UPDATE T  SET a=1"},
    {"CommonTableExpressionKept", "WITH x AS (SELECT 1) SELECT * FROM x",
     "WITH x AS (SELECT 1) SELECT * FROM x"},
    {"InListKept", "SELECT * FROM T WHERE a IN (1, 2)", "SELECT * FROM T WHERE a IN (1, 2)"},
    {"LiteralKept", "SELECT 'with(nolock) TOP 1 dbo.x' FROM T",
     "SELECT 'with(nolock) TOP 1 dbo.x' COLLATE BRK_CI_AS FROM T"},
    // TOP.
    {"TopOne", "SELECT TOP 1 * FROM T WHERE a=1", "SELECT  * FROM T WHERE a=1 LIMIT 1"},
    {"TopBeforeOrderBy", "SELECT TOP 10 codigo FROM T ORDER BY codigo",
     "SELECT  codigo FROM T ORDER BY codigo LIMIT 10"},
    {"TopAfterDistinct", "SELECT DISTINCT TOP 5 a FROM T", "SELECT DISTINCT  a FROM T LIMIT 5"},
    {"TopInParentheses", "SELECT TOP (3) a FROM T", "SELECT  a FROM T LIMIT (3)"},
    {"TopBeforeATextNeverClosedIsLeftAsWritten", "SELECT TOP 1 a FROM T WHERE b = 'x''",
     "SELECT TOP 1 a FROM T WHERE b = 'x''"},
    {"TopParenthesisNeverClosedIsLeftAsWritten", "SELECT TOP (3 FROM T WHERE a = 1",
     "SELECT TOP (3 FROM T WHERE a = 1"},
    {"TopInSubquery", "SELECT * FROM T WHERE a IN (SELECT TOP 1 b FROM U ORDER BY b)",
     "SELECT * FROM T WHERE a IN (SELECT  b FROM U ORDER BY b LIMIT 1)"},
    {"TopBeforeSemicolon", "SELECT TOP 2 a FROM T;", "SELECT  a FROM T LIMIT 2;"},
    {"TopInBatch", "SELECT TOP 1 a FROM T\rINSERT INTO U VALUES (1)",
     "SELECT  a FROM T LIMIT 1\rINSERT INTO U VALUES (1)"},
    {"TopPercent", "SELECT TOP 50 PERCENT a FROM T ORDER BY a",
     "SELECT  a FROM T ORDER BY a LIMIT (SELECT CAST((COUNT(*) * (50) + 99.999999) / 100 AS INTEGER) FROM "
     "(SELECT  a FROM T ORDER BY a))"},
    {"TopInsideTopPercent", "SELECT TOP 100 PERCENT a FROM T WHERE b = (SELECT TOP 1 b FROM U)",
     "SELECT  a FROM T WHERE b = (SELECT  b FROM U LIMIT 1) LIMIT (SELECT CAST((COUNT(*) * (100) + "
     "99.999999) / "
     "100 AS INTEGER) FROM (SELECT  a FROM T WHERE b = (SELECT  b FROM U LIMIT 1)))"},
    {"ColumnNamedTopKept", "SELECT top_a FROM T", "SELECT top_a FROM T"},
    // Functions.
    {"IsNullFunction", "SELECT ISNULL(a, 0) FROM T", "SELECT IFNULL(a, 0) FROM T"},
    {"IsNullOperatorKept", "SELECT * FROM T WHERE a ISNULL", "SELECT * FROM T WHERE a ISNULL"},
    {"GetDate", "INSERT INTO T VALUES (getDate())", "INSERT INTO T VALUES (datetime('now','localtime'))"},
    {"TopPercentAfterOtherRewrites", "SELECT TOP 10 PERCENT a FROM dbo.T with(nolock) WHERE b = ISNULL(c, 0)",
     "SELECT  a FROM T  WHERE b = IFNULL(c, 0) LIMIT (SELECT CAST((COUNT(*) * (10) + 99.999999) / 100 AS "
     "INTEGER) "
     "FROM (SELECT  a FROM T  WHERE b = IFNULL(c, 0)))"},
    {"LenAndCharindexKept", "SELECT LEN(a), CHARINDEX(b, a) FROM T", "SELECT LEN(a), CHARINDEX(b, a) FROM T"},
    // Text literals compare without regard to letter case.
    {"LiteralAgainstExpression", "SELECT * FROM T WHERE LTRIM(RTRIM(a)) ='Admin'",
     "SELECT * FROM T WHERE LTRIM(RTRIM(a)) ='Admin' COLLATE BRK_CI_AS"},
    {"UnicodeLiteral", "UPDATE T SET a = N'Ñu' WHERE b = 'x'",
     "UPDATE T SET a = 'Ñu' COLLATE BRK_CI_AS WHERE b = 'x' COLLATE BRK_CI_AS"},
    {"DefaultInCreateKept", "CREATE TABLE T (a varchar(5) DEFAULT 'x')",
     "CREATE TABLE T (a varchar(5) COLLATE BRK_CI_AS DEFAULT 'x')"},
    {"LiteralsInBatchAfterCreate", "CREATE TABLE U (k int DEFAULT 'x')\rINSERT INTO U VALUES ('y')",
     "CREATE TABLE U (k int DEFAULT 'x')\rINSERT INTO U VALUES ('y' COLLATE BRK_CI_AS)"},
    // Owners.
    {"DboOwner", "SELECT * FROM dbo.T", "SELECT * FROM T"},
    {"BracketedOwner", "SELECT * FROM [dbo].[T]", "SELECT * FROM [T]"},
    {"DatabaseAndOwner", "SELECT * FROM DV.dbo.T", "SELECT * FROM DV.T"},
    {"DatabaseDefaultOwner", "SELECT * FROM DV..T", "SELECT * FROM DV.T"},
    {"BracketsKept", "SELECT [codigo] FROM [BRELKATO]", "SELECT [codigo] FROM [BRELKATO]"},
    // Case-blind text columns.
    {"CreateTableTextColumns",
     "CREATE TABLE T (a char(4) NOT NULL PRIMARY KEY, b varchar(50), c int, d nvarchar(10) COLLATE BINARY)",
     "CREATE TABLE T (a char(4) COLLATE BRK_CI_AS NOT NULL PRIMARY KEY, b varchar(50) COLLATE BRK_CI_AS, c "
     "int, "
     "d nvarchar(10) COLLATE BINARY)"},
    {"CreateTableWithConstraint", "CREATE TABLE T (a varchar(10), PRIMARY KEY (a))",
     "CREATE TABLE T (a varchar(10) COLLATE BRK_CI_AS, PRIMARY KEY (a))"},
    {"AlterTableAdd", "ALTER TABLE dbo.T ADD e varchar(20) NULL",
     "ALTER TABLE T ADD e varchar(20) COLLATE BRK_CI_AS NULL"},
    {"AlterTableAddNumberKept", "ALTER TABLE T ADD n int NOT NULL", "ALTER TABLE T ADD n int NOT NULL"},
    // Found by fuzzing: a text column whose length never closes crashed the rewrite.
    // Found by fuzzing: a line comment inside a chain of "+" keeps its line break.
    {"LineCommentInsideAConcatenation", "SELECT a -- nota\n + 'x' FROM T",
     "SELECT brk_add(a -- nota\n, 'x' COLLATE BRK_CI_AS) FROM T"},
    {"AlterTableAddUnclosedLengthKept", "ALTER TABLE T ADD Nota char(3", "ALTER TABLE T ADD Nota char(3"},
    {"CreateTableUnclosedLengthKept", "CREATE TABLE T (a varchar(3", "CREATE TABLE T (a varchar(3"},
};

// Names each instance after its case, so names must stay unique and be made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, adoSqlRewriter, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
