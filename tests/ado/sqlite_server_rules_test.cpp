// The embedded provider behaves as the suite's server does where the program relies on it:
// recordsets read a fixed result once, text compares case-blind and accent-sensitive with
// trailing blanks ignored, the files stay valid for other SQLite tools (or are refused by them
// loudly), and the free statements' idioms run or fail clearly.
#include "ado_test_support.h"

#include "ado/connection.h"
#include "ado/recordset.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>
#include <set>

using namespace ado;
using ado_testing::errorNumber;
using platform::Value;

namespace {

// Each test gets a fresh database file in folder_ holding the one table BRELKATO with a char(4)
// key. The members are destroyed in reverse order, so db_ goes first and folder_ last.
class adoSqliteServerRules : public ::testing::Test {
protected:
    // The steps depend on each other: the file path comes from folder_, the connection opens that
    // path, and the table is created before any test body runs. Both fill and the idiom cases rely
    // on the table being there.
    void SetUp() override {
        path_ = ado_testing::emptyDatabase(folder_);
        db_.Open(ado_testing::sqliteConnectionString(path_));
        db_.Execute(QStringLiteral("CREATE TABLE BRELKATO (codigo char(4) NOT NULL PRIMARY KEY, descripcion "
                                   "varchar(50) NULL)"));
    }

    // The recursive CTE yields k = 1..rows, and each code is blank-padded on the left to four
    // characters by taking the last four of '    ' || k. For example, k = 7 gives '   7' and k =
    // 200 gives ' 200'. Above 9999 the last four digits would repeat and break the primary key;
    // the tests use at most 2000 rows.
    void fill(int rows) {
        db_.Execute(
            QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
                           "INSERT INTO BRELKATO SELECT substr('    ' || k, -4), 'tipo ' || k FROM n")
                .arg(rows));
    }

    // Reads the first field of every row as text, moving forward only. A query with no rows gives
    // an empty list.
    QStringList column(const QString& sql) {
        Recordset rs = db_.Execute(sql);
        QStringList values;
        while (!rs.EOF_()) {
            values << rs.Fields(0).Value().toText();
            rs.MoveNext();
        }
        return values;
    }

    // Reads only the first field of the first row. It is meant for aggregates such as COUNT(*) or
    // MAX, which always return exactly one row.
    long count(const QString& sql) { return db_.Execute(sql).Fields(0).Value().toLong(); }

    // Runs the stock sqlite3 shell on the file, with or without the program's collation extension;
    // its output and exit status.
    enum class Collation { Missing, Loaded };
    // -bail stops the shell at the first error, so a failing statement gives a nonzero exit
    // status. Merged channels put the shell's error text into the returned output. -cmd runs the
    // .load before the statement. The wait is up to 30 seconds, and a timeout is only an EXPECT
    // failure, so the test still goes on to read the status.
    std::pair<QString, int> stockSqlite(const QString& sql, Collation collation = Collation::Missing) {
        QStringList arguments{QStringLiteral("-bail")};
        if (collation == Collation::Loaded)
            arguments << QStringLiteral("-cmd") << QStringLiteral(".load " BRELKATO_SQLITE_EXTENSION);
        arguments << path_ << sql;
        QProcess shell;
        shell.setProcessChannelMode(QProcess::MergedChannels);
        shell.start(QStringLiteral("sqlite3"), arguments);
        EXPECT_TRUE(shell.waitForFinished(30000));
        return {QString::fromUtf8(shell.readAll()).trimmed(), shell.exitCode()};
    }

    testing_support::TempFolder folder_;
    QString path_;
    Connection db_;
};

// ---- A fixed result, read once ------------------------------------------------------------

TEST_F(adoSqliteServerRules, RowsLeavingTheWhereSetWhileReadAreEachVisitedOnce) {
    // With a dynamic, optimistic cursor, every row is updated so that it no longer matches LIKE
    // 'tipo%'. Re-evaluating the WHERE clause mid-read would then skip or repeat rows; a fixed
    // result visits each of the 200 exactly once.
    fill(200);
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM BRELKATO WHERE descripcion LIKE 'tipo%' ORDER BY codigo"), db_,
            adOpenDynamic, adLockOptimistic);
    std::set<QString> visited;
    long visits = 0;
    while (!rs.EOF_()) {
        ++visits;
        visited.insert(rs.Fields(0).Value().toText());
        // Assigning to the field and then calling Update writes the current row before the cursor
        // moves on.
        rs.Fields(1) = Value(u"visto");
        rs.Update();
        rs.MoveNext();
    }
    // visits counts every read, repeats included, while the set counts distinct codes. Both being
    // 200 means no row was skipped and none was read twice.
    EXPECT_EQ(visits, 200);
    EXPECT_EQ(visited.size(), 200u);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO WHERE descripcion = 'visto'")), 200);
}

