// The same cases against every backend: the embedded SQLite provider and the ODBC provider on a
// real PostgreSQL server (scripts/with-postgres exports BRELKATO_PG_ODBC; without it those runs
// are skipped, or fail under CI). Native error numbers differ between servers; SQLSTATEs and ADO numbers do
// not.
#include "ado_test_support.h"

#include "ado/connection.h"
#include "ado/recordset.h"

#include "support/servidor_postgres.h"

#include <gtest/gtest.h>

using namespace ado;
using ado_testing::errorNumber;
using platform::Value;

namespace {

// Selects the provider each instantiated case runs on.
enum class Backend { SQLite, PostgreSQL };

// Gives each instantiation its name suffix, as in OpenCloseAndState/SQLite, through the generator
// passed at the end of the file.
std::string backendName(Backend backend) {
    return backend == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

class adoBackends : public ::testing::TestWithParam<Backend> {
protected:
    // Each case gets an open connection to a table holding the same three rows, whatever the
    // backend.
    void SetUp() override {
        if (GetParam() == Backend::PostgreSQL) {
            BRELKATO_REQUIRE_POSTGRES(connectionString_);
            // Booleans as booleans, not as text.
            connectionString_ += QStringLiteral(";BoolsAsChar=0;");
        } else {
            // A zero-byte file in the case's own folder, so each SQLite case starts from an empty
            // database.
            connectionString_ = ado_testing::sqliteConnectionString(ado_testing::emptyDatabase(folder_));
        }
        // Every case has its own table, so cases may run side by side on one server.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A parameterized case is named like "OpenCloseAndState/PostgreSQL"; the part before '/'
        // lowered gives "t_opencloseandstate", one table per case shared by both backends on their
        // own databases.
        table_ = QStringLiteral("t_%1").arg(QString::fromLatin1(info->name()).section(u'/', 0, 0).toLower());
        db_.Open(connectionString_);
        // Dropping first lets a table left on the server by an interrupted run not break CREATE
        // TABLE.
        execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table_));
        // codigo is char(4), so every code is written padded to four characters, as in '   1'.
        execute(QStringLiteral(
                    "CREATE TABLE %1 (codigo char(4) NOT NULL PRIMARY KEY, descripcion varchar(20) NULL, "
                    "cantidad int NULL, precio decimal(10,2) NULL)")
                    .arg(table_));
        // Row 1 has every column set; the row-count, navigation and value checks below rely on
        // these three rows.
        execute(QStringLiteral(
                    "INSERT INTO %1 (codigo, descripcion, cantidad, precio) VALUES ('   1', 'Automovil', "
                    "4, 10.50)")
                    .arg(table_));
        // Row 2 has a NULL precio.
        execute(
            QStringLiteral("INSERT INTO %1 (codigo, descripcion, cantidad, precio) VALUES ('   2', 'Camion', "
                           "6, NULL)")
                .arg(table_));
        // Row 3 has a NULL descripcion, which the null-value checks read.
        execute(
            QStringLiteral("INSERT INTO %1 (codigo, descripcion, cantidad, precio) VALUES ('   3', NULL, 2, "
                           "3.25)")
                .arg(table_));
    }

    // Only the server keeps tables between runs; errors are swallowed so a teardown cannot fail a
    // case that passed, and a case that left the connection closed skips the drop.
    void TearDown() override {
        if (db_.State() == adStateOpen && GetParam() == Backend::PostgreSQL) {
            try {
                db_.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table_));
            } catch (const platform::RuntimeError&) {
            }
        }
    }

    // The PostgreSQL Unicode driver describes char and varchar as their wide forms.
    int textType(int narrow) const {
        // SQLite reports the narrow char and varchar types unchanged.
        if (GetParam() == Backend::SQLite)
            return narrow;
        return narrow == adChar ? adWChar : adVarWChar;
    }

    // The affected-row count comes from Execute's out parameter, not from the returned recordset.
    long execute(const QString& sql) {
        long affected = 0;
        db_.Execute(sql, &affected);
        return affected;
    }

    // tail follows the table name, e.g. "ORDER BY codigo"; an empty tail leaves only a trailing
    // blank.
    QString select(const QString& tail = QString()) const {
        return QStringLiteral("SELECT codigo, descripcion, cantidad, precio FROM %1 %2").arg(table_, tail);
    }

    // The default condition counts every row; the count is read from the first field of the first
    // row.
    long count(const QString& condition = QStringLiteral("1=1")) {
        Recordset rs =
            db_.Execute(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2").arg(table_, condition));
        // toLong on the COUNT(*) value; on a fresh table this is 3.
        return rs.Fields(0).Value().toLong();
    }

    // Declared before db_, so it is destroyed after db_, once the connection is gone.
    testing_support::TempFolder folder_;
    QString connectionString_;
    QString table_;
    // The connection every case uses, opened in SetUp with connectionString_.
    Connection db_;
};

