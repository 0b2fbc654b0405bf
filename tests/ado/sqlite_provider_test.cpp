// What the embedded SQLite provider adds to the common behaviour: SQL Server's types, native error
// numbers, batches, case-blind text, shared files and the idioms it rewrites.
#include "ado_test_support.h"

#include "ado/connection.h"
#include "ado/recordset.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

using namespace ado;
using ado_testing::errorNumber;
using platform::Value;

namespace {

// Fixture for the provider tests. Each test gets a new empty database file in its own temporary
// folder, opened through the SQLite connection string. The file holds a BRELKATO table with two
// rows: '   1' 'Automovil' and '   2' 'Camión'. Counts in the tests start from these two rows.
class adoSqliteProvider : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = ado_testing::emptyDatabase(folder_);
        db_.Open(ado_testing::sqliteConnectionString(path_));
        // codigo is char(4), so every code is written right-justified in four characters, such as
        // '   1'. As the primary key it is what the duplicate-key and reference cases hit.
        db_.Execute(QStringLiteral("CREATE TABLE BRELKATO (codigo char(4) NOT NULL PRIMARY KEY, descripcion "
                                   "varchar(50) NULL)"));
        // Two INSERTs separated by ';' in one Execute, so the fixture also relies on the provider
        // running a batch.
        db_.Execute(
            QStringLiteral("INSERT INTO BRELKATO VALUES ('   1', 'Automovil'); INSERT INTO BRELKATO VALUES "
                           "('   2', 'Camión')"));
    }

    // Runs a statement and returns the first column of its first row as a long. The tests use it
    // for COUNT(*) and for scalar expressions such as LEN, CHARINDEX and ISNULL.
    long count(const QString& sql) {
        Recordset rs = db_.Execute(sql);
        return rs.Fields(0).Value().toLong();
    }

    // Members are destroyed in reverse order of declaration, so db_ goes before path_ and folder_.
    testing_support::TempFolder folder_;
    QString path_;
    Connection db_;
};

// A missing file must fail with ProviderFailure and SQLState 08001, leave the connection closed
// and not create the file. Jet provider names must open the same file under the SQLite provider. A
// file that is not a database must also fail to open.
TEST_F(adoSqliteProvider, OpensExistingFilesOnlyAndUnderJetNames) {
    const QString missing = folder_.file(QStringLiteral("missing.db"));
    Connection other;
    EXPECT_EQ(errorNumber([&] { other.Open(ado_testing::sqliteConnectionString(missing)); }),
              errors::ProviderFailure);
    EXPECT_EQ(other.State(), adStateClosed);
    ASSERT_EQ(other.Errors().Count(), 1);
    EXPECT_EQ(other.Errors()[0].SQLState, QStringLiteral("08001"));
    EXPECT_FALSE(QFileInfo::exists(missing)) << "a failed open must not create the file";

    // Both Jet versions must resolve to the provider named SQLite. The count of 2 proves they
    // reached the fixture's file.
    for (const char* provider : {"Microsoft.Jet.OLEDB.4.0", "Microsoft.Jet.OLEDB.3.51"}) {
        Connection jet;
        jet.Open(QStringLiteral("PROVIDER=%1;Data Source =%2;User ID=Admin;Password=;")
                     .arg(QLatin1String(provider), path_));
        EXPECT_EQ(jet.Provider(), QStringLiteral("SQLite"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), 2);
    }

    const QString notADatabase = folder_.file(QStringLiteral("notes.txt"));
    QFile file(notADatabase);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 2048 bytes of 'x' give a file that exists but has no database header, which is a different
    // failure from a missing file.
    file.write(QByteArray(2048, 'x'));
    file.close();
    Connection text;
    EXPECT_EQ(errorNumber([&] { text.Open(ado_testing::sqliteConnectionString(notADatabase)); }),
              errors::ProviderFailure);
    EXPECT_EQ(text.State(), adStateClosed);
}

