// Adding one row through a recordset opened with "SELECT * FROM T" (lock type 3, AddNew, Update)
// on a 100,000-row table against the same on a 10-row table. The recordset must not read the
// whole table, so the two cost about the same: the ratio is printed and must be at most 1.5.
#include "ado/connection.h"
#include "ado/recordset.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr double allowedRatio = 1.5;

QString createDatabase(const QTemporaryDir& folder, long rows) {
    const QString path = folder.filePath(QStringLiteral("t%1.db").arg(rows));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.close();
    ado::Connection db;
    db.Open(QStringLiteral("Provider=SQLite;Data Source=") + path);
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
    QString large = createDatabase(folder, 100000);
};

Databases& databases() {
    static Databases instance;
    return instance;
}

void addOneRow(benchmark::State& state, const QString& path) {
    ado::Connection db;
    db.Open(QStringLiteral("Provider=SQLite;Data Source=") + path);
    // Measure the recordset, not the disk: no waiting for each commit to reach it.
    db.Execute(QStringLiteral("PRAGMA synchronous = OFF"));
    db.Execute(QStringLiteral("PRAGMA journal_mode = MEMORY"));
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

BENCHMARK(BM_AddNewOn10Rows)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_AddNewOn100000Rows)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// Keeps each benchmark's processor time per iteration (steadier than wall time on a busy machine)
// while printing as usual.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.run_name.function_name] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    (void)databases(); // build both files before anything is timed
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto small = reporter.times.find("BM_AddNewOn10Rows");
    const auto large = reporter.times.find("BM_AddNewOn100000Rows");
    if (small == reporter.times.end() || large == reporter.times.end() || small->second <= 0) {
        std::printf("ratio not measured (both benchmarks must run)\n");
        return 0;
    }
    const double ratio = large->second / small->second;
    std::printf(
        "AddNew through a whole-table recordset, 100000 rows / 10 rows: %.3f (allowed at most %.1f)\n", ratio,
        allowedRatio);
    return ratio <= allowedRatio ? 0 : 1;
}