// Open and Close refuse the state they would create, closeQuietly does not, and a closed
// connection refuses work for both Execute and Recordset::Open.
TEST_P(adoBackends, OpenCloseAndState) {
    EXPECT_EQ(db_.State(), adStateOpen);
    EXPECT_EQ(errorNumber([&] { db_.Open(connectionString_); }), errors::ObjectOpen);
    db_.Close();
    EXPECT_EQ(db_.State(), adStateClosed);
    EXPECT_EQ(errorNumber([&] { db_.Close(); }), errors::ObjectClosed);
    db_.closeQuietly();
    EXPECT_EQ(errorNumber([&] { db_.Execute(QStringLiteral("SELECT 1")); }), errors::ConnectionUnusable);
    Recordset rs;
    EXPECT_EQ(errorNumber([&] { rs.Open(select(), db_); }), errors::ConnectionUnusable);
    // Open with no argument reuses the string of the earlier Open.
    db_.Open(); // the connection string is kept
    EXPECT_EQ(db_.ConnectionString(), connectionString_);
    EXPECT_EQ(count(), 3);
}

// cantidad > 3 matches rows 1 and 2 (4 and 6), so 2 rows change and row 1 ends with 5, which the
// last check reads.
TEST_P(adoBackends, ExecuteCountsAffectedRowsAndReturnsRows) {
    EXPECT_EQ(execute(QStringLiteral("UPDATE %1 SET cantidad = cantidad + 1 WHERE cantidad > 3").arg(table_)),
              2);
    EXPECT_EQ(execute(QStringLiteral("DELETE FROM %1 WHERE codigo = 'none'").arg(table_)), 0);
    // A statement that returns no rows yields a closed recordset rather than an empty open one.
    Recordset none = db_.Execute(QStringLiteral("UPDATE %1 SET cantidad = 1 WHERE 1=0").arg(table_));
    EXPECT_EQ(none.State(), adStateClosed);
    Recordset rs = db_.Execute(select(QStringLiteral("ORDER BY codigo")));
    ASSERT_EQ(rs.State(), adStateOpen);
    EXPECT_EQ(rs.Fields(QStringLiteral("cantidad")).Value().toLong(), 5);
}

