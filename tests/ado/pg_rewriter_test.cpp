/*
 * Checks the PostgreSQL rewriter against fixed T-SQL inputs. Each RewriteCase in the cases table
 * becomes one instance of the parameterized adoPgRewriter suite. Its single test passes the input
 * to ado::pgsql::rewriteSql as UTF-8 and demands the exact expected text, blanks included. The
 * table covers hints, owners, N'' literals, TOP, names, functions, "+" joins, LIKE, trailing
 * blanks of compared literals and batch separators. A separate plain test checks namesAsWritten,
 * which gives back the statement's own spelling of the column names the server reports in small
 * letters.
 */
#include "ado/pgsql/pg_rewriter.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: a name for the generated test, the T-SQL given to the rewriter, and the
// text it must return character for character, so a removed hint leaves its surrounding blanks, as
// in "SELECT  * ".
struct RewriteCase {
    // Becomes the test's name through the generator passed at instantiation, so it must be unique
    // in the table and hold only letters, digits and underscores, as Google Test requires.
    const char* name;
    const char* input;
    const char* expected;
};

// Google Test finds this through argument-dependent lookup, since it sits in the same namespace as
// RewriteCase. It prints only the case's name in failure messages instead of the raw bytes of the
// struct.
void PrintTo(const RewriteCase& c, std::ostream* out) {
    *out << c.name;
}

