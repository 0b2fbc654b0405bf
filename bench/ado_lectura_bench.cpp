// Reading 1,000,000 rows of BRELKATO-shaped data (a code and a description) through the ADO
// layer (Recordset forward-only: EOF, Fields(i).Value(), MoveNext) against a plain sqlite3_step
// loop over the same statement on the same file, in the same run. The ratio is printed and must
// be at most 1.5. A loop reading each value through sqlite3_value, as the provider does, is
// measured too and its ratio printed for information.
#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/sqlite/text_collation.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include "base_sqlite_nueva.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

namespace {

constexpr double allowedRatio = 1.5;
const long rowCount = segunModo(1000000L, 10000L); // 10,000 in the short mode
const char* const statement = "SELECT codigo, descripcion FROM BRELKATO";

void buildDatabase(const QString& path) {
    ado::Connection db;
    openNewSqliteDatabase(db, path);
    db.Execute(QStringLiteral("CREATE TABLE BRELKATO (codigo char(8) NOT NULL PRIMARY KEY, descripcion "
                              "varchar(50) NULL)"));
    db.Execute(
        QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
                       "INSERT INTO BRELKATO SELECT substr('        ' || k, -8), 'Tipo de vehiculo ' || k "
                       "FROM n")
            .arg(rowCount));
}

// The file both cases read: built in a temporary folder, or, when ADO_LECTURA_DB names a file,
// that one (built there if missing), so that a profiler run need not build it each time.
QString databasePath() {
    static QTemporaryDir folder;
    static const QString path = [] {
        QString chosen = qEnvironmentVariable("ADO_LECTURA_DB");
        if (chosen.isEmpty())
            chosen = folder.filePath(QStringLiteral("brelkato.db"));
        if (!QFileInfo::exists(chosen))
            buildDatabase(chosen);
        return chosen;
    }();
    return path;
}

// A plain sqlite3_step loop over the statement; readText(statement, column, characters) reads one
// column of the current row.
template <typename ReadText> void stepLoop(benchmark::State& state, ReadText readText) {
    sqlite3* db = nullptr;
    // Without the per-call mutexes, as the provider opens its own connections.
    sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    ado::sqlite::registerTextCollation(db);
    for (auto _ : state) {
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, statement, -1, &rows, nullptr);
        long read = 0;
        std::size_t characters = 0;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            for (int i = 0; i < 2; ++i)
                readText(rows, i, characters);
            ++read;
        }
        sqlite3_finalize(rows);
        if (read != rowCount)
            state.SkipWithError("the plain loop did not read every row");
        benchmark::DoNotOptimize(characters);
    }
    sqlite3_close(db);
}

// The baseline: each column's text and length, as a plain loop reads them.
void plainStepLoop(benchmark::State& state) {
    stepLoop(state, [](sqlite3_stmt* rows, int i, std::size_t& characters) {
        benchmark::DoNotOptimize(sqlite3_column_text(rows, i));
        characters += static_cast<std::size_t>(sqlite3_column_bytes(rows, i));
    });
}

// For information: the same through one sqlite3_value per column, as the provider reads them
// (one lookup of the column instead of two), the least a reader of SQLite can do.
void valueHandleLoop(benchmark::State& state) {
    stepLoop(state, [](sqlite3_stmt* rows, int i, std::size_t& characters) {
        sqlite3_value* value = sqlite3_column_value(rows, i);
        benchmark::DoNotOptimize(sqlite3_value_text(value));
        characters += static_cast<std::size_t>(sqlite3_value_bytes(value));
    });
}

void adoRecordset(benchmark::State& state) {
    ado::Connection db;
    db.Open(QStringLiteral("Provider=SQLite;Data Source=") + databasePath());
    for (auto _ : state) {
        ado::Recordset rs;
        rs.Open(QString::fromLatin1(statement), db);
        long read = 0;
        qsizetype characters = 0;
        while (!rs.EOF_()) {
            characters += rs.Fields(0).Value().toText().size();
            characters += rs.Fields(1).Value().toText().size();
            ++read;
            rs.MoveNext();
        }
        if (read != rowCount)
            state.SkipWithError("the recordset did not read every row");
        benchmark::DoNotOptimize(characters);
    }
}

// Nine repetitions of each, interleaved: the fastest of each is compared.
BENCHMARK(plainStepLoop)->Unit(benchmark::kMillisecond)->Repetitions(segunModo(9, 1))->Iterations(1);
BENCHMARK(valueHandleLoop)->Unit(benchmark::kMillisecond)->Repetitions(segunModo(9, 1))->Iterations(1);
BENCHMARK(adoRecordset)->Unit(benchmark::kMillisecond)->Repetitions(segunModo(9, 1))->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    initializeInterleaved(&argc, argv);
    databasePath();
    RatioReporter reporter;
    reporter.runBenchmarks();
    if (const auto leanest = reporter.ratio("adoRecordset", "valueHandleLoop"))
        std::printf("For information, ADO reading / a loop reading through sqlite3_value: %.3f\n", *leanest);
    return reporter.judge("adoRecordset", "plainStepLoop",
                          "ADO reading 1,000,000 rows / plain sqlite3_step loop", allowedRatio);
}