// Each declared SQL Server type must map to its ADO type, defined size and read-back value. The
// table checks the storage sizes: smallint 2, int 4, money 8, decimal 19, datetime 16.
TEST_F(adoSqliteProvider, ReportsTypesAndSizesFromDeclaredTypes) {
    db_.Execute(
        QStringLiteral("CREATE TABLE TIPOS (c char(4), v varchar(50), n nvarchar(30), i int, s smallint, "
                       "b bit, m money, d decimal(12,3), f datetime, x float)"));
    db_.Execute(QStringLiteral("INSERT INTO TIPOS VALUES ('ab', 'texto', 'ñandú', 7, 3, 1, 12.5, 1.25, "
                               "'2026-03-04 10:20:30', 0.5)"));
    Recordset rs = db_.Execute(QStringLiteral("SELECT * FROM TIPOS"));
    // One expected column: name, ADO type, DefinedSize and the Value read from the single inserted
    // row.
    struct Expected {
        const char* name;
        int type;
        long size;
        Value value;
    };
    const Expected expected[] = {
        {"c", adChar, 4, Value(u"ab  ")}, // char(n) is kept padded to n, as SQL Server keeps it
        {"v", adVarChar, 50, Value(u"texto")},
        {"n", adVarWChar, 30, Value(u"ñandú")},
        {"i", adInteger, 4, Value::fromLong(7)},
        {"s", adSmallInt, 2, Value::fromInteger(3)},
        {"b", adBoolean, 2, Value::fromBoolean(true)},
        {"m", adCurrency, 8, Value::fromCurrency(platform::Currency::fromDouble(12.5))},
        {"d", adNumeric, 19, Value::fromDecimal(1.25)},
        {"f", adDBTimeStamp, 16, Value::fromDate(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)))},
        {"x", adDouble, 8, Value::fromDouble(0.5)},
    };
    // Asserting the column count first means the name lookups in the loop run against exactly the
    // ten declared columns.
    ASSERT_EQ(rs.Fields().Count(), static_cast<long>(std::size(expected)));
    for (const Expected& e : expected) {
        const Field field = rs.Fields(QString::fromLatin1(e.name));
        EXPECT_EQ(field.Type(), e.type) << e.name;
        EXPECT_EQ(field.DefinedSize(), e.size) << e.name;
        EXPECT_EQ(field.Value(), e.value) << e.name;
    }
    // decimal(12,3) must keep its declared precision and scale, not only its type.
    EXPECT_EQ(rs.Fields(QStringLiteral("d")).Precision(), 12);
    EXPECT_EQ(rs.Fields(QStringLiteral("d")).NumericScale(), 3);
    rs.Close();
    // A day-first text written into a datetime column must read back as a date at midnight.
    db_.Execute(QStringLiteral("UPDATE TIPOS SET f = '31/12/2020'"));
    rs = db_.Execute(QStringLiteral("SELECT f FROM TIPOS"));
    EXPECT_EQ(rs.Fields(0).Value(), Value::fromDate(QDateTime(QDate(2020, 12, 31), QTime(0, 0))))
        << "a day-first date written as text reads as a date";

    // An expression takes its type from its value.
    Recordset max = db_.Execute(QStringLiteral("SELECT MAX(i) AS MAYOR, COUNT(*) AS n, 'x' AS t FROM TIPOS"));
    // MAX over an int column keeps adInteger, and a text literal comes back as adVarChar, both
    // taken from the values.
    EXPECT_EQ(max.Fields(QStringLiteral("MAYOR")).Type(), adInteger);
    EXPECT_EQ(max.Fields(QStringLiteral("MAYOR")).Value(), Value::fromLong(7));
    EXPECT_EQ(max.Fields(QStringLiteral("t")).Type(), adVarChar);
}