// Deleting the current row and then calling MoveNext must reach the next original row. If the
// deletions shifted the result, rows would be passed over and fewer than 200 would be deleted.
TEST_F(adoSqliteServerRules, DeleteAndMoveNextOverTheWholeTableDeletesEveryRow) {
    fill(200);
    Recordset rs;
    // adCmdTable opens the table by its name rather than through a SELECT.
    rs.Open(QStringLiteral("BRELKATO"), db_, adOpenDynamic, adLockOptimistic, adCmdTable);
    long deleted = 0;
    while (!rs.EOF_()) {
        rs.Delete();
        ++deleted;
        rs.MoveNext();
    }
    EXPECT_EQ(deleted, 200);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), 0);
}

// During the first ten reads a new row is inserted on each one, alternating between this
// connection (odd reads) and a second one (even reads). For example, read 1 inserts '  01' through
// db_ and read 2 inserts 'Z2' through other. The recordset must still return exactly the original
// 100 codes, each once.
TEST_F(adoSqliteServerRules, RowsInsertedDuringAReadAreNotReadAndNoneRepeats) {
    fill(100);
    Connection other;
    other.Open(ado_testing::sqliteConnectionString(path_));
    Recordset rs;
    rs.Open(QStringLiteral("SELECT codigo FROM BRELKATO ORDER BY codigo"), db_);
    std::map<QString, int> seen;
    long read = 0;
    while (!rs.EOF_()) {
        ++seen[rs.Fields(0).Value().toText()];
        // read is incremented before the comparison, so the inserts happen on iterations 1 to 10.
        if (++read <= 10) {
            // Codes that sort first and last, by this connection and by another workstation.
            (read % 2 ? db_ : other)
                .Execute(
                    QStringLiteral("INSERT INTO BRELKATO VALUES ('%1', 'nuevo')")
                        .arg(read % 2 ? QStringLiteral("  0%1").arg(read) : QStringLiteral("Z%1").arg(read)));
        }
        rs.MoveNext();
    }
    EXPECT_EQ(read, 100);
    EXPECT_EQ(seen.size(), 100u);
    for (const auto& [code, times] : seen)
        EXPECT_EQ(times, 1) << code.toStdString();
    // 100 original rows plus 10 inserts gives 110. The inserts were stored even though the open
    // read never returned them.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), 110);
}

// A read inside an open transaction sees that connection's own uncommitted insert (3 + 1 = 4
// rows). The rollback then removes it, leaving 3.
TEST_F(adoSqliteServerRules, InsideATransactionTheResultSeesTheProgramsOwnWrites) {
    fill(3);
    db_.BeginTrans();
    db_.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('  99', 'en curso')"));
    EXPECT_EQ(column(QStringLiteral("SELECT codigo FROM BRELKATO ORDER BY codigo")).size(), 4);
    db_.RollbackTrans();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), 3);
}

// ---- Text as the server compares it -----------------------------------------------------

