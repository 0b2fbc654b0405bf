#include "ado/connection_string.h"
#include "ado/odbc/odbc_connection_string.h"
#include "ado/source_table.h"

#include <gtest/gtest.h>

namespace {

TEST(adoConnectionString, ReadsAttributesIgnoringCaseAndBlanksAroundKeys) {
    const auto parsed = ado::detail::ConnectionString::parse(
        QStringLiteral("PROVIDER=SQLOLEDB;Server=S1;Database =D; UId=U;Pwd={a;b};"));
    EXPECT_EQ(parsed.value(QStringLiteral("provider")), QStringLiteral("SQLOLEDB"));
    EXPECT_EQ(parsed.value(QStringLiteral("DATABASE")), QStringLiteral("D"));
    EXPECT_EQ(parsed.value(QStringLiteral("uid")), QStringLiteral("U"));
    EXPECT_EQ(parsed.value(QStringLiteral("PWD")), QStringLiteral("a;b"));
    EXPECT_FALSE(parsed.value(QStringLiteral("Data Source")).has_value());
}

struct OdbcCase {
    const char* name;
    const char* ado;
    const char* user;
    const char* password;
    const char* expected;
};

void PrintTo(const OdbcCase& c, std::ostream* out) {
    *out << c.name;
}

class adoOdbcConnectionString : public ::testing::TestWithParam<OdbcCase> {};

TEST_P(adoOdbcConnectionString, TurnsAdoStringsIntoOdbcOnes) {
    const OdbcCase& c = GetParam();
    EXPECT_EQ(ado::odbc::toOdbcConnectionString(QString::fromUtf8(c.ado), QString::fromUtf8(c.user),
                                                QString::fromUtf8(c.password), QStringLiteral("FreeTDS"),
                                                QStringLiteral("Oracle 19")),
              QString::fromUtf8(c.expected));
}

const OdbcCase odbcCases[] = {
    {"BuiltBySqlServerRule", "PROVIDER=SQLOLEDB;Server=S1;Database =D;UId=U;Pwd=P;", "", "",
     "DRIVER={FreeTDS};SERVER=S1;DATABASE=D;UID=U;PWD=P;"},
    {"ServerWithPort", "Provider=SQLOLEDB;Server=host,1433;Database=D;UID=U;PWD=P", "", "",
     "DRIVER={FreeTDS};SERVER=host;PORT=1433;DATABASE=D;UID=U;PWD=P;"},
    {"AdoSynonyms", "Provider=SQLOLEDB.1;Data Source=srv\\INST;Initial Catalog=D;User ID=U;Password=P", "",
     "", "DRIVER={FreeTDS};SERVER=srv\\INST;DATABASE=D;UID=U;PWD=P;"},
    {"OpenArgumentsWin", "Provider=SQLOLEDB;Server=S;Database=D;UID=U;PWD=P", "X", "Y",
     "DRIVER={FreeTDS};SERVER=S;DATABASE=D;UID=X;PWD=Y;"},
    {"PasswordWithSemicolon", "Provider=SQLOLEDB;Server=S;UID=U;PWD={a;b}", "", "",
     "DRIVER={FreeTDS};SERVER=S;UID=U;PWD={a;b};"},
    {"Oracle", "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=U;Password=P;", "", "",
     "DRIVER={Oracle 19};DBQ=ORCL;UID=U;PWD=P;"},
    {"RawDriverPassedThrough", "DRIVER=/usr/lib/psqlodbcw.so;SERVER=127.0.0.1;PORT=5;", "", "",
     "DRIVER=/usr/lib/psqlodbcw.so;SERVER=127.0.0.1;PORT=5;"},
    {"RawDsnWithOpenUser", "DSN=dv", "U", "P", "DSN=dv;UID=U;PWD=P;"},
};

INSTANTIATE_TEST_SUITE_P(Cases, adoOdbcConnectionString, ::testing::ValuesIn(odbcCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SourceCase {
    const char* name;
    const char* statement;
    const char* table;
};

void PrintTo(const SourceCase& c, std::ostream* out) {
    *out << c.name;
}

class adoSourceTable : public ::testing::TestWithParam<SourceCase> {};

TEST_P(adoSourceTable, FindsTheOneTableAStatementReads) {
    const SourceCase& c = GetParam();
    EXPECT_EQ(ado::detail::sourceTable(QString::fromUtf8(c.statement)), QString::fromUtf8(c.table));
}

const SourceCase sourceCases[] = {
    {"WholeTable", "SELECT * FROM BRELKATO", "BRELKATO"},
    {"WithCondition", "SELECT codigo, descripcion FROM BRELKATO WHERE codigo = '   1'", "BRELKATO"},
    {"OwnerAndHint", "select * from dbo.BRELKATO with(nolock) where x=1", "dbo.BRELKATO"},
    {"BracketsAndAlias", "SELECT TOP 1 * FROM [TA USUARIOS] A WHERE A.Nombre='x'", "[TA USUARIOS]"},
    {"LiteralMentioningJoin", "SELECT * FROM A WHERE b = 'x JOIN y, z'", "A"},
    {"TwoTables", "SELECT * FROM A, B", ""},
    {"Join", "SELECT * FROM A JOIN B ON A.x = B.x", ""},
    {"Grouped", "SELECT x, COUNT(*) FROM A GROUP BY x", ""},
    {"Distinct", "SELECT DISTINCT a FROM A", ""},
    {"SubSelect", "SELECT * FROM (SELECT * FROM A) X", ""},
    {"NotASelect", "UPDATE A SET x = 1", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, adoSourceTable, ::testing::ValuesIn(sourceCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