// Each kind of failure must map to an ADO error number, a SQL Server native number and a SQLSTATE.
// For example, a duplicate key must give IntegrityViolation, 2627 and 23000.
TEST_F(adoSqliteProvider, MapsFailuresToSqlServerNativeNumbers) {
    db_.Execute(QStringLiteral("CREATE TABLE HIJO (id int PRIMARY KEY, codigo char(4) NOT NULL REFERENCES "
                               "BRELKATO(codigo))"));
    // number is the ADO error code, native is SQL Server's message number, and state is the
    // SQLSTATE of the first error record.
    struct Case {
        const char* name;
        const char* sql;
        long number;
        long native;
        const char* state;
    };
    // '12345' is five characters for char(4). The update text is 51 characters for varchar(50). '
    // 99' has no parent row in BRELKATO.
    const Case cases[] = {
        {"duplicate key", "INSERT INTO BRELKATO VALUES ('   1', 'otro')", errors::IntegrityViolation, 2627,
         "23000"},
        {"null", "INSERT INTO BRELKATO VALUES (NULL, 'otro')", errors::IntegrityViolation, 515, "23000"},
        {"reference", "INSERT INTO HIJO VALUES (1, '  99')", errors::IntegrityViolation, 547, "23000"},
        {"too long on insert", "INSERT INTO BRELKATO VALUES ('12345', 'x')", errors::DataOverflow, 8152,
         "22001"},
        {"too long on update",
         "UPDATE BRELKATO SET descripcion = '123456789012345678901234567890123456789012345678901' "
         "WHERE codigo = '   1'",
         errors::DataOverflow, 8152, "22001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorNumber([&] { db_.Execute(QString::fromUtf8(c.sql)); }), c.number);
        // SQL Server's two records: the failure and the closing notice of the statement.
        ASSERT_EQ(db_.Errors().Count(), 2);
        EXPECT_EQ(db_.Errors()[0].NativeError, c.native);
        EXPECT_EQ(db_.Errors()[0].SQLState, QString::fromLatin1(c.state));
        EXPECT_EQ(db_.Errors()[0].Number, c.number);
        EXPECT_EQ(db_.Errors()[1].NativeError, 3621);
        EXPECT_EQ(db_.Errors()[1].SQLState, QStringLiteral("01000"));
    }
    // A missing table must give one record, not two: native 208 with SQLSTATE 42S02.
    EXPECT_EQ(errorNumber([&] { db_.Execute(QStringLiteral("SELECT * FROM NADA")); }),
              errors::ObjectNotFound);
    ASSERT_EQ(db_.Errors().Count(), 1);
    EXPECT_EQ(db_.Errors()[0].NativeError, 208);
    EXPECT_EQ(db_.Errors()[0].SQLState, QStringLiteral("42S02"));
    // A missing column must give CommandFailed with native 207.
    EXPECT_EQ(errorNumber([&] { db_.Execute(QStringLiteral("SELECT nada FROM BRELKATO")); }),
              errors::CommandFailed);
    EXPECT_EQ(db_.Errors()[0].NativeError, 207);
    // The rows are as they were.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO WHERE LEN(descripcion) <= 9")), 2);
}

// A length check must cover a table created after the connection opened, a recordset Update, and a
// second connection. It must also cover a table created on the second connection and written on
// the first.
TEST_F(adoSqliteProvider, SizeChecksFollowTablesCreatedLaterAndRecordsetUpdates) {
    db_.Execute(QStringLiteral("CREATE TABLE NUEVA (k int PRIMARY KEY, t varchar(3))"));
    // 'abcd' is four characters for varchar(3), so the insert must fail.
    EXPECT_EQ(errorNumber([&] { db_.Execute(QStringLiteral("INSERT INTO NUEVA VALUES (1, 'abcd')")); }),
              errors::DataOverflow);
    db_.Execute(QStringLiteral("INSERT INTO NUEVA VALUES (1, 'abc')"));
    // An optimistic dynamic recordset must enforce the same limit when it writes its buffered
    // edit.
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM NUEVA"), db_, adOpenDynamic, adLockOptimistic);
    rs.Fields(QStringLiteral("t")) = Value(u"wxyz");
    EXPECT_EQ(errorNumber([&] { rs.Update(); }), errors::DataOverflow);
    EXPECT_EQ(db_.Errors()[0].NativeError, 8152);
    // CancelUpdate drops the rejected edit so that Close does not try to write it again.
    rs.CancelUpdate();
    rs.Close();
    // Blanks beyond the size are no excess, as on SQL Server.
    db_.Execute(QStringLiteral("INSERT INTO NUEVA VALUES (2, 'ab    ')"));
    // Another connection has the same checks: they belong to the provider, not to one session.
    Connection other;
    // 'long text' is 9 characters for varchar(3). The update on the second connection must fail
    // the same way.
    other.Open(ado_testing::sqliteConnectionString(path_));
    EXPECT_EQ(errorNumber([&] { other.Execute(QStringLiteral("UPDATE NUEVA SET t = 'long text'")); }),
              errors::DataOverflow);
    // A table another workstation creates is checked here too.
    other.Execute(QStringLiteral("CREATE TABLE OTRA (k int PRIMARY KEY, t char(2))"));
    // OTRA was created on other. The insert of 'abc' into its char(2) must still overflow on db_.
    EXPECT_EQ(errorNumber([&] { db_.Execute(QStringLiteral("INSERT INTO OTRA VALUES (1, 'abc')")); }),
              errors::DataOverflow);
}

// The checks of a table are made the first time a connection writes it, whatever the form of
// that first write: each case runs on a fresh connection, so it is the table's first write.
TEST_F(adoSqliteProvider, SizeChecksHoldOnEveryFormOfATablesFirstWrite) {
    // The statements are separated by carriage returns only. CORTA gets a 3-character limit, and
    // ORIGEN holds a 15-character value to copy into it.
    db_.Execute(QStringLiteral("CREATE TABLE CORTA (k int PRIMARY KEY, t varchar(3))\r"
                               "CREATE TABLE ORIGEN (k int PRIMARY KEY, t varchar(20))\r"
                               "CREATE TABLE ESPEJO (k int PRIMARY KEY, t varchar(20))\r"
                               "INSERT INTO CORTA VALUES (1, 'abc')\r"
                               "INSERT INTO ORIGEN VALUES (1, 'demasiado largo')"));
    // A write into ESPEJO carries the value into CORTA through a trigger of the file.
    db_.Execute(QStringLiteral("CREATE TRIGGER copia AFTER INSERT ON ESPEJO BEGIN "
                               "INSERT INTO CORTA VALUES (NEW.k, NEW.t); END"));
    // Each write carries more than three characters into CORTA. The forms are: a direct insert, an
    // update, INSERT from a SELECT of ORIGEN, a read before the write in the same batch, and a
    // trigger fired by ESPEJO.
    const char* const firstWrites[] = {
        "INSERT INTO CORTA VALUES (2, 'abcd')",
        "UPDATE CORTA SET t = 'abcd' WHERE k = 1",
        "INSERT INTO CORTA SELECT k + 10, t FROM ORIGEN",
        "SELECT k FROM CORTA\rINSERT INTO CORTA VALUES (3, 'abcd')",
        "INSERT INTO ESPEJO VALUES (4, 'abcdef')",
    };
    for (const char* sql : firstWrites) {
        // A new connection for each case makes each statement that connection's first write to
        // CORTA.
        Connection fresh;
        fresh.Open(ado_testing::sqliteConnectionString(path_));
        EXPECT_EQ(errorNumber([&] { fresh.Execute(QString::fromUtf8(sql)); }), errors::DataOverflow) << sql;
        fresh.Close();
    }
    // No over-long text reached CORTA by any route.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CORTA WHERE length(t) > 3")), 0);
    // ESPEJO is empty, so the trigger's failure also undid the insert that fired it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ESPEJO")), 0);
}

// A batch can open a transaction that a later Execute ends. A failing statement stops the batch,
// and a COMMIT with no transaction open fails.
TEST_F(adoSqliteProvider, BatchWithTransactionRolledBackLeavesNothing) {
    // As the script transactions send it: statements separated by carriage returns only.
    db_.Execute(
        QStringLiteral("BEGIN TRANSACTION \r\r\rINSERT INTO BRELKATO VALUES ('   5', 'uno')\rINSERT INTO "
                       "BRELKATO VALUES ('   6', 'dos')\r"));
    // 2 fixture rows plus '   5' and '   6' make 4 rows while the transaction is still open.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), 4) << "visible inside the transaction";
    db_.Execute(QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), 2);

    long affected = 0;
    db_.Execute(
        QStringLiteral("BEGIN TRANSACTION \r\rINSERT INTO BRELKATO VALUES ('   7', 'tres')\rUPDATE BRELKATO "
                       "SET descripcion = 'x' WHERE codigo = '   1'\r"),
        &affected);
    // affected adds up over the batch: 1 inserted row plus 1 updated row make 2.
    EXPECT_EQ(affected, 2);
    db_.Execute(QStringLiteral("COMMIT TRANSACTION"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), 3);

    // A failing statement stops the batch; the caller rolls back what ran before it.
    EXPECT_EQ(errorNumber([&] {
                  // The second '   8' is a duplicate key, so the batch stops there and '   9'
                  // never runs. The first '   8' stays pending until the ROLLBACK.
                  db_.Execute(QStringLiteral(
                      "BEGIN TRANSACTION \rINSERT INTO BRELKATO VALUES ('   8', 'a')\rINSERT "
                      "INTO BRELKATO VALUES ('   8', 'b')\rINSERT INTO BRELKATO VALUES ('   9', "
                      "'c')"));
              }),
              errors::IntegrityViolation);
    EXPECT_EQ(db_.Errors()[0].NativeError, 2627);
    db_.Execute(QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), 3);
    // The ROLLBACK has already ended the transaction, so this COMMIT must fail with native 3902.
    EXPECT_EQ(errorNumber([&] { db_.Execute(QStringLiteral("COMMIT TRANSACTION")); }), errors::CommandFailed);
    EXPECT_EQ(db_.Errors()[0].NativeError, 3902);
}