TEST_F(adoSqliteServerRules, ComparesCaseBlindAccentSensitiveIgnoringTrailingBlanks) {
    // All six inserts go in one Execute call, separated by semicolons.
    db_.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('Ñu', 'CAMIÓN GRÚA'); "
                               "INSERT INTO BRELKATO VALUES ('á', 'ómnibus'); "
                               "INSERT INTO BRELKATO VALUES ('a', 'acoplado'); "
                               "INSERT INTO BRELKATO VALUES ('B', 'bus'); "
                               "INSERT INTO BRELKATO VALUES ('n', 'nafta'); "
                               "INSERT INTO BRELKATO VALUES ('o', 'otro')"));
    struct Case {
        const char* where;
        long rows;
    };
    // Traced against the six rows. 'nu' finds nothing because Ñ is not N. 'A' finds only 'a', not
    // 'á'. '[ab]%' finds acoplado and bus but not ómnibus. '[^ab]%' is the other 4 of the 6.
    // '[m-p]%' takes nafta, ómnibus and otro. The pattern 'bus ' keeps its blank and misses 'bus',
    // whereas = ignores trailing blanks.
    const Case cases[] = {
        {"codigo = 'ñu'", 1},
        {"codigo = 'ÑU  '", 1},
        {"codigo = 'nu'", 0},
        {"codigo = 'Á'", 1},
        {"codigo = 'A'", 1},
        {"codigo = 'b   '", 1},
        {"codigo = 'B   '", 1},
        {"descripcion LIKE '%camión%'", 1},
        {"descripcion LIKE '%camion%'", 0},
        {"descripcion LIKE 'ÓMNI%'", 1},
        {"descripcion LIKE '[ab]%'", 2},
        {"descripcion LIKE '[^ab]%'", 4},
        {"descripcion LIKE '[m-p]%'", 3},
        {"codigo LIKE 'B'", 1},
        {"descripcion LIKE 'bus '", 0},
        {"LTRIM(RTRIM(descripcion)) = 'Camión grúa'", 1},
    };
    // Each case runs as its own COUNT query, and the WHERE text is streamed so a failure names the
    // case that broke.
    for (const Case& c : cases)
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO WHERE ") + QString::fromUtf8(c.where)),
                  c.rows)
            << c.where;
    // Accented letters right after their base letter, Ñ between N and O, case not counted.
    EXPECT_EQ(column(QStringLiteral("SELECT RTRIM(codigo) FROM BRELKATO ORDER BY codigo")),
              (QStringList{QStringLiteral("a"), QStringLiteral("á"), QStringLiteral("B"), QStringLiteral("n"),
                           QStringLiteral("Ñu"), QStringLiteral("o")}));
    // Keys: a code equal but for letter case or trailing blanks is a duplicate (2627).
    for (const char* code : {"ñU", "B ", "A"}) {
        // Each code equals a stored one under the rules: 'ñU' matches 'Ñu', 'B ' matches 'B' and
        // 'A' matches 'a'. Each insert must therefore throw IntegrityViolation.
        EXPECT_EQ(
            errorNumber([&] {
                db_.Execute(
                    QStringLiteral("INSERT INTO BRELKATO VALUES ('%1', 'x')").arg(QString::fromUtf8(code)));
            }),
            errors::IntegrityViolation)
            << code;
        // The native number is read from the first entry of the connection's error list right
        // after the failing call.
        EXPECT_EQ(db_.Errors()[0].NativeError, 2627) << code;
    }
    // 'à' differs from both 'a' and 'á' by its accent, so it is accepted, and the table grows from
    // 6 to 7 rows.
    db_.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('à', 'otro acento')"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), 7);
}

// A pattern without % stands for the whole text, not for its beginning; a range takes both its
// ends. Each row here begins with a range's first or last character, or begins another row.
TEST_F(adoSqliteServerRules, LikeMatchesTheWholeTextAndRangesIncludeBothEnds) {
    // Each row is picked so that one case pattern lands exactly on it: 'moto' is a prefix of
    // 'motocicleta', and the codes 1, 3 and 4 sit on the ends of the ranges.
    db_.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('1', 'moto'); "
                               "INSERT INTO BRELKATO VALUES ('3', 'motocicleta'); "
                               "INSERT INTO BRELKATO VALUES ('4', 'acoplado'); "
                               "INSERT INTO BRELKATO VALUES ('c', 'Camión'); "
                               "INSERT INTO BRELKATO VALUES ('d', 'dúmper')"));
    struct Case {
        const char* where;
        long rows;
    };
    // Traced: 'moto' matches only moto, while 'moto%' also takes motocicleta. '[a-c]%' takes
    // acoplado and Camión, and '[^a-c]%' takes the other three. '[1-3]' takes codes 1 and 3, and
    // '[3-4]' takes 3 and 4, so both ends of each range count.
    const Case cases[] = {
        {"descripcion LIKE 'moto'", 1},  {"descripcion LIKE 'MOTO'", 1},   {"descripcion LIKE 'mot_'", 1},
        {"descripcion LIKE 'moto%'", 2}, {"descripcion LIKE '[a-c]%'", 2}, {"descripcion LIKE '[^a-c]%'", 3},
        {"codigo LIKE '[1-3]'", 2},      {"codigo LIKE '[3-4]'", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO WHERE ") + QString::fromUtf8(c.where)),
                  c.rows)
            << c.where;
    // The count starts at -1 so that a call that never writes the affected-row count fails the
    // check.
    long deleted = -1;
    db_.Execute(QStringLiteral("DELETE FROM BRELKATO WHERE descripcion LIKE 'moto'"), &deleted);
    EXPECT_EQ(deleted, 1);
    // Only motocicleta is left matching 'mo%', which shows the delete took the whole-text match
    // alone.
    EXPECT_EQ(column(QStringLiteral("SELECT RTRIM(descripcion) FROM BRELKATO WHERE descripcion LIKE 'mo%'")),
              QStringList{QStringLiteral("motocicleta")});
}

