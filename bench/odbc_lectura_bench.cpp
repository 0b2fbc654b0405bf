// Reading 100,000 rows through the ODBC provider (a Recordset, every field's Value) against
// reading the same rows with plain ODBC calls (SQLFetch and SQLGetData into C buffers), on the
// same server in the same run. Prints the ratio provider / plain ODBC and fails when it is above
// 1.3. The server is the one of scripts/with-postgres (BRELKATO_PG_ODBC):
//
//     scripts/with-postgres build/bench/odbc_lectura_bench
#include "ratio_reporter.h"

#include "ado/connection.h"
#include "ado/recordset.h"

#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// The provider's processor time per iteration may be at most 1.3 times that of plain ODBC. For
// example, 130 ms against 100 ms passes and 131 ms fails. judge applies this limit only outside
// the short mode.
constexpr double allowedRatio = 1.3;
// createTable inserts exactly this many rows, and both benchmarks compare their count against it.
// A mismatch marks that run as an error, so the reporter leaves it out of the ratio.
const int rowCount = segunModo(100000, 2000); // 2,000 in the short mode
const QString table = QStringLiteral("bench_lectura");
const QString query =
    QStringLiteral("SELECT codigo, descripcion, cantidad, precio, fecha FROM bench_lectura ORDER BY codigo");

// This is empty when the variable is unset, and main checks that before any connection is opened.
QString connectionString() {
    return qEnvironmentVariable("BRELKATO_PG_ODBC");
}

// The table, made once per run.
void createTable() {
    ado::Connection db;
    db.Open(connectionString());
    // Dropping the table first lets a table left by an earlier run be replaced instead of making
    // CREATE fail.
    db.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    db.Execute(QStringLiteral("CREATE TABLE %1 (codigo char(6) NOT NULL PRIMARY KEY, descripcion varchar(40) "
                              "NULL, cantidad int NULL, precio numeric(12,2) NULL, fecha timestamp NULL)")
                   .arg(table));
    // generate_series yields n from 1 to rowCount. lpad pads codigo to six characters, so ORDER BY
    // codigo follows numeric order. For example, n = 17 gives '    17', cantidad 17, precio 17/8.0
    // = 2.125 and fecha 17 minutes after the starting timestamp.
    db.Execute(QStringLiteral("INSERT INTO %1 SELECT lpad(n::text, 6), 'Tipo de vehiculo ' || n, n % 1000, "
                              "n / 8.0, timestamp '2024-01-01' + n * interval '1 minute' "
                              "FROM generate_series(1, %2) AS n")
                   .arg(table)
                   .arg(rowCount));
}

void BM_ReadThroughRecordset(benchmark::State& state) {
    ado::Connection db;
    db.Open(connectionString());
    // The connection is opened once, outside the timed loop. Each iteration opens, reads to the
    // end and closes a fresh recordset on it.
    for (auto _ : state) {
        ado::Recordset rs;
        rs.Open(query, db);
        long rows = 0;
        std::size_t characters = 0;
        while (!rs.EOF_()) {
            // The text lengths are summed and the other values go through DoNotOptimize, so the
            // compiler cannot drop the conversions being measured.
            characters += rs.Fields(0).Value().toText().size();
            characters += rs.Fields(1).Value().toText().size();
            benchmark::DoNotOptimize(rs.Fields(2).Value().toLong());
            benchmark::DoNotOptimize(rs.Fields(3).Value().toDouble());
            benchmark::DoNotOptimize(rs.Fields(4).Value().toDate());
            ++rows;
            rs.MoveNext();
        }
        rs.Close();
        // SkipWithError marks the run as failed, RatioReporter then ignores it, and judge returns
        // 1 if neither benchmark has a kept time.
        if (rows != rowCount)
            state.SkipWithError("the provider read a wrong number of rows");
        benchmark::DoNotOptimize(characters);
    }
}