// A static read-only recordset knows its count up front and moves both ways.
TEST_P(adoBackends, NavigatesForwardAndBackward) {
    Recordset rs;
    rs.Open(select(QStringLiteral("ORDER BY codigo")), db_, adOpenStatic, adLockReadOnly);
    EXPECT_FALSE(rs.BOF());
    EXPECT_FALSE(rs.EOF_());
    EXPECT_EQ(rs.RecordCount(), 3);
    QStringList codes;
    while (!rs.EOF_()) {
        codes << rs.Fields(0).Value().toText();
        rs.MoveNext();
    }
    EXPECT_EQ(codes, (QStringList{QStringLiteral("   1"), QStringLiteral("   2"), QStringLiteral("   3")}));
    // Past the last row both moving on and reading a field raise NoCurrentRecord.
    EXPECT_EQ(errorNumber([&] { rs.MoveNext(); }), errors::NoCurrentRecord);
    EXPECT_EQ(errorNumber([&] { (void)rs.Fields(0).Value(); }), errors::NoCurrentRecord);
    rs.MoveLast();
    EXPECT_EQ(rs.Fields(0).Value().toText(), QStringLiteral("   3"));
    rs.MovePrevious();
    EXPECT_EQ(rs.Fields(0).Value().toText(), QStringLiteral("   2"));
    // From row 2 two steps back reach row 1 and then BOF.
    rs.MovePrevious();
    rs.MovePrevious();
    EXPECT_TRUE(rs.BOF());
    EXPECT_EQ(errorNumber([&] { rs.MovePrevious(); }), errors::NoCurrentRecord);
    rs.MoveFirst();
    EXPECT_EQ(rs.Fields(0).Value().toText(), QStringLiteral("   1"));
    // GetRows is indexed by column first: 4 columns of 2 values each, so rows[1] is the
    // descripcion column of rows 1 and 2, and the position ends on row 3.
    const auto rows = rs.GetRows(2);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], (std::vector<Value>{Value(u"Automovil"), Value(u"Camion")}));
    EXPECT_EQ(rs.Fields(0).Value().toText(), QStringLiteral("   3"));
    rs.Close();
    EXPECT_EQ(rs.State(), adStateClosed);
    // Once closed even EOF_ raises, and a second Close raises while closeQuietly does not.
    EXPECT_EQ(errorNumber([&] { (void)rs.EOF_(); }), errors::ObjectClosed);
    EXPECT_EQ(errorNumber([&] { rs.Close(); }), errors::ObjectClosed);
    rs.closeQuietly();
}

// A forward-only, read-only recordset keeps only its current row: values taken from rows already
// passed keep their text, and going back to a passed row is refused rather than answered wrongly.
TEST_P(adoBackends, ForwardOnlyReadOnlyMovesForwardOnly) {
    Recordset rs;
    rs.Open(select(QStringLiteral("ORDER BY codigo")), db_, adOpenForwardOnly, adLockReadOnly);
    // MoveFirst is allowed while the recordset has not yet moved.
    rs.MoveFirst(); // still on the first row, as callers do right after opening
    EXPECT_FALSE(rs.BOF());
    std::vector<Value> read;
    while (!rs.EOF_()) {
        read.push_back(rs.Fields(QStringLiteral("descripcion")).Value());
        read.push_back(rs.Fields(0).Value());
        rs.MoveNext();
    }
    // Values read before MoveNext keep their contents after the row is left; row 3's descripcion
    // is NULL.
    EXPECT_EQ(read, (std::vector<Value>{Value(u"Automovil"), Value(u"   1"), Value(u"Camion"), Value(u"   2"),
                                        Value::null(), Value(u"   3")}));
    EXPECT_TRUE(rs.EOF_());
    EXPECT_FALSE(rs.BOF()) << "rows were read";
    // Once rows were passed any move backward raises CantFetchBackward without moving.
    EXPECT_EQ(errorNumber([&] { rs.MoveFirst(); }), errors::CantFetchBackward);
    EXPECT_EQ(errorNumber([&] { rs.MovePrevious(); }), errors::CantFetchBackward);
    EXPECT_TRUE(rs.EOF_()) << "a refused move leaves the position";
    EXPECT_EQ(errorNumber([&] { rs.MoveNext(); }), errors::NoCurrentRecord);

    rs.Close();
    rs.Open(select(QStringLiteral("ORDER BY codigo")), db_, adOpenForwardOnly, adLockReadOnly);
    // After one step GetRows returns the rest: 4 columns holding rows 2 and 3, leaving EOF.
    rs.MoveNext();
    const auto rest = rs.GetRows();
    ASSERT_EQ(rest.size(), 4u);
    EXPECT_EQ(rest[0], (std::vector<Value>{Value(u"   2"), Value(u"   3")}));
    EXPECT_TRUE(rs.EOF_());

    rs.Close();
    rs.Open(select(QStringLiteral("ORDER BY codigo")), db_, adOpenForwardOnly, adLockReadOnly);
    // MoveLast only moves forward, so it is allowed, but stepping back from there is not.
    rs.MoveLast();
    EXPECT_EQ(rs.Fields(0).Value(), Value(u"   3"));
    EXPECT_EQ(errorNumber([&] { rs.MovePrevious(); }), errors::CantFetchBackward);
}