// SET options and GO lines in a batch are passed over. Only the INSERT counts toward affected, so
// affected is 1.
TEST_F(adoSqliteProvider, PassesOverSqlServerSessionOptions) {
    long affected = 0;
    db_.Execute(
        QStringLiteral("SET NOCOUNT ON\r\nSET DATEFORMAT dmy\r\nSET TRANSACTION ISOLATION LEVEL READ "
                       "COMMITTED\r\nINSERT INTO BRELKATO VALUES ('  50', 'x')\r\nGO\r\nSET NOCOUNT OFF"),
        &affected);
    EXPECT_EQ(affected, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO WHERE codigo = '  50'")), 1);
}

// BEGIN TRAN in SQL and BeginTrans nest to a depth of two. CommitTrans only lowers the depth, so
// the final ROLLBACK undoes the insert and the count returns to 2.
TEST_F(adoSqliteProvider, NestedTransactionsCountAsSqlServerDoes) {
    db_.Execute(QStringLiteral("BEGIN TRAN"));
    db_.BeginTrans();
    db_.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('  30', 'x')"));
    db_.CommitTrans(); // inner: nothing committed yet
    db_.Execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), 2);
}

// Text equality, a primary key and CHARINDEX must ignore letter case, including Ñ/ñ and Ó/ó.
TEST_F(adoSqliteProvider, TextComparesWithoutRegardToLetterCase) {
    db_.Execute(QStringLiteral(
        "CREATE TABLE TA_USUARIOS (Nombre varchar(50) NOT NULL PRIMARY KEY, Administrador int)"));
    db_.Execute(QStringLiteral("INSERT INTO TA_USUARIOS VALUES ('ADMIN', 1)"));
    db_.Execute(QStringLiteral("INSERT INTO TA_USUARIOS VALUES ('MUÑOZ', 0)"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TA_USUARIOS WHERE Nombre = 'admin'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TA_USUARIOS WHERE LTRIM(RTRIM(Nombre)) ='Admin'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TA_USUARIOS WHERE Nombre = 'muñoz'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO WHERE descripcion = 'CAMIÓN'")), 1);
    // 'Admin' collides with the stored 'ADMIN', so the insert must fail as a duplicate key.
    EXPECT_EQ(
        errorNumber([&] { db_.Execute(QStringLiteral("INSERT INTO TA_USUARIOS VALUES ('Admin', 0)")); }),
        errors::IntegrityViolation)
        << "a key differing only in letter case is a duplicate";
    // CHARINDEX('MIÓ', 'Camión') matches 'mió' starting at the third character, so it returns 3.
    EXPECT_EQ(
        count(QStringLiteral("SELECT CHARINDEX('MIÓ', descripcion) FROM BRELKATO WHERE codigo = '   2'")), 3);
}

// T-SQL forms the provider rewrites: the dbo. prefix, TOP, TOP n PERCENT, table hints, LEN,
// ISNULL, CHARINDEX and getDate().
TEST_F(adoSqliteProvider, RunsTheSqlServerIdioms) {
    // Codes 3 to 10 are added right-justified, which makes 10 rows in all. Each description keeps
    // two trailing blanks.
    for (int i = 3; i <= 10; ++i)
        db_.Execute(
            QStringLiteral("INSERT INTO dbo.BRELKATO (codigo, descripcion) VALUES ('%1', 'tipo %2  ')")
                .arg(i, 4)
                .arg(i));
    // LTRIM(RTRIM(codigo)) turns '   3' into '3'. TOP 1 must leave a single row, and the value
    // must come back with its trailing blanks.
    Recordset top = db_.Execute(
        QStringLiteral("SELECT TOP 1 * FROM BRELKATO with(nolock) WHERE LTRIM(RTRIM(codigo)) ='3'"));
    EXPECT_EQ(top.Fields(QStringLiteral("descripcion")).Value(), Value(u"tipo 3  "));
    top.MoveNext();
    EXPECT_TRUE(top.EOF_());
    // TOP 30 PERCENT of 10 rows is 3.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM (SELECT TOP 30 PERCENT codigo FROM dbo.BRELKATO (nolock) "
                             "ORDER BY codigo) AS t")),
        3)
        << "30 percent of 10 rows";
    // LEN leaves out trailing blanks: 'tipo 3  ' counts as 'tipo 3', which is 6.
    EXPECT_EQ(count(QStringLiteral("SELECT LEN(descripcion) FROM BRELKATO WHERE codigo = '   3'")), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT ISNULL(NULL, 42)")), 42);
    // 'po' starts at the third character of 'tipo 4  ', so CHARINDEX returns 3.
    EXPECT_EQ(
        count(QStringLiteral("SELECT CHARINDEX('po', descripcion) FROM BRELKATO WHERE codigo = '   4'")), 3);
    Recordset now = db_.Execute(QStringLiteral("SELECT getDate() AS ahora"));
    // getDate() is read as text and converted, then it must be within 5 seconds of the local
    // clock.
    const QDateTime read = Value(now.Fields(0).Value().toText()).toDate();
    EXPECT_LT(std::llabs(read.secsTo(QDateTime::currentDateTime())), 5);
    // The codes are right-justified, so '  10' sorts after '   9' and is the maximum. The column
    // is found as 'mayor' although the alias is MAYOR.
    Recordset max = db_.Execute(QStringLiteral("SELECT MAX(codigo) AS MAYOR FROM BRELKATO"));
    EXPECT_EQ(max.Fields(QStringLiteral("mayor")).Value(), Value(u"  10"));
}

