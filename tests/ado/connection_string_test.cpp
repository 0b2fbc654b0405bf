/*
 * Tests ado's connection-string handling with GoogleTest tables: parsing ADO attribute strings,
 * translating them into ODBC strings for the configured SQL Server, Oracle or PostgreSQL driver,
 * finding where those driver names come from, and extracting the single table a SELECT reads. Each
 * case table feeds a parameterized fixture through INSTANTIATE_TEST_SUITE_P, and each case is
 * named by its name field. The driver-setting fixture changes process-wide state: SetUp saves four
 * environment variables and points BRELKATO_HOME at a temporary folder, and TearDown restores
 * them, so one case's settings never reach the next.
 */
#include "ado/connection_string.h"
#include "ado/odbc/odbc_connection_string.h"
#include "ado/source_table.h"

#include "support/temp_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Keys match without regard to case and with blanks around them trimmed, so "Database " and " UId"
// are found as DATABASE and uid. A key that is absent gives an empty optional, not an empty
// string.
TEST(adoConnectionString, ReadsAttributesIgnoringCaseAndBlanksAroundKeys) {
    const auto parsed = ado::detail::ConnectionString::parse(
        QStringLiteral("PROVIDER=SQLOLEDB;Server=S1;Database =D; UId=U;Pwd={a;b};"));
    EXPECT_EQ(parsed.value(QStringLiteral("provider")), QStringLiteral("SQLOLEDB"));
    EXPECT_EQ(parsed.value(QStringLiteral("DATABASE")), QStringLiteral("D"));
    EXPECT_EQ(parsed.value(QStringLiteral("uid")), QStringLiteral("U"));
    // parse strips the braces and returns a;b, while the ODBC translation keeps {a;b} as written
    // (see PasswordWithSemicolon).
    EXPECT_EQ(parsed.value(QStringLiteral("PWD")), QStringLiteral("a;b"));
    EXPECT_FALSE(parsed.value(QStringLiteral("Data Source")).has_value());
}

// One translation case: the ADO input, the user and password passed apart from it, the SQL Server
// driver name the conversion sees, and the ODBC string expected back.
struct OdbcCase {
    const char* name;
    const char* ado;
    const char* user;
    const char* password;
    const char* driver; // the SQL Server driver configured
    const char* expected;
};

// GoogleTest calls this to print a parameter in failure messages, so a failure shows the case name
// instead of the raw pointer fields.
void PrintTo(const OdbcCase& c, std::ostream* out) {
    *out << c.name;
}

class adoOdbcConnectionString : public ::testing::TestWithParam<OdbcCase> {};

TEST_P(adoOdbcConnectionString, TurnsAdoStringsIntoOdbcOnes) {
    const OdbcCase& c = GetParam();
    // The Oracle driver is always "Oracle 19" here, so every Oracle case expects DRIVER={Oracle
    // 19} whatever its driver column says.
    EXPECT_EQ(ado::odbc::toOdbcConnectionString(QString::fromUtf8(c.ado), QString::fromUtf8(c.user),
                                                QString::fromUtf8(c.password), QString::fromUtf8(c.driver),
                                                QStringLiteral("Oracle 19")),
              QString::fromUtf8(c.expected));
}

// FreeTDS gets the TDS version and the client character set the program needs.
#define TDS "TDS_Version=7.4;ClientCharset=UTF-8;"
// Debian registers the PostgreSQL driver with CommLog=1: the program turns its logs off.
#define NOLOG "CommLog=0;Debug=0;"