// An empty result starts at both BOF and EOF, and every move or field read has no current record.
TEST_P(adoBackends, EmptyResultIsAtBothEnds) {
    Recordset rs;
    rs.Open(select(QStringLiteral("WHERE codigo = 'none'")), db_);
    EXPECT_TRUE(rs.BOF());
    EXPECT_TRUE(rs.EOF_());
    EXPECT_EQ(errorNumber([&] { rs.MoveNext(); }), errors::NoCurrentRecord);
    EXPECT_EQ(errorNumber([&] { (void)rs.Fields(QStringLiteral("codigo")).Value(); }),
              errors::NoCurrentRecord);
    EXPECT_EQ(rs.RecordCount(), -1) << "forward-only on a server-side cursor";
    // Opening a recordset that is already open raises ObjectOpen, like Connection::Open.
    EXPECT_EQ(errorNumber([&] { rs.Open(select(), db_); }), errors::ObjectOpen);
}

// Fields are found by position or by a name compared without regard to case, and describe the
// column as created.
TEST_P(adoBackends, FieldsByPositionAndByNameIgnoringCase) {
    Recordset rs;
    rs.Open(select(QStringLiteral("WHERE codigo = '   1'")), db_);
    EXPECT_EQ(rs.Fields().Count(), 4);
    EXPECT_EQ(rs.Fields(QStringLiteral("DESCRIPCION")).Value(), Value(u"Automovil"));
    EXPECT_EQ(rs.Fields(1).Name(), QStringLiteral("descripcion"));
    // cantidad comes back as a Long value, not as text.
    EXPECT_EQ(rs.Fields(QStringLiteral("Cantidad")).Value().kind(), Value::Kind::Long);
    EXPECT_EQ(rs.Fields(QStringLiteral("cantidad")).Value().toLong(), 4);
    EXPECT_DOUBLE_EQ(rs.Fields(QStringLiteral("precio")).Value().toDouble(), 10.5);
    EXPECT_EQ(rs.Fields(QStringLiteral("codigo")).Type(), textType(adChar));
    // DefinedSize is the declared length: 4 for char(4), 20 for varchar(20).
    EXPECT_EQ(rs.Fields(QStringLiteral("codigo")).DefinedSize(), 4);
    EXPECT_EQ(rs.Fields(QStringLiteral("descripcion")).Type(), textType(adVarChar));
    EXPECT_EQ(rs.Fields(QStringLiteral("descripcion")).DefinedSize(), 20);
    EXPECT_EQ(rs.Fields(QStringLiteral("cantidad")).Type(), adInteger);
    EXPECT_EQ(rs.Fields(QStringLiteral("precio")).Type(), adNumeric);
    // NumericScale 2 comes from decimal(10,2).
    EXPECT_EQ(rs.Fields(QStringLiteral("precio")).NumericScale(), 2);
    EXPECT_EQ(errorNumber([&] { (void)rs.Fields(QStringLiteral("nombre")); }), errors::ItemNotFound);
    // Positions run 0 to 3, so 4 is not found.
    EXPECT_EQ(errorNumber([&] { (void)rs.Fields(4); }), errors::ItemNotFound);
    rs.Close();
    rs.Open(select(QStringLiteral("WHERE codigo = '   3'")), db_);
    EXPECT_TRUE(rs.Fields(QStringLiteral("descripcion")).Value().isNull());
}

// A read-only recordset refuses field writes, AddNew and Delete alike with NotUpdatable.
TEST_P(adoBackends, ReadOnlyRecordsetRefusesWrites) {
    Recordset rs;
    rs.Open(select(), db_, adOpenForwardOnly, adLockReadOnly);
    EXPECT_EQ(errorNumber([&] { rs.Fields(QStringLiteral("descripcion")) = Value(u"x"); }),
              errors::NotUpdatable);
    EXPECT_EQ(errorNumber([&] { rs.AddNew(); }), errors::NotUpdatable);
    EXPECT_EQ(errorNumber([&] { rs.Delete(); }), errors::NotUpdatable);
}