// '   1    ' is eight characters for a char(4) column, and the description exceeds 50 only by
// blanks. In both cases the extra blanks are cut rather than refused.
TEST_F(adoSqliteServerRules, CharColumnsKeepTheirSizeAndLongerTextsByBlanksAreCut) {
    db_.Execute(
        QStringLiteral("INSERT INTO BRELKATO VALUES ('B', 'corto'); "
                       "INSERT INTO BRELKATO VALUES ('   1    ', 'descripcion con blancos al final        "
                       "                              ')"));
    // The short code 'B' comes back padded to four characters, and the cut code keeps its leading
    // blanks.
    EXPECT_EQ(column(QStringLiteral("SELECT codigo FROM BRELKATO ORDER BY codigo")),
              (QStringList{QStringLiteral("   1"), QStringLiteral("B   ")}));
    // The blank-padded description is stored at exactly the column's size of 50.
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(length(descripcion)) FROM BRELKATO")), 50);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO WHERE codigo = 'B'")), 1);
    // Five non-blank characters cannot fit in char(4), so this insert fails with DataOverflow
    // instead of being cut.
    EXPECT_EQ(errorNumber([&] { db_.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('12345', 'x')")); }),
              errors::DataOverflow);
    EXPECT_EQ(db_.Errors()[0].NativeError, 8152);
    // Through a recordset too.
    Recordset rs;
    rs.Open(QStringLiteral("BRELKATO"), db_, adOpenDynamic, adLockOptimistic, adCmdTable);
    // Only the key is set. The nullable description is left unassigned, and the key is still
    // padded to four characters when it is stored.
    rs.AddNew();
    rs.Fields(0) = Value(u"7");
    rs.Update();
    rs.Close();
    EXPECT_EQ(column(QStringLiteral("SELECT codigo FROM BRELKATO WHERE codigo = '7'")),
              QStringList{QStringLiteral("7   ")});
}

// Skipped when no sqlite3 executable is on the path, since every check here runs that shell.
TEST_F(adoSqliteServerRules, FilesStayValidForStockSqliteOrAreRefusedLoudly) {
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    // The codes mix accents and letter case, so their key order depends on the program's collation
    // rather than on plain bytes.
    const QStringList codes{QStringLiteral("à"), QStringLiteral("Ê"), QStringLiteral("É"),
                            QStringLiteral("á"), QStringLiteral("è"), QStringLiteral("ñ"),
                            QStringLiteral("Z"), QStringLiteral("a")};
    for (const QString& code : codes)
        db_.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('%1', 'x')").arg(code));
    // The program's own check finds the file sound.
    EXPECT_EQ(db_.Execute(QStringLiteral("PRAGMA integrity_check")).Fields(0).Value().toText(),
              QStringLiteral("ok"));
    // The connection is closed before the outside shell opens the file.
    db_.Close();
    // Another tool cannot order these keys: it says so and changes nothing.
    for (const char* sql :
         {"PRAGMA integrity_check", "REINDEX", "VACUUM", "INSERT INTO BRELKATO VALUES ('b', 'y')"}) {
        // Each statement runs in a separate shell process without the extension. Even the INSERT
        // must fail with the collation error, so nothing is written.
        const auto [output, status] = stockSqlite(QString::fromLatin1(sql));
        EXPECT_NE(status, 0) << sql;
        EXPECT_TRUE(output.contains(QLatin1String("no such collation sequence")))
            << sql << ": " << output.toStdString();
    }
    // What needs no order it reads as usual.
    EXPECT_EQ(stockSqlite(QStringLiteral("SELECT COUNT(*) FROM BRELKATO NOT INDEXED")).first,
              QStringLiteral("8"));
    // Reopened through the program, which can order the keys, the file is still sound after the
    // outside attempts, and 'Ñ' finds the stored 'ñ' case-blind.
    Connection again;
    again.Open(ado_testing::sqliteConnectionString(path_));
    again.Execute(QStringLiteral("REINDEX"));
    EXPECT_EQ(again.Execute(QStringLiteral("PRAGMA integrity_check")).Fields(0).Value().toText(),
              QStringLiteral("ok"));
    Recordset rs = again.Execute(QStringLiteral("SELECT COUNT(*) FROM BRELKATO"));
    EXPECT_EQ(rs.Fields(0).Value().toLong(), 8);
    EXPECT_EQ(again.Execute(QStringLiteral("SELECT COUNT(*) FROM BRELKATO WHERE codigo = 'Ñ'"))
                  .Fields(0)
                  .Value()
                  .toLong(),
              1);
}

// With the program's collation loaded, the stock shell checks, rebuilds and writes the file in
// the program's own order: keys stay unique under the server's rules.
TEST_F(adoSqliteServerRules, StockSqliteWithTheCollationExtensionKeepsTheFileValid) {
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    // The same eight codes as the test above, so each shell step has the same starting file.
    for (const char* code : {"à", "Ê", "É", "á", "è", "ñ", "Z", "a"})
        db_.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('%1', 'x')").arg(QString::fromUtf8(code)));
    db_.Close();
    // Each step runs in its own shell with the extension loaded and must exit with 0. The output
    // must match exactly, and statements that return no rows give an empty output.
    const struct {
        const char* sql;
        const char* output;
    } steps[] = {
        {"PRAGMA integrity_check", "ok"},
        {"REINDEX", ""},
        {"VACUUM", ""},
        {"PRAGMA integrity_check", "ok"},
        {"SELECT group_concat(rtrim(codigo), ',') FROM (SELECT codigo FROM BRELKATO ORDER BY codigo)",
         "a,à,á,è,É,Ê,ñ,Z"},
        {"SELECT COUNT(*) FROM BRELKATO WHERE codigo = 'Ñ  '", "1"},
        {"INSERT INTO BRELKATO VALUES ('b', 'y')", ""},
        {"PRAGMA integrity_check", "ok"},
    };
    // The sorted list shows accents after their base letter and case not counted: è, É and Ê are
    // grouped and ordered by accent. 'Ñ  ' finds 'ñ' despite the case and the trailing blanks.
    for (const auto& step : steps) {
        const auto [output, status] = stockSqlite(QString::fromUtf8(step.sql), Collation::Loaded);
        EXPECT_EQ(status, 0) << step.sql << ": " << output.toStdString();
        EXPECT_EQ(output, QString::fromUtf8(step.output)) << step.sql;
    }
    // A key that repeats another under the server's rules is refused by the shell too.
    const auto [output, status] =
        stockSqlite(QStringLiteral("INSERT INTO BRELKATO VALUES ('A   ', 'y')"), Collation::Loaded);
    // 'A   ' repeats 'a' once case and trailing blanks are set aside, so the shell's own unique
    // check rejects it.
    EXPECT_NE(status, 0);
    EXPECT_TRUE(output.contains(QLatin1String("UNIQUE constraint failed"))) << output.toStdString();
}

// A file made by an earlier version (text columns COLLATE NOCASE) is brought up to date when
// opened; one whose keys repeat under the server's rules is refused, unchanged.
TEST_F(adoSqliteServerRules, OlderFilesAreUpgradedOrRefusedWithAClearMessage) {
    // Builds a file directly through the SQLite C API, bypassing the program. Its text columns and
    // an expression index use COLLATE NOCASE, and the given rows are appended to the same script.
    auto makeOld = [&](const QString& name, const char* rows) {
        const QString path = folder_.file(name);
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        const QByteArray sql =
            QByteArray("CREATE TABLE BRELKATO (codigo char(4) NOT NULL COLLATE NOCASE PRIMARY KEY, "
                       "descripcion varchar(50) COLLATE NOCASE); "
                       "CREATE INDEX recortado ON BRELKATO (LTRIM(RTRIM(codigo)) COLLATE NOCASE); ") +
            rows;
        // sqlite3_exec runs the whole script with no callback and no error message buffer. Only
        // its result code is checked.
        EXPECT_EQ(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        return path;
    };
    // These two rows differ under the server's rules too, so this file can be upgraded.
    const QString good =
        makeOld(QStringLiteral("viejo.db"), "INSERT INTO BRELKATO VALUES ('   1', 'Ñandú'), ('á', 'x');");
    Connection upgraded;
    upgraded.Open(ado_testing::sqliteConnectionString(good));
    // SQLite's NOCASE folds only ASCII letters, so 'ñANDÚ' could not match 'Ñandú' under it. The
    // match shows that the program's collation replaced NOCASE when the file was opened.
    EXPECT_EQ(upgraded.Execute(QStringLiteral("SELECT COUNT(*) FROM BRELKATO WHERE descripcion = 'ñANDÚ'"))
                  .Fields(0)
                  .Value()
                  .toLong(),
              1);
    // No schema entry still mentions NOCASE after the upgrade.
    EXPECT_EQ(upgraded.Execute(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE '%NOCASE%'"))
                  .Fields(0)
                  .Value()
                  .toLong(),
              0);
    EXPECT_EQ(upgraded.Execute(QStringLiteral("PRAGMA integrity_check")).Fields(0).Value().toText(),
              QStringLiteral("ok"));
    // 'Á' now repeats 'á', so the upgraded key refuses it.
    EXPECT_EQ(
        errorNumber([&] { upgraded.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('Á', 'y')")); }),
        errors::IntegrityViolation);

    // NOCASE folds only ASCII, so 'á' and 'Á' were distinct keys in the old file. Under the
    // server's rules they repeat each other, and the upgrade cannot keep both.
    const QString repeated =
        makeOld(QStringLiteral("repetido.db"), "INSERT INTO BRELKATO VALUES ('á', 'x'), ('Á', 'y');");
    Connection refused;
    // The open fails with ProviderFailure, leaves the connection closed, and explains itself with
    // a message naming an earlier version.
    EXPECT_EQ(errorNumber([&] { refused.Open(ado_testing::sqliteConnectionString(repeated)); }),
              errors::ProviderFailure);
    EXPECT_EQ(refused.State(), adStateClosed);
    ASSERT_GE(refused.Errors().Count(), 1);
    EXPECT_TRUE(refused.Errors()[0].Description.contains(QLatin1String("earlier version")))
        << refused.Errors()[0].Description.toStdString();
    // The file is reopened through the C API to look at its schema directly. The CREATE TABLE and
    // CREATE INDEX text both still contain COLLATE NOCASE, which gives the count of 2.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(repeated.toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw, "SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE '%COLLATE NOCASE%'", -1,
                       &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 2) << "a refused file is left as it was";
    sqlite3_finalize(statement);
    sqlite3_close(raw);
}

TEST_F(adoSqliteServerRules, ADamagedFileIsReportedAsDamagedNotAsALostConnection) {
    // 2000 rows make the table span enough pages that the overwritten region holds table data.
    fill(2000);
    db_.Close();
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Overwrite the pages after the schema with garbage.
    file.seek(4096 * 2);
    file.write(QByteArray(4096 * 4, '\x5a'));
    file.close();
    Connection damaged;
    long number = 0;
    // The failure may come from Open or from the query, so both are inside one try. Calling
    // Value() makes the first row actually be read.
    try {
        damaged.Open(ado_testing::sqliteConnectionString(path_));
        damaged.Execute(QStringLiteral("SELECT COUNT(*), MAX(descripcion) FROM BRELKATO")).Fields(0).Value();
    } catch (const platform::RuntimeError& error) {
        number = error.Number;
    }
    ASSERT_NE(number, 0) << "reading a damaged file must fail";
    ASSERT_GE(damaged.Errors().Count(), 1);
    // Native number 824 is required, and 11 is explicitly excluded. The description must also
    // carry the word checked below.
    EXPECT_NE(damaged.Errors()[0].NativeError, 11);
    EXPECT_EQ(damaged.Errors()[0].NativeError, 824);
    EXPECT_TRUE(damaged.Errors()[0].Description.contains(QStringLiteral("dañado")));
}

TEST_F(adoSqliteServerRules, DamageMetWhileReadingStopsTheReadWithAnErrorNotASilentEnd) {
    fill(2000);
    db_.Close();
    // The file's size is taken before opening it, so that the seek can count back from its end.
    const qint64 size = QFileInfo(path_).size();
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The last pages of the table (its last rows) overwritten with garbage.
    file.seek(size - 4096 * 3);
    file.write(QByteArray(4096 * 3, '\x5a'));
    file.close();
    Connection damaged;
    // Open and the first rows read normally; only reaching the overwritten pages may fail.
    damaged.Open(ado_testing::sqliteConnectionString(path_));
    Recordset rs;
    rs.Open(QStringLiteral("SELECT codigo, descripcion FROM BRELKATO"), damaged);
    long read = 0;
    long number = 0;
    // The try covers EOF_, the field read and MoveNext, so an error from any of them ends the loop
    // with its number recorded.
    try {
        while (!rs.EOF_()) {
            // Every description written by fill is non-empty, so an empty one would mean damaged
            // data was returned as a row.
            EXPECT_FALSE(rs.Fields(1).Value().toText().isEmpty()) << "row " << read;
            ++read;
            rs.MoveNext();
        }
    } catch (const platform::RuntimeError& error) {
        number = error.Number;
    }
    // Some rows are read, but fewer than 2000. Together with a nonzero error number, this
    // separates a failure partway through from an end that looks complete.
    EXPECT_GT(read, 0) << "the rows before the damage are read";
    EXPECT_LT(read, 2000);
    ASSERT_NE(number, 0) << "the damage must stop the read with an error, not end it as if complete";
    ASSERT_GE(damaged.Errors().Count(), 1);
    EXPECT_EQ(damaged.Errors()[0].NativeError, 824);
    // Nothing of the row that failed is left to read as the current one.
    EXPECT_TRUE(rs.EOF_());
}

// ---- The free statements' idioms ----------------------------------------------------------

struct Idiom {
    // The name is used both as the gtest case name and by PrintTo.
    const char* name;
    const char* sql;
    const char* result; // the first field as text, or nullptr when it fails
    long native;        // the failure's native error
};

// gtest calls this to print a parameter in failure messages, so only the name is shown instead of
// the raw struct bytes.
void PrintTo(const Idiom& idiom, std::ostream* out) {
    *out << idiom.name;
}

// It inherits SetUp, so BRELKATO exists before each idiom adds MOV and its rows.
class adoSqliteIdioms : public adoSqliteServerRules, public ::testing::WithParamInterface<Idiom> {};

// MOV holds one row with a datetime and a numeric(12,2) amount for the date and number idioms.
// BRELKATO gets three blank-padded codes.
TEST_P(adoSqliteIdioms, RunAsTheServerDoesOrFailClearly) {
    db_.Execute(
        QStringLiteral("CREATE TABLE MOV (id int PRIMARY KEY, fecha datetime, importe numeric(12,2))"));
    db_.Execute(QStringLiteral(
        "INSERT INTO BRELKATO VALUES ('   1', 'Camión'); INSERT INTO BRELKATO VALUES ('   2', 'Acoplado'); "
        "INSERT INTO BRELKATO VALUES ('   3', 'Bus'); "
        "INSERT INTO MOV VALUES (1, '2026-03-04 10:20:30', 12.5)"));
    const Idiom& idiom = GetParam();
    // A non-null result means the statement must run and its first field must equal that text.
    // Otherwise it must fail, and the first error must carry the expected native number.
    if (idiom.result) {
        // For the multi-statement idioms, the returned recordset is expected to hold the final
        // SELECT's row.
        Recordset rs = db_.Execute(QString::fromUtf8(idiom.sql));
        ASSERT_EQ(rs.State(), adStateOpen);
        ASSERT_FALSE(rs.EOF_());
        EXPECT_EQ(rs.Fields(0).Value().toText(), QString::fromUtf8(idiom.result))
            << rs.Fields(0).Value().toText().toStdString() << " type " << rs.Fields(0).Type();
    } else {
        EXPECT_NE(errorNumber([&] { db_.Execute(QString::fromUtf8(idiom.sql)); }), 0);
        ASSERT_GE(db_.Errors().Count(), 1);
        EXPECT_EQ(db_.Errors()[0].NativeError, idiom.native) << db_.Errors()[0].Description.toStdString();
    }
}

// Traced examples: MAX(codigo) is '   3', and + 1 gives 4. '12.345' to numeric(10,2) rounds to
// 12.35. In the ordered UNION of 'Bus' and 'Camión', ORDER BY 1 puts Bus first. '[ab]%' finds
// Acoplado and Bus. The two TOP branches give 1 + 2 = 3 rows.
const Idiom idioms[] = {
    {"PlusJoinsTexts", "SELECT codigo + '-' + descripcion FROM BRELKATO WHERE codigo = '   1'", "   1-Camión",
     0},
    {"PlusJoinsTextColumns",
     "SELECT LTRIM(codigo) + '-' + descripcion FROM BRELKATO WHERE LTRIM(codigo) = '1'", "1-Camión", 0},
    {"PlusAddsNumbers", "SELECT id + 1 FROM MOV", "2", 0},
    {"PlusAddsATextNumberToANumber", "SELECT MAX(codigo) + 1 FROM BRELKATO", "4", 0},
    {"PlusOfAWordAndANumberFails", "SELECT descripcion + 1 FROM BRELKATO", nullptr, 245},
    {"UpdateAppendsText",
     "UPDATE BRELKATO SET descripcion = descripcion + 'x' WHERE codigo = '   2'; "
     "SELECT descripcion FROM BRELKATO WHERE codigo = '   2'",
     "Acopladox", 0},
    {"ConvertDateStyle103", "SELECT CONVERT(varchar(10), fecha, 103) FROM MOV", "04/03/2026", 0},
    {"ConvertDateStyle112", "SELECT CONVERT(varchar(8), fecha, 112) FROM MOV", "20260304", 0},
    {"ConvertTextToInt", "SELECT CONVERT(INT, LTRIM(codigo)) * 10 FROM BRELKATO WHERE codigo = '   3'", "30",
     0},
    {"ConvertWordToIntFails", "SELECT CONVERT(INT, descripcion) FROM BRELKATO", nullptr, 245},
    {"ConvertToNumeric", "SELECT CONVERT(varchar(10), CONVERT(numeric(10,2), '12.345'))", "12.35", 0},
    {"ConvertWordToNumericFails", "SELECT CONVERT(numeric(10,2), 'doce')", nullptr, 8114},
    {"ConvertToDatetime", "SELECT CONVERT(datetime, '15/03/2026', 103)", "15/03/2026", 0},
    {"ConvertNonsenseToDatetimeFails", "SELECT CONVERT(datetime, 'no es fecha')", nullptr, 241},
    {"CastAsInt", "SELECT CAST('42' AS int) + 1", "43", 0},
    {"ConvertUnknownStyleFails", "SELECT CONVERT(varchar(10), fecha, 7) FROM MOV", nullptr, 281},
    {"TopInEachUnionBranch",
     "SELECT COUNT(*) FROM (SELECT TOP 1 codigo FROM BRELKATO UNION ALL SELECT TOP 2 "
     "codigo FROM BRELKATO) x",
     "3", 0},
    {"TopInUnionBranchesWithOrder",
     "SELECT TOP 1 descripcion FROM BRELKATO WHERE codigo = '   3' UNION "
     "SELECT TOP 1 descripcion FROM BRELKATO WHERE codigo = '   1' ORDER BY 1",
     "Bus", 0},
    {"LikeCharacterClass", "SELECT COUNT(*) FROM BRELKATO WHERE descripcion LIKE '[ab]%'", "2", 0},
    {"GetDateIsADate", "SELECT CASE WHEN GETDATE() > '2020-01-01' THEN 'si' ELSE 'no' END", "si", 0},
    {"DatetimeColumnRefusesNonsense", "INSERT INTO MOV VALUES (2, 'not a date', 1)", nullptr, 241},
    {"IntColumnRefusesWords", "INSERT INTO MOV VALUES ('abc', NULL, 1)", nullptr, 245},
    {"NumericColumnRefusesWords", "INSERT INTO MOV VALUES (3, NULL, 'mucho')", nullptr, 8114},
    {"DatetimeColumnStoresDatesInOneForm",
     "INSERT INTO MOV VALUES (4, '20260415', 0); "
     "SELECT CONVERT(varchar(8), fecha, 112) FROM MOV WHERE id = 4",
     "20260415", 0},
    {"IdentityOfTheLastInsert", "INSERT INTO MOV VALUES (7, NULL, 0); SELECT @@IDENTITY", "2", 0},
    {"UnsupportedIdiomIsNamed", "SELECT * FROM BRELKATO CROSS APPLY (SELECT 1 AS x) y", nullptr, 102},
    {"UnknownFunctionIsNamed", "SELECT EOMONTH(fecha) FROM MOV", nullptr, 195},
};

// Each test is named after its idiom's name field, so every name must be unique and made only of
// letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, adoSqliteIdioms, ::testing::ValuesIn(idioms),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