// The same idioms must work in lower or mixed case and with a blank before the parenthesis.
TEST_F(adoSqliteProvider, RunsTheSqlServerIdiomsInAnyLetterCase) {
    // Free statements typed by hand (query masks, scripts) write T-SQL in lower or mixed case.
    db_.Execute(QStringLiteral("insert into BRELKATO (codigo, descripcion) values ('   3', NULL)"));
    // BRELKATO now holds 3 rows, so TOP 34 PERCENT and TOP 50 PERCENT both round up to 2 rows.
    // 'Automovil' has LEN 9, and 'mov' starts at its fifth character.
    const struct {
        const char* sql;
        long esperado;
    } casos[] = {
        {"select isnull(descripcion, 7) from BRELKATO where codigo = '   3'", 7},
        {"SELECT IsNull(descripcion, 8) FROM BRELKATO WHERE codigo = '   3'", 8},
        {"select isnull (descripcion, 9) from BRELKATO where codigo = '   3'", 9},
        {"select count(*) from (select top 1 codigo from brelkato with (nolock) order by codigo) as t", 1},
        {"select count(*) from (Select Top 2 codigo From Dbo.Brelkato With(NoLock) Order By codigo) as t", 2},
        {"select count(*) from (select top 34 percent codigo from dbo.brelkato (nolock) order by codigo) as "
         "t",
         2},
        {"select count(*) from (select Top 50 Percent codigo from DBO.BRELKATO order by codigo) as t", 2},
        {"select len(descripcion) from brelkato where codigo = '   1'", 9},
        {"select Len(descripcion) from brelkato where codigo = '   1'", 9},
        {"select charindex('mov', descripcion) from brelkato where codigo = '   1'", 5},
        {"select CharIndex('mov', descripcion) from brelkato where codigo = '   1'", 5},
    };
    for (const auto& c : casos) {
        // The -1 start value keeps a failing statement from passing as an expected count.
        long leido = -1;
        EXPECT_EQ(errorNumber([&] { leido = count(QString::fromLatin1(c.sql)); }), 0) << c.sql;
        EXPECT_EQ(leido, c.esperado) << c.sql;
    }
    // The three spellings of getdate() must each run without error and give the current time.
    for (const char* ahora :
         {"select getdate() as ahora", "SELECT GETDATE() AS ahora", "select GetDate ( ) as ahora"}) {
        QDateTime leido;
        EXPECT_EQ(errorNumber([&] {
                      Recordset rs = db_.Execute(QString::fromLatin1(ahora));
                      leido = Value(rs.Fields(0).Value().toText()).toDate();
                  }),
                  0)
            << ahora;
        EXPECT_LT(std::llabs(leido.secsTo(QDateTime::currentDateTime())), 5) << ahora;
    }
}