// The cases record these rules. With FreeTDS, "host,1433" splits into SERVER=host;PORT=1433, while
// Microsoft's driver keeps it as host,1433 without the blank. A non-empty user or password
// replaces UID and PWD. Persist Security Info is dropped, and other unknown attributes are
// appended. A string that already has DRIVER or DSN passes through, with a given login appended.
// The TDS settings are added only for FreeTDS and only when the string lacks them.
// "postgresql+db01" selects PostgreSQL with SERVER=db01, and a bare "postgresql" becomes
// localhost. "postgresql01", which has no plus, stays SQL Server.
const OdbcCase odbcCases[] = {
    {"BuiltBySqlServerRule", "PROVIDER=SQLOLEDB;Server=S1;Database =D;UId=U;Pwd=P;", "", "", "FreeTDS",
     "DRIVER={FreeTDS};SERVER=S1;DATABASE=D;UID=U;PWD=P;" TDS},
    {"ServerWithPort", "Provider=SQLOLEDB;Server=host,1433;Database=D;UID=U;PWD=P", "", "", "FreeTDS",
     "DRIVER={FreeTDS};SERVER=host;PORT=1433;DATABASE=D;UID=U;PWD=P;" TDS},
    {"AdoSynonyms", "Provider=SQLOLEDB.1;Data Source=srv\\INST;Initial Catalog=D;User ID=U;Password=P", "",
     "", "FreeTDS", "DRIVER={FreeTDS};SERVER=srv\\INST;DATABASE=D;UID=U;PWD=P;" TDS},
    {"OpenArgumentsWin", "Provider=SQLOLEDB;Server=S;Database=D;UID=U;PWD=P", "X", "Y", "FreeTDS",
     "DRIVER={FreeTDS};SERVER=S;DATABASE=D;UID=X;PWD=Y;" TDS},
    {"PasswordWithSemicolon", "Provider=SQLOLEDB;Server=S;UID=U;PWD={a;b}", "", "", "FreeTDS",
     "DRIVER={FreeTDS};SERVER=S;UID=U;PWD={a;b};" TDS},
    {"FreeTdsByItsFile", "PROVIDER=SQLOLEDB;Server=S1;Database =D;UId=U;Pwd=P;", "", "",
     "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so",
     "DRIVER={/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so};SERVER=S1;DATABASE=D;UID=U;PWD=P;" TDS},
    {"FreeTdsSettingsOfTheAdoStringKept",
     "PROVIDER=SQLOLEDB;Server=S1;Database =D;UId=U;Pwd=P;TDS_Version=7.2;ClientCharset=ISO-8859-1;", "", "",
     "freetds",
     "DRIVER={freetds};SERVER=S1;DATABASE=D;UID=U;PWD=P;TDS_Version=7.2;ClientCharset=ISO-8859-1;"},
    {"MicrosoftDriver", "PROVIDER=SQLOLEDB;Server=S1;Database =D;UId=U;Pwd=P;", "", "",
     "ODBC Driver 18 for SQL Server",
     "DRIVER={ODBC Driver 18 for SQL Server};SERVER=S1;DATABASE=D;UID=U;PWD=P;"},
    {"MicrosoftDriverTakesThePortAfterAComma", "Provider=SQLOLEDB;Server=host, 1433;Database=D;UID=U;PWD=P",
     "", "", "ODBC Driver 18 for SQL Server",
     "DRIVER={ODBC Driver 18 for SQL Server};SERVER=host,1433;DATABASE=D;UID=U;PWD=P;"},
    {"ExtendedPropertiesReachMicrosoftsDriver",
     "PROVIDER=SQLOLEDB;Server=S1;Database =D;UId=U;Pwd=P;TrustServerCertificate=yes;Encrypt=no;", "", "",
     "ODBC Driver 18 for SQL Server",
     "DRIVER={ODBC Driver 18 for SQL Server};SERVER=S1;DATABASE=D;UID=U;PWD=P;TrustServerCertificate=yes;"
     "Encrypt=no;"},
    {"ExtendedPropertiesReachFreeTds",
     "PROVIDER=SQLOLEDB;Server=S1,1500;Database =D;UId=U;Pwd=P;Persist Security Info=False;Encryption=off;",
     "", "", "FreeTDS", "DRIVER={FreeTDS};SERVER=S1;PORT=1500;DATABASE=D;UID=U;PWD=P;Encryption=off;" TDS},
    {"Oracle", "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=U;Password=P;", "", "", "FreeTDS",
     "DRIVER={Oracle 19};DBQ=ORCL;UID=U;PWD=P;"},
    {"OracleWithOpenArguments", "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=U;Password=P;", "X", "Y",
     "FreeTDS", "DRIVER={Oracle 19};DBQ=ORCL;UID=X;PWD=Y;"},
    {"RawDriverPassedThrough", "DRIVER=/usr/lib/psqlodbcw.so;SERVER=127.0.0.1;PORT=5;", "", "", "FreeTDS",
     "DRIVER=/usr/lib/psqlodbcw.so;SERVER=127.0.0.1;PORT=5;"},
    {"RawDsnWithOpenUser", "DSN=dv", "U", "P", "FreeTDS", "DSN=dv;UID=U;PWD=P;"},
    // A PostgreSQL server named in the launch text's server value, in the SQL Server string the
    // program builds: Debian's PostgreSQL driver, the port apart, the login of the suite.
    {"PostgreSqlServerValue",
     "PROVIDER=SQLOLEDB;Server=postgresql+db01,5433;Database =EMPRESA;UId=EMPRESA;"
     "Pwd=EMPRESA;",
     "", "", "FreeTDS",
     "DRIVER={PostgreSQL Unicode};SERVER=db01;PORT=5433;DATABASE=EMPRESA;UID=EMPRESA;PWD=EMPRESA;" NOLOG},
    {"PostgreSqlServerValueAnyCaseWithoutPort",
     "PROVIDER=SQLOLEDB;Server= PostgreSQL+db01 ;Database =E;"
     "UId=E;Pwd=E;Persist Security Info=False;sslmode=disable;",
     "", "", "FreeTDS",
     "DRIVER={PostgreSQL Unicode};SERVER=db01;DATABASE=E;UID=E;PWD=E;sslmode=disable;" NOLOG},
    {"PostgreSqlOnThisMachine", "PROVIDER=SQLOLEDB;Server=postgresql;Database =E;UId=E;Pwd=E;", "U", "P",
     "FreeTDS", "DRIVER={PostgreSQL Unicode};SERVER=localhost;DATABASE=E;UID=U;PWD=P;" NOLOG},
    {"PostgreSqlProvider", "Provider=PostgreSQL;Server=10.0.0.5;Port=5432;Database=E;UID=U;PWD=P;", "", "",
     "FreeTDS", "DRIVER={PostgreSQL Unicode};SERVER=10.0.0.5;PORT=5432;DATABASE=E;UID=U;PWD=P;" NOLOG},
    // The driver's logs stay off unless the string itself turns one on.
    {"PostgreSqlLogAskedFor", "Provider=PostgreSQL;Server=h;Database=E;UID=U;PWD=P;CommLog=1;", "", "",
     "FreeTDS", "DRIVER={PostgreSQL Unicode};SERVER=h;DATABASE=E;UID=U;PWD=P;CommLog=1;Debug=0;"},
    {"ServerNamedLikePostgreSqlIsSqlServer", "PROVIDER=SQLOLEDB;Server=postgresql01;Database =D;UId=U;Pwd=P;",
     "", "", "FreeTDS", "DRIVER={FreeTDS};SERVER=postgresql01;DATABASE=D;UID=U;PWD=P;" TDS},
};

