// One table of cases for how text compares, run on the embedded SQLite provider and on a real
// PostgreSQL server, both holding the suite's schema (database/sqlite, database/postgresql) and
// reached with the program's T-SQL. The expected rows are what SQL Server gives under its default
// collation, blind to letter case and sensitive to accents, by its documented rules:
//  - LIKE: "%" any run of characters, "_" one, "[abc]" / "[a-c]" / "[^...]" one character of (or
//    not of) a set, a range taking what sorts between its ends; no escape character unless ESCAPE
//    names one (so "\" is a plain character); "[%]", "[_]" and "[[]" stand for the character
//    itself, a "]" outside a set is itself; trailing blanks of the pattern count, those of the text
//    do not;
//  - "=", "<", ">" and ORDER BY pad the shorter text with blanks, so trailing blanks never count;
//  - letters compare without regard to case (Ó = ó, Ñ = ñ) and with regard to accents (o <> ó,
//    n <> ñ); an accented letter sorts right after its base letter.
// Microsoft documents no answer for a "[" that no "]" closes; that one case takes it as a plain
// character, the reading both providers share.
#include "ado_test_support.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/sqlite/text_collation.h"

#include "support/base_postgres.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <iostream>
#include <vector>

using namespace ado;

namespace {

enum class Backend { SQLite, PostgreSQL };

// The rows: code (right-justified in four characters) and description.
const struct {
    int code;
    const char* descripcion;
} rows[] = {
    {1, "Automóvil"},   {2, "CAMIÓN"},   {3, "Camion  "},         {4, "camioneta"},    {5, "Ñandú"},
    {6, "nandu"},       {7, "ábaco"},    {8, "Barra \\ central"}, {9, "100% algodón"}, {10, "guion_bajo"},
    {11, "[corchete]"}, {12, "O'Brien"}, {13, "Çedilla"},         {14, "cierre]"},     {15, "dos"},
};

struct TextCase {
    const char* name;
    const char* tail; // after "SELECT codigo FROM BRELKATO "; without ORDER BY the codes are sorted
    std::vector<int> codes;
    // Why PostgreSQL cannot give SQL Server's answer, for the cases it cannot (nullptr otherwise).
    const char* postgresCannot = nullptr;
};

const char* const storedBlanks =
    "a varchar value stored with trailing blanks keeps them in PostgreSQL's comparisons and order; "
    "only the statement's own literals can be rewritten";

const TextCase cases[] = {
    // LIKE: wildcards, letter case, accents and the text's trailing blanks.
    {"plain text ignores the text's trailing blanks", "WHERE descripcion LIKE 'camion'", {3}},
    {"a pattern's trailing blank finds no text without one", "WHERE descripcion LIKE 'dos '", {}},
    {"underscore takes an accented letter", "WHERE descripcion LIKE 'cami_n'", {2, 3}},
    {"percent", "WHERE descripcion LIKE 'CAMI%'", {2, 3, 4}},
    {"accents count, letter case does not", "WHERE descripcion LIKE '%ÓN'", {2, 9}},
    {"an unaccented pattern", "WHERE descripcion LIKE '%on'", {3}},
    {"Ñ and ñ are one letter", "WHERE descripcion LIKE 'ñAND%'", {5}},
    {"ñ is not n", "WHERE descripcion LIKE 'n%'", {6}},
    {"ú is not u", "WHERE descripcion LIKE '%ANDU'", {6}},
    // Character sets.
    {"a range takes both cases and the accented letters inside it",
     "WHERE descripcion LIKE '[a-c]%'",
     {1, 2, 3, 4, 7, 8, 14}},
    {"a negated range", "WHERE descripcion LIKE '[^a-c]%'", {5, 6, 9, 10, 11, 12, 13, 15}},
    {"NOT LIKE with a range", "WHERE descripcion NOT LIKE '[a-c]%'", {5, 6, 9, 10, 11, 12, 13, 15}},
    {"a set of letters counts accents", "WHERE descripcion LIKE '[AB]%'", {1, 8}},
    {"a negated set counts accents", "WHERE descripcion LIKE '[^abcdgn[1oñç]%'", {7}},
    {"a one-letter set", "WHERE descripcion LIKE '[c]%'", {2, 3, 4, 14}},
    {"a set of digits", "WHERE descripcion LIKE '[0-9]%'", {9}},
    // Characters of the pattern's own, taken as themselves.
    {"a backslash is a plain character", "WHERE descripcion LIKE '%\\%'", {8}},
    {"a backslash before a wildcard escapes nothing", "WHERE descripcion LIKE 'barra \\_%'", {8}},
    {"percent in brackets", "WHERE descripcion LIKE '%[%]%'", {9}},
    {"underscore in brackets", "WHERE descripcion LIKE '%[_]%'", {10}},
    {"an escape character the statement names", "WHERE descripcion LIKE '%0!%%' ESCAPE '!'", {9}},
    {"an opening bracket in brackets", "WHERE descripcion LIKE '[[]%'", {11}},
    {"a closing bracket alone", "WHERE descripcion LIKE '%]'", {11, 14}},
    {"an opening bracket no bracket closes", "WHERE descripcion LIKE '%[c'", {}},
    {"an opening bracket no bracket closes, at the start", "WHERE descripcion LIKE '[%'", {11}},
    {"an apostrophe", "WHERE descripcion LIKE 'o''b%'", {12}},
    // Equality and order.
    {"equality ignores letter case, counts accents", "WHERE descripcion = 'camión'", {2}},
    {"equality: Ñ and ñ", "WHERE descripcion = 'ÑANDÚ'", {5}},
    {"equality: the literal's trailing blanks", "WHERE descripcion = 'dos   '", {15}},
    {"IN with trailing blanks", "WHERE descripcion IN ('CAMIÓN ', 'x')", {2}},
    {"a char code with trailing blanks", "WHERE codigo = '   3  '", {3}},
    {"equality: the stored value's trailing blanks", "WHERE descripcion = 'camion'", {3}, storedBlanks},
    {"equality: trailing blanks on both sides", "WHERE descripcion = 'Camion '", {3}, storedBlanks},
    {"between texts, letter case blind", "WHERE descripcion > 'a' AND descripcion < 'B'", {1, 7}},
    {"between texts equal but for blanks",
     "WHERE descripcion > 'b' AND descripcion < 'CAMIÓN'",
     {3, 8},
     storedBlanks},
    {"greater than a text equal but for blanks",
     "WHERE descripcion > 'Camion' AND descripcion < 'D'",
     {2, 4, 13, 14},
     storedBlanks},
    {"order: case blind, accented letter after its base",
     "WHERE codigo IN ('   1', '   7', '   8', '  14') ORDER BY descripcion",
     {7, 1, 8, 14}},
    {"order: trailing blanks do not count",
     "WHERE codigo IN ('   2', '   3', '   4') ORDER BY descripcion",
     {3, 2, 4},
     storedBlanks},
};

std::string backendName(Backend backend) {
    return backend == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

void PrintTo(Backend backend, std::ostream* out) {
    *out << backendName(backend);
}

class adoSqlServerTextRules : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::PostgreSQL) {
            QString odbc;
            BRELKATO_REQUIRE_POSTGRES(odbc);
            ASSERT_TRUE(server_.enServidor());
            const QString failure =
                server_.crear(QStringLiteral("brk_reglas_%1").arg(QCoreApplication::applicationPid()),
                              {QStringLiteral("database/postgresql/schema.sql")});
            ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
            db_.Open(server_.cadenaAdo());
        } else {
            const QString path = ado_testing::emptyDatabase(folder_);
            ASSERT_NO_FATAL_FAILURE(loadSqliteSchema(path));
            db_.Open(ado_testing::sqliteConnectionString(path));
        }
        for (const auto& row : rows)
            db_.Execute(QStringLiteral("INSERT INTO BRELKATO (codigo, descripcion) VALUES ('%1', '%2')")
                            .arg(row.code, 4)
                            .arg(QString::fromUtf8(row.descripcion).replace(u'\'', QStringLiteral("''"))));
    }

    static void loadSqliteSchema(const QString& path) {
        QFile script(QStringLiteral(BRELKATO_SOURCE_DIR "/database/sqlite/schema.sql"));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        sqlite3* file = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &file), SQLITE_OK);
        ado::sqlite::registerTextCollation(file);
        char* error = nullptr;
        const int rc = sqlite3_exec(file, script.readAll().constData(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(file);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }

    std::vector<int> codes(const TextCase& c) {
        QString sql = QStringLiteral("SELECT codigo FROM BRELKATO ") + QString::fromUtf8(c.tail);
        if (!sql.contains(QLatin1String("ORDER BY")))
            sql += QStringLiteral(" ORDER BY codigo");
        std::vector<int> found;
        Recordset rs = db_.Execute(sql);
        for (; !rs.EOF_(); rs.MoveNext())
            found.push_back(rs.Fields(0).Value().toText().trimmed().toInt());
        return found;
    }

    testing_support::TempFolder folder_;
    testing_support::BasePostgres server_;
    Connection db_;
};

TEST_P(adoSqlServerTextRules, TheSuitesServerAnswers) {
    QStringList cannot;
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> found;
        EXPECT_EQ(ado_testing::errorNumber([&] { found = codes(c); }), 0)
            << (db_.Errors().Count() > 0 ? db_.Errors().Item(0).Description.toStdString() : std::string());
        if (GetParam() == Backend::PostgreSQL && c.postgresCannot) {
            if (found != c.codes)
                cannot << QString::fromUtf8(c.name);
            continue;
        }
        EXPECT_EQ(found, c.codes) << c.tail;
    }
    if (!cannot.isEmpty())
        std::cout << "Cases PostgreSQL cannot give (" << storedBlanks
                  << "): " << cannot.join(QStringLiteral("; ")).toStdString() << '\n';
}

INSTANTIATE_TEST_SUITE_P(Backends, adoSqlServerTextRules,
                         ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) { return backendName(info.param); });

} // namespace