// Two connections share one file. An open recordset must not block the other connection's insert.
// A writer must wait for the other's transaction, and give up with a lock time-out when the wait
// is too long. A transaction begun earlier keeps its right to write.
TEST_F(adoSqliteProvider, TwoWorkstationsShareOneFile) {
    Connection second;
    second.Open(ado_testing::sqliteConnectionString(path_));
    // Five seconds is well above the 300 ms commitLater sleeps, so the insert at 574 waits instead
    // of failing.
    second.setCommandTimeout(5);
    // A recordset left open on one side does not keep the other from writing.
    Recordset reading;
    reading.Open(QStringLiteral("SELECT * FROM BRELKATO"), db_, adOpenDynamic, adLockOptimistic);
    second.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('  40', 'desde el otro')"));
    // 2 fixture rows plus '  40' make 3.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), 3);

    // A writer waits for the other's transaction...
    db_.BeginTrans();
    db_.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('  41', 'x')"));
    // The commit runs on another thread while second is blocked on its insert. join keeps db_ from
    // being used by both threads at once.
    std::thread commitLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        db_.CommitTrans();
    });
    second.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('  42', 'y')"));
    commitLater.join();
    // 3 rows plus '  41' and '  42' make 5 once both inserts land.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), 5);

    // ... and gives up with the lock time-out when it lasts too long.
    second.setCommandTimeout(1);
    db_.BeginTrans();
    db_.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('  43', 'z')"));
    EXPECT_EQ(
        errorNumber([&] { second.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('  44', 'w')")); }),
        errors::Timeout);
    ASSERT_EQ(second.Errors().Count(), 1);
    // A lock wait past the command timeout must report native 1222 with SQLSTATE HYT00.
    EXPECT_EQ(second.Errors()[0].NativeError, 1222);
    EXPECT_EQ(second.Errors()[0].SQLState, QStringLiteral("HYT00"));
    // The rollback removes '  43', so the count read at 593 is 5 again.
    db_.RollbackTrans();

    // A transaction takes the write lock when it begins: the workstation that began first and
    // read keeps its right to write, and the one that came later waits and gives up.
    db_.BeginTrans();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), 5);
    EXPECT_EQ(
        errorNumber([&] { second.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('  45', 'tarde')")); }),
        errors::Timeout);
    ASSERT_GE(second.Errors().Count(), 1);
    EXPECT_EQ(second.Errors()[0].NativeError, 1222);
    EXPECT_EQ(
        errorNumber([&] { db_.Execute(QStringLiteral("INSERT INTO BRELKATO VALUES ('  46', 'primero')")); }),
        0);
    EXPECT_EQ(errorNumber([&] { db_.CommitTrans(); }), 0);
    // The later writer's '  45' never landed, and the first writer's '  46' did.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO WHERE codigo = '  45'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BRELKATO WHERE codigo = '  46'")), 1);
}

// A keyset recordset over 5000 rows must reach every row in order and return the rows as they were
// when it opened. RecordCount must be known without reading to the end.
TEST_F(adoSqliteProvider, WholeTableRecordsetReadsRowsAsAskedFor) {
    db_.Execute(QStringLiteral("CREATE TABLE MUCHAS (k int PRIMARY KEY, t varchar(10))"));
    // The recursive CTE makes keys 1 to 5000 with texts 'v1' to 'v5000'.
    db_.Execute(
        QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 5000) "
                       "INSERT INTO MUCHAS SELECT k, 'v' || k FROM n"));
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM MUCHAS ORDER BY k"), db_, adOpenKeyset, adLockOptimistic);
    // Rows are those of the moment the statement ran: a change made meanwhile is not seen.
    long seen = 0;
    long sum = 0;
    while (!rs.EOF_()) {
        ++seen;
        sum += rs.Fields(0).Value().toLong();
        // The change to row 4000 is made while reading row 100, and row 4000 must still read
        // 'v4000'.
        if (seen == 100)
            db_.Execute(QStringLiteral("UPDATE MUCHAS SET t = 'cambio' WHERE k = 4000"));
        if (seen == 4000) {
            EXPECT_EQ(rs.Fields(1).Value(), Value(u"v4000"));
        }
        rs.MoveNext();
    }
    EXPECT_EQ(seen, 5000);
    // The keys 1 to 5000 add up to 5000 × 5001 / 2, which is 12502500.
    EXPECT_EQ(sum, 5000L * 5001L / 2);
    EXPECT_EQ(rs.RecordCount(), 5000);
    Recordset counted;
    counted.Open(QStringLiteral("SELECT * FROM MUCHAS"), db_, adOpenKeyset, adLockReadOnly);
    // A fresh recordset reports 5000 and still stands on the first row, key 1.
    EXPECT_EQ(counted.RecordCount(), 5000) << "counted without reading every row";
    EXPECT_EQ(counted.Fields(0).Value().toLong(), 1);
}