#undef TDS
#undef NOLOG

// The lambda turns each case's name into the test name. GoogleTest requires these names to be
// unique and made only of letters, digits and underscores, which is why no case name has blanks.
INSTANTIATE_TEST_SUITE_P(Cases, adoOdbcConnectionString, ::testing::ValuesIn(odbcCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the drivers' names come from: the environment first, then section [ODBC] of
// "qm731xa.ini" in the application folder, then the platform's default.
struct DriverCase {
    const char* name;
    const char* environment; // BRELKATO_ODBC_DRIVER / BRELKATO_ODBC_ORACLE_DRIVER, nullptr when unset
    const char* ini;         // the file's text, nullptr when there is none
    // Expected results of configuredSqlServerDriver, configuredOracleDriver and
    // configuredPostgreSqlDriver.
    const char* sqlServer;
    const char* oracle;
    const char* postgreSql;
};

void PrintTo(const DriverCase& c, std::ostream* out) {
    *out << c.name;
}

class adoOdbcDriverSetting : public ::testing::TestWithParam<DriverCase> {
protected:
    // The variables are saved before anything is changed, so TearDown can put back the values the
    // test process started with.
    void SetUp() override {
        // When a variable is unset, qgetenv returns a null QByteArray. TearDown uses that to tell
        // "unset" from "set to empty".
        saved_ = {qgetenv("BRELKATO_HOME"), qgetenv("BRELKATO_ODBC_DRIVER"),
                  qgetenv("BRELKATO_ODBC_ORACLE_DRIVER"), qgetenv("BRELKATO_ODBC_POSTGRESQL_DRIVER")};
        // The ini lookup reads qm731xa.ini from the folder BRELKATO_HOME names, so each case reads
        // only the file it wrote itself.
        qputenv("BRELKATO_HOME", QDir::toNativeSeparators(folder_.path()).toLocal8Bit());
    }
    void TearDown() override {
        const char* names[] = {"BRELKATO_HOME", "BRELKATO_ODBC_DRIVER", "BRELKATO_ODBC_ORACLE_DRIVER",
                               "BRELKATO_ODBC_POSTGRESQL_DRIVER"};
        // The names must stay in the same order as the qgetenv calls that filled saved_.
        for (std::size_t i = 0; i < std::size(names); ++i) {
            if (saved_[i].isNull())
                qunsetenv(names[i]);
            else
                qputenv(names[i], saved_[i]);
        }
    }
    testing_support::TempFolder folder_;
    std::vector<QByteArray> saved_;
};

TEST_P(adoOdbcDriverSetting, EnvironmentThenIniThenDefault) {
    const DriverCase& c = GetParam();
    // A single value sets all three variables, each with a different suffix. That way the
    // expectations show which variable each reader took its name from.
    if (c.environment) {
        qputenv("BRELKATO_ODBC_DRIVER", c.environment);
        qputenv("BRELKATO_ODBC_ORACLE_DRIVER", QByteArray(c.environment) + " Oracle");
        qputenv("BRELKATO_ODBC_POSTGRESQL_DRIVER", QByteArray(c.environment) + " PostgreSQL");
    } else {
        // The variables are unset explicitly, so values in the environment that runs the tests
        // cannot mask the ini file or the defaults.
        qunsetenv("BRELKATO_ODBC_DRIVER");
        qunsetenv("BRELKATO_ODBC_ORACLE_DRIVER");
        qunsetenv("BRELKATO_ODBC_POSTGRESQL_DRIVER");
    }
    // Without ini text the folder has no file, and the readers fall back to the platform defaults.
    if (c.ini) {
        QFile file(folder_.file(QStringLiteral("qm731xa.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile closes when this block ends, so the text is on disk before the readers run.
        // The cases use \r\n line endings.
        file.write(c.ini);
    }
    EXPECT_EQ(ado::odbc::configuredSqlServerDriver(), QString::fromUtf8(c.sqlServer));
    EXPECT_EQ(ado::odbc::configuredOracleDriver(), QString::fromUtf8(c.oracle));
    EXPECT_EQ(ado::odbc::configuredPostgreSqlDriver(), QString::fromUtf8(c.postgreSql));
}

// FromTheIni shows that other sections are ignored. EnvironmentBeforeIni shows the environment
// winning even for PostgreSQL, which its ini doesn't list. A file without [ODBC] falls back to the
// defaults. The default SQL Server driver depends on the platform.
const DriverCase driverCases[] = {
#ifdef Q_OS_WIN
    {"Defaults", nullptr, nullptr, "ODBC Driver 18 for SQL Server", "Oracle", "PostgreSQL Unicode"},
#else
    {"Defaults", nullptr, nullptr, "FreeTDS", "Oracle", "PostgreSQL Unicode"},
#endif
    {"FromTheIni", nullptr,
     "[Styles]\r\nStyles=4\r\n[ODBC]\r\nDriverSQLServer=ODBC Driver 17 for SQL Server\r\n"
     "DriverOracle=Oracle 19 ODBC driver\r\nDriverPostgreSQL=/opt/pg/psqlodbcw.so\r\n",
     "ODBC Driver 17 for SQL Server", "Oracle 19 ODBC driver", "/opt/pg/psqlodbcw.so"},
    {"EnvironmentBeforeIni", "/opt/tds/libtdsodbc.so",
     "[ODBC]\r\nDriverSQLServer=ODBC Driver 17 for SQL Server\r\nDriverOracle=Oracle 19 ODBC driver\r\n",
     "/opt/tds/libtdsodbc.so", "/opt/tds/libtdsodbc.so Oracle", "/opt/tds/libtdsodbc.so PostgreSQL"},
    {"IniWithoutTheSection", nullptr, "[Styles]\r\nStyles=4\r\n",
#ifdef Q_OS_WIN
     "ODBC Driver 18 for SQL Server",
#else
     "FreeTDS",
#endif
     "Oracle", "PostgreSQL Unicode"},
};

// These tests are named after each case's name in the same way; the fixture name keeps the three
// "Cases" suites apart.
INSTANTIATE_TEST_SUITE_P(Cases, adoOdbcDriverSetting, ::testing::ValuesIn(driverCases),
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

// sourceTable returns the table name as it is written, including owner prefix and brackets. It
// returns an empty string when the statement reads several tables, groups, uses DISTINCT, nests a
// SELECT, or is not a SELECT at all.
TEST_P(adoSourceTable, FindsTheOneTableAStatementReads) {
    const SourceCase& c = GetParam();
    EXPECT_EQ(ado::detail::sourceTable(QString::fromUtf8(c.statement)), QString::fromUtf8(c.table));
}

// Aliases and hints after the name are dropped. A JOIN or comma inside a quoted literal does not
// count as a second table.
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

// Each case again becomes its own test, named after its name field.
INSTANTIATE_TEST_SUITE_P(Cases, adoSourceTable, ::testing::ValuesIn(sourceCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