// EditMode is 2 while an added row is pending and 0 after Update.
TEST_P(adoBackends, AddNewAndUpdateInsertARow) {
    Recordset rs;
    rs.Open(select(), db_, adOpenDynamic, adLockOptimistic);
    rs.AddNew();
    EXPECT_EQ(rs.EditMode(), 2);
    rs.Fields(QStringLiteral("codigo")) = Value(u"   9");
    rs.Fields(QStringLiteral("descripcion")) = Value(u"Tractor");
    // The text "12" becomes the Long 12, while "doce" cannot convert and raises WrongType.
    rs.Fields(QStringLiteral("cantidad")) = Value(u"12"); // text converts to the column's type
    EXPECT_EQ(rs.Fields(QStringLiteral("cantidad")).Value(), Value::fromLong(12));
    EXPECT_EQ(errorNumber([&] { rs.Fields(QStringLiteral("cantidad")) = Value(u"doce"); }),
              errors::WrongType);
    rs.Update();
    EXPECT_EQ(rs.EditMode(), 0);
    EXPECT_EQ(rs.Fields(QStringLiteral("descripcion")).Value(), Value(u"Tractor"));
    rs.Close();
    // precio was never set, so the inserted row holds NULL there.
    EXPECT_EQ(
        count(QStringLiteral("codigo = '   9' AND descripcion = 'Tractor' AND cantidad = 12 AND precio IS "
                             "NULL")),
        1);
}

// Writing a field of a fetched row starts an edit, EditMode 1, in which OriginalValue keeps the
// fetched value until Update.
TEST_P(adoBackends, FieldWritesAndUpdateChangeTheCurrentRow) {
    Recordset rs;
    rs.Open(select(QStringLiteral("WHERE codigo = '   2'")), db_, adOpenDynamic, adLockOptimistic);
    rs.Fields(QStringLiteral("descripcion")) = Value(u"Camion grande");
    rs.Fields(QStringLiteral("precio")) = Value::fromDouble(99.75);
    rs.Fields(QStringLiteral("cantidad")) = Value::null();
    EXPECT_EQ(rs.EditMode(), 1);
    EXPECT_EQ(rs.Fields(QStringLiteral("descripcion")).OriginalValue(), Value(u"Camion"));
    rs.Update();
    rs.Close();
    EXPECT_EQ(count(QStringLiteral("codigo = '   2' AND descripcion = 'Camion grande' AND precio = 99.75")),
              1);
    // Still 3 rows: Update changed the row instead of adding one.
    EXPECT_EQ(count(), 3);
}

TEST_P(adoBackends, CancelUpdateDropsThePendingEdit) {
    Recordset rs;
    rs.Open(select(QStringLiteral("ORDER BY codigo")), db_, adOpenDynamic, adLockOptimistic);
    rs.Fields(QStringLiteral("descripcion")) = Value(u"cambiado");
    // Closing with an edit pending is refused, so CancelUpdate comes first.
    EXPECT_EQ(errorNumber([&] { rs.Close(); }), errors::NotAllowedInContext);
    rs.CancelUpdate();
    EXPECT_EQ(rs.Fields(QStringLiteral("descripcion")).Value(), Value(u"Automovil"));
    rs.AddNew();
    rs.Fields(QStringLiteral("codigo")) = Value(u"  99");
    rs.CancelUpdate();
    // Cancelling an AddNew returns to the row that was current before it, row 1.
    EXPECT_EQ(rs.Fields(QStringLiteral("codigo")).Value(), Value(u"   1"));
    rs.Close();
    EXPECT_EQ(count(QStringLiteral("descripcion = 'cambiado' OR codigo = '  99'")), 0);
}

// After Delete there is no current row until the next move, and moves pass over the deleted row.
TEST_P(adoBackends, DeleteRemovesTheCurrentRow) {
    Recordset rs;
    rs.Open(select(QStringLiteral("ORDER BY codigo")), db_, adOpenDynamic, adLockOptimistic);
    rs.MoveNext();
    rs.Delete();
    EXPECT_EQ(errorNumber([&] { (void)rs.Fields(0).Value(); }), errors::NoCurrentRecord);
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(0).Value().toText(), QStringLiteral("   3"));
    rs.MovePrevious();
    EXPECT_EQ(rs.Fields(0).Value().toText(), QStringLiteral("   1")) << "the deleted row is passed over";
    rs.Close();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(count(QStringLiteral("codigo = '   2'")), 0);
}