// Texts read forward must decode correctly whatever their length and accents. Values kept from
// earlier rows must stay intact after the recordset moves on.
TEST_F(adoSqliteProvider, ForwardReadingDecodesEveryTextAndKeepsTheValuesTheCallerHolds) {
    // Texts of every length around the widening steps (8 and 16 letters), accents at the start,
    // middle and end (also only in the last letters, which are widened together with some before
    // them), empty and NULL ones, a long one after short ones and a short one after it.
    const QStringList textos{QStringLiteral("a"),
                             QStringLiteral("1234567"),
                             QStringLiteral("12345678"),
                             QStringLiteral("123456789"),
                             QStringLiteral("123456789012345"),
                             QStringLiteral("1234567890123456"),
                             QStringLiteral("12345678901234567"),
                             QStringLiteral("Camión grúa con pluma"),
                             QStringLiteral("ÑANDÚ"),
                             QStringLiteral("abcdefghijklmnoé"),
                             QStringLiteral("abcdefghíj"),
                             QStringLiteral("abcdefghijklmnopqrsé"),
                             QStringLiteral("Tipo de vehiculo con una descripcion larga de cuarenta"),
                             QString(),
                             QStringLiteral("b")};
    db_.Execute(QStringLiteral("CREATE TABLE TEXTOS (k int PRIMARY KEY, t varchar(60) NULL)"));
    for (int i = 0; i < textos.size(); ++i)
        db_.Execute(QStringLiteral("INSERT INTO TEXTOS VALUES (%1, '%2')").arg(i).arg(textos[i]));
    // One more row, with key textos.size(), holds NULL, so the read gives textos.size() + 1 values
    // with the NULL last.
    db_.Execute(QStringLiteral("INSERT INTO TEXTOS VALUES (%1, NULL)").arg(textos.size()));

    Recordset rs;
    rs.Open(QStringLiteral("SELECT t FROM TEXTOS ORDER BY k"), db_);
    std::vector<Value> guardados;
    while (!rs.EOF_()) {
        // Every Value is kept while reading continues, so a later row cannot change a text already
        // read.
        guardados.push_back(rs.Fields(0).Value());
        rs.MoveNext();
    }
    ASSERT_EQ(guardados.size(), static_cast<std::size_t>(textos.size() + 1));
    for (int i = 0; i < textos.size(); ++i)
        EXPECT_EQ(guardados[static_cast<std::size_t>(i)].toText(), textos[i]) << "row " << i;
    EXPECT_TRUE(guardados.back().isNull());

    // Read again without holding the values: each text as stored, whatever the row before held.
    Recordset otra;
    otra.Open(QStringLiteral("SELECT t FROM TEXTOS ORDER BY k"), db_);
    // Each MoveNext happens in the loop's step, so when the loop ends otra is on the final NULL
    // row.
    for (int i = 0; i < textos.size(); ++i, otra.MoveNext())
        EXPECT_EQ(otra.Fields(0).Value().toText(), textos[i]) << "row " << i;
    EXPECT_TRUE(otra.Fields(0).Value().isNull());
}