// Plain ODBC: the calls a program makes without the provider.
struct Odbc {
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    Odbc() {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
        // ODBC 3 behaviour is set on the environment before the connection handle is allocated
        // from it.
        SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
        const std::u16string text = connectionString().toStdU16String();
        const SQLRETURN rc = SQLDriverConnectW(
            connection, nullptr, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str())), SQL_NTS,
            nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        // A failed connection throws, which stops the benchmark program.
        if (!SQL_SUCCEEDED(rc))
            throw std::runtime_error("plain ODBC could not connect");
    }
    ~Odbc() {
        SQLDisconnect(connection);
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
        SQLFreeHandle(SQL_HANDLE_ENV, environment);
    }
};

void BM_ReadWithPlainOdbc(benchmark::State& state) {
    // Connecting happens outside the loop, as in the provider's benchmark. Each iteration
    // allocates, executes and frees its own statement.
    Odbc odbc;
    const std::u16string text = query.toStdU16String();
    for (auto _ : state) {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, odbc.connection, &statement);
        SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str())), SQL_NTS);
        long rows = 0;
        std::size_t characters = 0;
        SQLWCHAR codigo[16];
        SQLWCHAR descripcion[96];
        SQLINTEGER cantidad = 0;
        SQLCHAR precio[40];
        SQL_TIMESTAMP_STRUCT fecha{};
        SQLLEN indicator = 0;
        // After the last row, SQLFetch returns SQL_NO_DATA, which SQL_SUCCEEDED treats as failure,
        // so the loop ends.
        while (SQL_SUCCEEDED(SQLFetch(statement))) {
            SQLGetData(statement, 1, SQL_C_WCHAR, codigo, sizeof(codigo), &indicator);
            // indicator holds the length in bytes, or a negative SQL_NULL_DATA, so dividing by
            // sizeof(SQLWCHAR) counts characters. For example, a six-character codigo gives 12
            // bytes, which counts as 6.
            characters += indicator > 0 ? static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR) : 0;
            SQLGetData(statement, 2, SQL_C_WCHAR, descripcion, sizeof(descripcion), &indicator);
            characters += indicator > 0 ? static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR) : 0;
            SQLGetData(statement, 3, SQL_C_SLONG, &cantidad, sizeof(cantidad), &indicator);
            SQLGetData(statement, 4, SQL_C_CHAR, precio, sizeof(precio), &indicator);
            SQLGetData(statement, 5, SQL_C_TYPE_TIMESTAMP, &fecha, sizeof(fecha), &indicator);
            benchmark::DoNotOptimize(cantidad);
            benchmark::DoNotOptimize(precio);
            benchmark::DoNotOptimize(fecha);
            ++rows;
        }
        // Freeing the statement also discards its cursor, so the next iteration starts from the
        // first row.
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        if (rows != rowCount)
            state.SkipWithError("plain ODBC read a wrong number of rows");
        benchmark::DoNotOptimize(characters);
    }
}

// The full run has seven repetitions of at least one second each, and the short mode has one brief
// repetition. The reporter keeps the lowest processor time per iteration.
BENCHMARK(BM_ReadThroughRecordset)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(segunModo(7, 1))
    ->MinTime(segunModo(1.0, 0.01));
BENCHMARK(BM_ReadWithPlainOdbc)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(segunModo(7, 1))
    ->MinTime(segunModo(1.0, 0.01));

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (connectionString().isEmpty()) {
        std::printf("BRELKATO_PG_ODBC is not set: run under scripts/with-postgres\n");
        return 1;
    }
    // The table is built once, before any benchmark runs and outside the timing.
    createTable();
    RatioReporter reporter;
    reporter.runBenchmarks();
    // The exit status is judge's: 0 within the allowance or in the short mode, 1 otherwise.
    return reporter.judge("BM_ReadThroughRecordset", "BM_ReadWithPlainOdbc",
                          "Reading " + std::to_string(rowCount) + " rows, provider / plain ODBC",
                          allowedRatio);
}