// Both changes come after rs was opened, so its copies of rows 1 and 2 no longer match the table.
TEST_P(adoBackends, UpdateOfARowChangedOrDeletedByAnotherConnectionFails) {
    Connection other;
    other.Open(connectionString_);
    Recordset rs;
    rs.Open(select(QStringLiteral("ORDER BY codigo")), db_, adOpenDynamic, adLockOptimistic);
    // Another workstation changes the first row and deletes the second meanwhile.
    other.Execute(QStringLiteral("UPDATE %1 SET cantidad = 40 WHERE codigo = '   1'").arg(table_));
    other.Execute(QStringLiteral("DELETE FROM %1 WHERE codigo = '   2'").arg(table_));
    rs.Fields(QStringLiteral("descripcion")) = Value(u"mio");
    // The failed write also leaves its record, with the same number, in the connection's Errors.
    EXPECT_EQ(errorNumber([&] { rs.Update(); }), errors::RowChanged);
    EXPECT_GE(db_.Errors().Count(), 1);
    EXPECT_EQ(db_.Errors()[0].Number, errors::RowChanged);
    rs.CancelUpdate();
    rs.MoveNext();
    // Deleting row 2, which the other connection removed, fails the same way.
    EXPECT_EQ(errorNumber([&] { rs.Delete(); }), errors::RowChanged);
    rs.MoveNext();
    // Row 3 was not touched by the other connection, so its delete succeeds and only row 1 is
    // left.
    rs.Delete(); // an untouched row is deleted
    rs.closeQuietly();
    EXPECT_EQ(count(QStringLiteral("descripcion = 'mio'")), 0);
    EXPECT_EQ(count(), 1);
}

TEST_P(adoBackends, AWriteThatWouldReachTwoIdenticalRowsFailsAndChangesNothing) {
    // A table without a key holding the same row twice: nothing singles out the current row, so
    // deleting or changing it must fail rather than delete or change both copies.
    const QString sinClave = QStringLiteral("t_dobles_sin_clave"); // a server cuts longer names
    // Dropped first for the same reason as the case table in SetUp.
    execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(sinClave));
    execute(
        QStringLiteral("CREATE TABLE %1 (codigo char(4) NULL, descripcion varchar(20) NULL)").arg(sinClave));
    execute(QStringLiteral("INSERT INTO %1 VALUES ('   7', 'Doble')").arg(sinClave));
    execute(QStringLiteral("INSERT INTO %1 VALUES ('   7', 'Doble')").arg(sinClave));
    execute(QStringLiteral("INSERT INTO %1 VALUES ('   8', 'Sola')").arg(sinClave));
    const auto filas = [&](const QString& condicion) {
        Recordset rs =
            db_.Execute(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(sinClave, condicion));
        return rs.Fields(0).Value().toLong();
    };

    Recordset rs;
    rs.Open(QStringLiteral("SELECT codigo, descripcion FROM %1 ORDER BY codigo").arg(sinClave), db_,
            adOpenDynamic, adLockOptimistic);
    // The current row is the first '   7' copy, which the WHERE of a delete would match twice.
    EXPECT_NE(errorNumber([&] { rs.Delete(); }), 0) << "a delete of two rows passed for success";
    EXPECT_EQ(filas(QStringLiteral("codigo = '   7' AND descripcion = 'Doble'")), 2);

    rs.Fields(QStringLiteral("descripcion")) = Value(u"Cambiada");
    // The update would also match both copies; CancelUpdate then drops the edit so the recordset
    // can move and close.
    EXPECT_NE(errorNumber([&] { rs.Update(); }), 0) << "an update of two rows passed for success";
    rs.CancelUpdate();
    EXPECT_EQ(filas(QStringLiteral("descripcion = 'Cambiada'")), 0);
    EXPECT_EQ(filas(QStringLiteral("1=1")), 3);

    // The last row is '   8', held once, so its delete works.
    rs.MoveLast();
    rs.Delete(); // the row that is there once is deleted as usual
    rs.closeQuietly();
    EXPECT_EQ(filas(QStringLiteral("codigo = '   8'")), 0);
    EXPECT_EQ(filas(QStringLiteral("1=1")), 2);
    // On SQLite the file goes with the case's folder; on the server the table would stay.
    if (GetParam() == Backend::PostgreSQL)
        execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(sinClave));
}