TEST_F(adoSqliteProvider, SchemaRestrictedByTheDatabaseNameFindsTheFilesTables) {
    // Data access restricts columns by its database name; one file is one database.
    Recordset columns =
        db_.OpenSchema(adSchemaColumns, {Value(u"DV_MAIN"), Value(), Value(u"brelkato"), Value()});
    // The restrictions are catalog, schema, table and column. With the catalog DV_MAIN and the
    // table name in lowercase, the columns of BRELKATO must come back in declared order.
    QStringList names;
    while (!columns.EOF_()) {
        names << columns.Fields(QStringLiteral("COLUMN_NAME")).Value().toText();
        columns.MoveNext();
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("codigo"), QStringLiteral("descripcion")}));
    // This test's file has no TA_USUARIOS table, so the restricted table schema must be empty.
    Recordset tables = db_.OpenSchema(adSchemaTables, {Value(u"DV_MAIN"), Value(), Value(u"TA_USUARIOS")});
    EXPECT_TRUE(tables.EOF_());
}

// Command timeout, cursor location and isolation level must read back as set. A connection string
// set on an open connection must fail with ObjectOpen.
TEST_F(adoSqliteProvider, DefaultDatabaseAndPropertiesAreKept) {
    db_.setCommandTimeout(90);
    EXPECT_EQ(db_.CommandTimeout(), 90);
    db_.setCursorLocation(adUseClient);
    EXPECT_EQ(db_.CursorLocation(), adUseClient);
    db_.setIsolationLevel(adXactReadUncommitted);
    EXPECT_EQ(db_.IsolationLevel(), adXactReadUncommitted);
    db_.setDefaultDatabase(QStringLiteral("DV_MAIN"));
    EXPECT_EQ(db_.DefaultDatabase(), QStringLiteral("t"));
    EXPECT_EQ(errorNumber([&] { db_.setConnectionString(QStringLiteral("x")); }), errors::ObjectOpen);
    // With a client-side cursor even a forward-only recordset knows its count.
    Recordset rs;
    // With adUseClient set on the connection, a recordset opened with default options must report
    // a RecordCount of 2.
    rs.Open(QStringLiteral("SELECT * FROM BRELKATO"), db_);
    EXPECT_EQ(rs.RecordCount(), 2);
}

} // namespace
