// Adding one row through a recordset opened with "SELECT * FROM T" (lock type 3, AddNew, Update)
// on a 100,000-row table against the same on a 10-row table. The recordset must not read the
// whole table, so the two cost about the same: the ratio is printed and must be at most 1.5.
#include "ado/connection.h"
#include "ado/recordset.h"

#include <QFile>
#include <QTemporaryDir>

#include "base_sqlite_nueva.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr double allowedRatio = 1.5;

QString createDatabase(const QTemporaryDir& folder, long rows) {
    const QString path = folder.filePath(QStringLiteral("t%1.db").arg(rows));
    ado::Connection db;
    openNewSqliteDatabase(db, path);
    db.Execute(QStringLiteral("CREATE TABLE T (k int NOT NULL PRIMARY KEY, codigo char(4) NULL, descripcion "
                              "varchar(50) NULL, cantidad int NULL)"));
    db.Execute(QStringLiteral(
                   "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
                   "INSERT INTO T SELECT k, substr('    ' || (k % 10000), -4), 'fila ' || k, k % 97 FROM n")
                   .arg(rows));
    return path;
}

struct Databases {
    QTemporaryDir folder;
    QString small = createDatabase(folder, 10);
    QString large = createDatabase(folder, segunModo(100000L, 2000L)); // 2,000 in the short mode
};

Databases& databases() {
    static Databases instance;
    return instance;
}

void addOneRow(benchmark::State& state, const QString& path) {
    ado::Connection db;
    db.Open(QStringLiteral("Provider=SQLite;Data Source=") + path);
    // Measure the recordset, not the disk: no waiting for each commit to reach it. The journal
    // stays the provider's write-ahead log, which lets a recordset read its rows as asked for.
    db.Execute(QStringLiteral("PRAGMA synchronous = OFF"));
    long key = 1000000;
    for (auto _ : state) {
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM T"), db, ado::adOpenDynamic, ado::adLockOptimistic);
        rs.AddNew();
        rs.Fields(QStringLiteral("k")) = platform::Value::fromLong(++key);
        rs.Fields(QStringLiteral("codigo")) = platform::Value(u"   X");
        rs.Fields(QStringLiteral("descripcion")) = platform::Value(u"nueva");
        rs.Update();
        rs.Close();
        state.PauseTiming();
        // Keep the table at its size.
        db.Execute(QStringLiteral("DELETE FROM T WHERE k = %1").arg(key));
        state.ResumeTiming();
    }
}

void BM_AddNewOn10Rows(benchmark::State& state) {
    addOneRow(state, databases().small);
}
void BM_AddNewOn100000Rows(benchmark::State& state) {
    addOneRow(state, databases().large);
}

BENCHMARK(BM_AddNewOn10Rows)->Unit(benchmark::kMicrosecond)->MinTime(segunModo(0.5, 0.01));
BENCHMARK(BM_AddNewOn100000Rows)->Unit(benchmark::kMicrosecond)->MinTime(segunModo(0.5, 0.01));

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    (void)databases(); // build both files before anything is timed
    RatioReporter reporter;
    reporter.runBenchmarks();
    return reporter.judge("BM_AddNewOn100000Rows", "BM_AddNewOn10Rows",
                          "AddNew through a whole-table recordset, 100000 rows / 10 rows", allowedRatio);
}