// The static recordset opened first stays open through the failures below, to show that reading it
// leaves their error records alone.
TEST_P(adoBackends, FailedStatementsLeaveTheirRecordsInErrors) {
    Recordset open;
    open.Open(select(QStringLiteral("ORDER BY codigo")), db_, adOpenStatic);
    // Duplicate key.
    EXPECT_EQ(
        errorNumber([&] {
            execute(QStringLiteral("INSERT INTO %1 (codigo, descripcion) VALUES ('   1', 'x')").arg(table_));
        }),
        errors::IntegrityViolation);
    ASSERT_GE(db_.Errors().Count(), 1);
    // SQLSTATE class 23 is an integrity constraint violation on both servers, while native numbers
    // differ.
    EXPECT_TRUE(db_.Errors()[0].SQLState.startsWith(QLatin1String("23")))
        << db_.Errors()[0].SQLState.toStdString();
    EXPECT_FALSE(db_.Errors()[0].Description.isEmpty());
    EXPECT_NE(db_.Errors()[0].NativeError, 0);
    const long records = db_.Errors().Count();
    // Reading an open recordset leaves the records for the caller to inspect.
    open.MoveNext();
    EXPECT_FALSE(open.EOF_());
    EXPECT_EQ(db_.Errors().Count(), records);
    // Null in a NOT NULL column.
    EXPECT_EQ(errorNumber([&] {
                  execute(
                      QStringLiteral("INSERT INTO %1 (codigo, descripcion) VALUES (NULL, 'x')").arg(table_));
              }),
              errors::IntegrityViolation);
    EXPECT_TRUE(db_.Errors()[0].SQLState.startsWith(QLatin1String("23")));
    // Missing table.
    EXPECT_EQ(errorNumber([&] { execute(QStringLiteral("SELECT * FROM no_such_table_here")); }),
              errors::ObjectNotFound);
    // Class 42 covers both the missing table and the syntax error, while the ADO numbers tell them
    // apart.
    EXPECT_TRUE(db_.Errors()[0].SQLState.startsWith(QLatin1String("42")));
    // Syntax.
    EXPECT_EQ(errorNumber([&] { execute(QStringLiteral("SELEC codigo FROM %1").arg(table_)); }),
              errors::CommandFailed);
    EXPECT_TRUE(db_.Errors()[0].SQLState.startsWith(QLatin1String("42")));
    // The next call that works starts with an empty collection.
    EXPECT_EQ(count(), 3);
    // count() runs a statement that works, and that empties Errors, so index 0 then raises
    // ItemNotFound.
    EXPECT_EQ(db_.Errors().Count(), 0);
    EXPECT_EQ(errorNumber([&] { (void)db_.Errors()[0]; }), errors::ItemNotFound);
}

// A duplicate key added through a recordset fails at Update, not at AddNew, and CancelUpdate is
// needed before Close.
TEST_P(adoBackends, RecordsetUpdateFailureReachesErrors) {
    Recordset rs;
    rs.Open(select(), db_, adOpenDynamic, adLockOptimistic);
    rs.AddNew();
    rs.Fields(QStringLiteral("codigo")) = Value(u"   1");
    EXPECT_EQ(errorNumber([&] { rs.Update(); }), errors::IntegrityViolation);
    ASSERT_GE(db_.Errors().Count(), 1);
    EXPECT_TRUE(db_.Errors()[0].SQLState.startsWith(QLatin1String("23")));
    rs.CancelUpdate();
    rs.Close();
}

// BeginTrans answers 1 for the first transaction; a rollback leaves 3 rows and a commit keeps the
// fourth.
TEST_P(adoBackends, TransactionsCommitAndRollBack) {
    EXPECT_EQ(db_.BeginTrans(), 1);
    execute(QStringLiteral("INSERT INTO %1 (codigo) VALUES ('  10')").arg(table_));
    db_.RollbackTrans();
    EXPECT_EQ(count(), 3);
    db_.BeginTrans();
    execute(QStringLiteral("INSERT INTO %1 (codigo) VALUES ('  11')").arg(table_));
    db_.CommitTrans();
    EXPECT_EQ(count(), 4);
    // With no transaction open a commit raises; the test only requires a nonzero number.
    EXPECT_NE(errorNumber([&] { db_.CommitTrans(); }), 0) << "no transaction to commit";
}