// Empty fixture; it exists only to carry the RewriteCase parameter type.
class adoPgRewriter : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(adoPgRewriter, RewritesSqlServerIdioms) {
    const RewriteCase& c = GetParam();
    // Both sides go through QString::fromUtf8, so accented letters such as Ñ in the byte literals
    // compare as the same characters the rewriter sees and returns.
    EXPECT_EQ(ado::pgsql::rewriteSql(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
}

// Builds the expected case folding at compile time by string-literal concatenation: FOLD("d")
// yields lower((d) COLLATE "und-x-icu"). This is how CHARINDEX's expected output wraps both the
// searched text and the text searched for. It is undefined right after the table so it does not
// reach later code.
#define FOLD(x) "lower((" x ") COLLATE \"und-x-icu\")"

const RewriteCase cases[] = {
    // Table hints, owners, N'' (the rewrites shared with the embedded database).
    {"NolockHint", "SELECT * FROM BRELKATO with(nolock) WHERE codigo='1'",
     "SELECT * FROM BRELKATO  WHERE codigo='1'"},
    {"HintsAndOwner", "SELECT * FROM dbo.T WITH (NOLOCK, ROWLOCK)", "SELECT * FROM T "},
    {"OldHintForm", "UPDATE T (rowlock) SET a=1", "UPDATE T  SET a=1"},
    {"UnicodeLiteral", "SELECT * FROM T WHERE d = N'Ñandú'", "SELECT * FROM T WHERE d = 'Ñandú'"},
    // Found by fuzzing: two literals stay two when the prefix between them goes.
    {"UnicodeLiteralRightAfterAnother", "SELECT N'a'N'b'", "SELECT 'a' 'b'"},
    {"LiteralKept", "SELECT 'with(nolock) TOP 1 dbo.x [y] ISNULL(' FROM T",
     "SELECT 'with(nolock) TOP 1 dbo.x [y] ISNULL(' FROM T"},
    // TOP.
    {"TopOne", "SELECT TOP 1 * FROM T WHERE a=1", "SELECT  * FROM T WHERE a=1 LIMIT 1"},
    {"TopBeforeOrderBy", "SELECT TOP 10 codigo FROM T ORDER BY codigo",
     "SELECT  codigo FROM T ORDER BY codigo LIMIT 10"},
    {"TopInSubquery", "SELECT * FROM T WHERE a IN (SELECT TOP 1 b FROM U ORDER BY b)",
     "SELECT * FROM T WHERE a IN (SELECT  b FROM U ORDER BY b LIMIT 1)"},
    {"TopPercentNamesItsDerivedTable", "SELECT TOP 50 PERCENT a FROM T ORDER BY a",
     "SELECT  a FROM T ORDER BY a LIMIT (SELECT CAST((COUNT(*) * (50) + 99.999999) / 100 AS INTEGER) FROM "
     "(SELECT  a FROM T ORDER BY a) brk_top)"},
    {"TopInALaterBranch", "SELECT a FROM T UNION SELECT TOP 2 a FROM U ORDER BY a",
     "SELECT a FROM T UNION SELECT * FROM (SELECT  a FROM U LIMIT 2) brk_top ORDER BY a"},
    // Names.
    {"BracketedNamesFold", "SELECT [Codigo], [BRELKATO].[Descripcion] FROM [BRELKATO]",
     "SELECT Codigo, BRELKATO.Descripcion FROM BRELKATO"},
    {"QuotedNameFolds", "SELECT \"Codigo\" FROM T", "SELECT Codigo FROM T"},
    {"NameWithABlankFoldedAndQuoted", "SELECT [Fecha Alta] FROM T", "SELECT \"fecha alta\" FROM T"},
    {"AliasKeepsItsLetters", "SELECT codigo AS [Código], descripcion AS \"Desc\" FROM T",
     "SELECT codigo AS \"Código\", descripcion AS \"Desc\" FROM T"},
    // Functions.
    {"IsNull", "SELECT ISNULL(a, 0) FROM T", "SELECT COALESCE(a, 0) FROM T"},
    {"Replicate", "SELECT REPLICATE('0', 4 - LEN(c)) FROM T",
     "SELECT repeat('0', 4 - length(rtrim(CAST(c AS text)))) FROM T"},
    {"GetDate", "select  getDate() as fecha", "select  LOCALTIMESTAMP as fecha"},
    {"Len", "SELECT * FROM T WHERE Len(LTrim(RTrim(a.IdFamilia))) < 3",
     "SELECT * FROM T WHERE length(rtrim(CAST(LTrim(RTrim(a.IdFamilia)) AS text))) < 3"},
    {"CharIndex", "SELECT CHARINDEX('ab', descripcion) FROM T",
     "SELECT strpos(" FOLD("descripcion") ", " FOLD("'ab'") ") FROM T"},
    {"CharIndexFromAPosition", "SELECT CHARINDEX('a', d, 3) FROM T",
     "SELECT (CASE WHEN strpos(substr(" FOLD("d") ", greatest(3, 1)), " FOLD(
         "'a'") ") > 0 THEN strpos(substr(" FOLD("d") ", greatest(3, 1)), " FOLD("'a'") ") + greatest(3, 1) "
                                                                                        "- 1 ELSE 0 END) "
                                                                                        "FROM T"},
    {"NestedCalls", "SELECT ISNULL(LEN(CHARINDEX('x', d)), 0) FROM T",
     "SELECT COALESCE(length(rtrim(CAST(strpos(" FOLD("d") ", " FOLD("'x'") ") AS text))), 0) FROM T"},
    {"Identity", "SELECT @@IDENTITY AS Id", "SELECT lastval() AS Id"},
    {"ScopeIdentity", "SELECT SCOPE_IDENTITY()", "SELECT lastval()"},
    {"ConvertToText", "SELECT CONVERT(NVARCHAR(10), codigo) FROM T",
     "SELECT CAST(codigo AS varchar(10)) FROM T"},
    {"ConvertToInt", "SELECT CONVERT(INT, codigo) FROM T", "SELECT CAST(codigo AS integer) FROM T"},
    // A style that is not a number is not dropped: the call stays as written (the server refuses
    // it) and the texts in it are kept.
    {"ConvertWithAnExpressionAsStyleIsLeftWhole",
     "SELECT CONVERT(varchar(10), fecha, CASE WHEN a = 'x' THEN 103 ELSE 112 END) FROM T",
     "SELECT CONVERT(varchar(10), fecha, CASE WHEN a = 'x' THEN 103 ELSE 112 END) FROM T"},
    {"ConvertWithATextForTypeIsLeftWhole", "SELECT CONVERT('a   b', x), CAST(x AS 'c   d') FROM T",
     "SELECT CONVERT('a   b', x), CAST(x AS 'c   d') FROM T"},
    // A comment in a type would lose its line's end and hide the rest of the statement.
    {"ConvertWithACommentInTheTypeIsLeftWhole",
     "DELETE FROM T WHERE a = CONVERT(varchar(10) -- c\n, x) AND b = CAST(y AS int -- d\n) AND k = 'z'",
     "DELETE FROM T WHERE a = CONVERT(varchar(10) -- c\n, x) AND b = CAST(y AS int -- d\n) AND k = 'z'"},
    {"ConvertWithTooManyArgumentsIsLeftWhole", "SELECT CONVERT(int, a, 1, 'z') FROM T",
     "SELECT CONVERT(int, a, 1, 'z') FROM T"},
    {"ConvertDateWithStyle", "SELECT CONVERT(varchar(10), fecha, 103) FROM T",
     "SELECT CAST(to_char(fecha, 'DD/MM/YYYY') AS varchar(10)) FROM T"},
    {"ConvertTextToDateWithStyle", "SELECT CONVERT(datetime, '13/12/2026', 103)",
     "SELECT CAST(to_timestamp('13/12/2026', 'DD/MM/YYYY') AS timestamp)"},
    {"CastNamesPostgresTypes", "SELECT CAST(a AS money), CAST(b AS nvarchar(max)) FROM T",
     "SELECT CAST(a AS numeric(19,4)), CAST(b AS text) FROM T"},
    // "+" between texts.
    {"PlusWithATextJoins", "SELECT 'Cod: ' + codigo + ' - ' + descripcion FROM T",
     "SELECT 'Cod: ' || codigo || ' - ' || descripcion FROM T"},
    {"PlusOfNumbersAdds", "SELECT a + 1 FROM T WHERE b + c > 2", "SELECT a + 1 FROM T WHERE b + c > 2"},
    {"PlusInsideACallJoins", "UPDATE T SET d = RTRIM(d + '.') WHERE a + 1 = 2",
     "UPDATE T SET d = RTRIM(d || '.') WHERE a + 1 = 2"},
    {"TextAndNumberKeepsPlus", "SELECT '1' + 2", "SELECT '1' + 2"},
    // LIKE.
    {"LikeIsBlindToCase", "SELECT * FROM T WHERE Descripcion like '%aut%'",
     "SELECT * FROM T WHERE Descripcion ~* '^.*aut.*\\u0020*$' COLLATE \"und-x-icu\""},
    {"LikeHasNoEscapeCharacter", "SELECT * FROM T WHERE d LIKE '%\\%' OR d NOT LIKE 'a_''b'",
     "SELECT * FROM T WHERE d ~* '^.*\\u005c.*\\u0020*$' COLLATE \"und-x-icu\" OR d  !~* "
     "'^a.\\u0027b\\u0020*$' COLLATE \"und-x-icu\""},
    {"LikeWithANamedEscape", "SELECT * FROM T WHERE d LIKE '5!%[_]' ESCAPE '!' AND a = 1",
     "SELECT * FROM T WHERE d ~* '^5\\u0025[\\u005f]\\u0020*$' COLLATE \"und-x-icu\"  AND a = 1"},
    {"LikeOfAUnicodeLiteral", "SELECT * FROM T WHERE Descripcion LIKE N'%trac%'",
     "SELECT * FROM T WHERE Descripcion ~* '^.*trac.*\\u0020*$' COLLATE \"und-x-icu\""},
    {"LikeWithASet", "SELECT * FROM T WHERE d LIKE '[^xy]z'",
     "SELECT * FROM T WHERE d ~* '^[^xy]z\\u0020*$' COLLATE \"und-x-icu\""},
    {"NotLikeOfAJoinedPattern", "SELECT * FROM T WHERE d NOT LIKE '%' + x + '%' AND a = 1",
     "SELECT * FROM T WHERE d NOT ILIKE '%' || x || '%' COLLATE \"und-x-icu\" ESCAPE '' AND a = 1"},
    // The escape's quotes stay apart from a text that follows the pattern with no blank.
    {"LikeOfAPatternTouchingAText", "SELECT * FROM T WHERE d LIKE x'%a%' OR d LIKE y N'b'",
     "SELECT * FROM T WHERE d ILIKE x COLLATE \"und-x-icu\" ESCAPE '' '%a%' OR d ILIKE y COLLATE "
     "\"und-x-icu\" "
     "ESCAPE '' 'b'"},
    {"LikeOfACall", "SELECT * FROM T WHERE d LIKE UPPER(x) ESCAPE '!'",
     "SELECT * FROM T WHERE d ILIKE UPPER(x) COLLATE \"und-x-icu\" ESCAPE '!'"},
    // Trailing blanks of compared literals.
    {"ComparedLiteralLosesTrailingBlanks",
     "UPDATE T SET d = 'Auto  ' WHERE codigo = '1   ' AND 'x ' <> d OR c IN ('a ', 'b')",
     "UPDATE T SET d = 'Auto  ' WHERE codigo = '1' AND 'x' <> d OR c IN ('a', 'b')"},
    {"WrittenLiteralsKeepThem", "INSERT INTO T VALUES ('a  ', 'b ')", "INSERT INTO T VALUES ('a  ', 'b ')"},
    {"BlankLiteralIsEmpty", "SELECT * FROM T WHERE d = ' ' OR e = ''",
     "SELECT * FROM T WHERE d = '' OR e = ''"},
    // Batches.
    {"BatchGetsSeparators", "INSERT INTO T VALUES (1)\r\nUPDATE U SET a = 2\r\nDELETE FROM V",
     "INSERT INTO T VALUES (1);\r\nUPDATE U SET a = 2;\r\nDELETE FROM V"},
    {"SeparatedBatchKept", "INSERT INTO T VALUES (1); UPDATE U SET a = 2",
     "INSERT INTO T VALUES (1); UPDATE U SET a = 2"},
    {"ForeignKeyActionsAreNoStatements",
     "CREATE TABLE T (a int REFERENCES U ON DELETE CASCADE ON UPDATE CASCADE)",
     "CREATE TABLE T (a int REFERENCES U ON DELETE CASCADE ON UPDATE CASCADE)"},
    {"InsertFromSelect", "INSERT INTO T SELECT TOP 1 a FROM U", "INSERT INTO T SELECT  a FROM U LIMIT 1"},
};

#undef FOLD

// namesAsWritten receives the statement and the names the server reported, all in small letters,
// and returns them in the statement's spelling. b.CODIGO gives CODIGO, [Precio] loses its brackets
// and the alias x stays. otra, which the statement never names, comes back unchanged.
TEST(adoPgColumnNames, TakeTheStatementsSpelling) {
    // The 'codigo' inside a literal and the lower-case descripcion in WHERE are traps: the
    // expected list shows the select list's spellings winning over both.
    const QString sql = QStringLiteral("SELECT Descripcion, b.CODIGO, 'codigo' AS x, [Precio] FROM T b "
                                       "WHERE descripcion = 1 ORDER BY CODIGO");
    EXPECT_EQ(ado::pgsql::namesAsWritten(sql, {QStringLiteral("descripcion"), QStringLiteral("codigo"),
                                               QStringLiteral("x"), QStringLiteral("precio"),
                                               QStringLiteral("otra")}),
              (QStringList{QStringLiteral("Descripcion"), QStringLiteral("CODIGO"), QStringLiteral("x"),
                           QStringLiteral("Precio"), QStringLiteral("otra")}));
}

// The generator names each instance after RewriteCase::name, so a failure reads as
// Cases/adoPgRewriter.RewritesSqlServerIdioms/NolockHint rather than as a bare index.
INSTANTIATE_TEST_SUITE_P(Cases, adoPgRewriter, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
