// Reading 1,000,000 rows of BRELKATO-shaped data (a code and a description) through the ADO
// layer (Recordset forward-only: EOF, Fields(i).Value(), MoveNext) against a plain sqlite3_step
// loop over the same statement on the same file, in the same run. The ratio is printed and must
// be at most 1.5.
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
constexpr long rowCount = 1000000;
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

void plainStepLoop(benchmark::State& state) {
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
            for (int i = 0; i < 2; ++i) {
                benchmark::DoNotOptimize(sqlite3_column_text(rows, i));
                characters += static_cast<std::size_t>(sqlite3_column_bytes(rows, i));
            }
            ++read;
        }
        sqlite3_finalize(rows);
        if (read != rowCount)
            state.SkipWithError("the plain loop did not read every row");
        benchmark::DoNotOptimize(characters);
    }
    sqlite3_close(db);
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

BENCHMARK(plainStepLoop)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);
BENCHMARK(adoRecordset)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    initializeInterleaved(&argc, argv);
    databasePath();
    RatioReporter reporter;
    reporter.runBenchmarks();
    return reporter.judge("adoRecordset", "plainStepLoop",
                          "ADO reading 1,000,000 rows / plain sqlite3_step loop", allowedRatio);
}