// Both an explicit Close and the destruction of a connection with an open transaction roll it
// back.
TEST_P(adoBackends, ClosingWithAnOpenTransactionRollsItBack) {
    db_.BeginTrans();
    execute(QStringLiteral("INSERT INTO %1 (codigo) VALUES ('  12')").arg(table_));
    db_.Close();
    db_.Open(connectionString_);
    EXPECT_EQ(count(QStringLiteral("codigo = '  12'")), 0);
    {
        Connection scoped;
        scoped.Open(connectionString_);
        scoped.BeginTrans();
        scoped.Execute(QStringLiteral("INSERT INTO %1 (codigo) VALUES ('  13')").arg(table_));
    } // destroyed with the transaction open
    EXPECT_EQ(count(QStringLiteral("codigo = '  13'")), 0);
}

// Table names are compared without regard to case, since servers may store them in another case.
TEST_P(adoBackends, OpenSchemaListsTablesAndColumns) {
    Recordset tables = db_.OpenSchema(adSchemaTables);
    bool found = false;
    while (!tables.EOF_()) {
        found = found || tables.Fields(QStringLiteral("TABLE_NAME"))
                                 .Value()
                                 .toText()
                                 .compare(table_, Qt::CaseInsensitive) == 0;
        tables.MoveNext();
    }
    EXPECT_TRUE(found);
    // Restrictions follow catalog, schema and table name; Value() leaves a position unrestricted.
    Recordset restricted = db_.OpenSchema(adSchemaTables, {Value(), Value(), Value(table_.toUpper())});
    ASSERT_FALSE(restricted.EOF_()) << "table names compare without regard to letter case";
    EXPECT_EQ(restricted.Fields(QStringLiteral("TABLE_TYPE")).Value(), Value(u"TABLE"));

    Recordset columns = db_.OpenSchema(adSchemaColumns, {Value(), Value(), Value(table_), Value()});
    QStringList names;
    while (!columns.EOF_()) {
        names << columns.Fields(QStringLiteral("COLUMN_NAME")).Value().toText();
        if (names.last() == u"codigo") {
            EXPECT_EQ(columns.Fields(QStringLiteral("DATA_TYPE")).Value().toLong(), textType(adChar));
            EXPECT_EQ(columns.Fields(QStringLiteral("CHARACTER_MAXIMUM_LENGTH")).Value().toLong(), 4);
            EXPECT_FALSE(columns.Fields(QStringLiteral("IS_NULLABLE")).Value().toBoolean());
        }
        columns.MoveNext();
    }
    // Sorted because the order of the schema rows is not checked.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("cantidad"), QStringLiteral("codigo"),
                                  QStringLiteral("descripcion"), QStringLiteral("precio")}));
    // A column-name restriction in another letter case still finds the column.
    Recordset oneColumn =
        db_.OpenSchema(adSchemaColumns, {Value(), Value(), Value(table_), Value(u"CANTIDAD")});
    ASSERT_FALSE(oneColumn.EOF_());
    EXPECT_EQ(oneColumn.Fields(QStringLiteral("DATA_TYPE")).Value().toLong(), adInteger);
}

// adCmdTable opens the table by name, with no SELECT text, and still takes AddNew and Update.
TEST_P(adoBackends, RecordsetOnATableName) {
    Recordset rs;
    rs.Open(table_, db_, adOpenDynamic, adLockOptimistic, adCmdTable);
    rs.AddNew();
    rs.Fields(QStringLiteral("codigo")) = Value(u"  20");
    rs.Update();
    rs.Close();
    EXPECT_EQ(count(QStringLiteral("codigo = '  20'")), 1);
}

// Every case runs once per backend, named by backendName.
INSTANTIATE_TEST_SUITE_P(Ado, adoBackends, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) { return backendName(info.param); });

} // namespace
