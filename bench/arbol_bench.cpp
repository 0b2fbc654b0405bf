// Building the tree query window's automatic tree from the rows of 5,000 codes and of 50,000
// codes, in the same run. Each code hangs under the longest code already in the tree that begins
// it; the window finds that parent through a hash of the codes, trying the code's prefixes from
// the longest to the shortest, so the time grows with the number of codes and not with its square.
// The ratio of the two times is printed and must be at most 12.
//
// The measured step is the window's own: from the rows the statement gave to the tree in its view
// (ArmarDesdeFilas). The whole builder, reading the statement included (ArmarTreeVAutomatico), is
// measured too and its ratio printed for information: reading the rows through the SQLite provider
// grows faster than the tree does, and it is not the tree's part.
#include "data/db_dll.h"
#include "platform/operator_dialogs.h"
#include "query/lib_frm_cons3_tree.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "base_sqlite_nueva.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <deque>

namespace {

constexpr double allowedRatio = 12.0;
const long smallCount = segunModo(5000L, 500L); // in the short mode, 500 and 5,000
const long largeCount = segunModo(50000L, 5000L);

const QString statement = QStringLiteral("SELECT codigo, descripcion FROM CODIGOS ORDER BY codigo");

// No box may appear while the trees are built: one means the build failed.
class NoBoxes final : public platform::OperatorDialogs {
public:
    int messageBox(const platform::MessageBoxRequest& request) override {
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(request.text));
        std::abort();
    }
    std::optional<QString> inputBox(const platform::InputBoxRequest&) override { return std::nullopt; }
    std::optional<QString> openFileDialog(const platform::FileDialogRequest&) override {
        return std::nullopt;
    }
    int showModal(QDialog&) override { return 0; }
};

// `count` hierarchical codes, ten children of two digits under each code, level by level (10
// codes of two digits, 100 of four, 1,000 of six...), sorted as the statement orders them.
QStringList codesOf(long count) {
    QStringList codes;
    std::deque<QString> parents{QString()};
    while (codes.size() < count) {
        const QString parent = parents.front();
        parents.pop_front();
        for (int child = 0; child < 10 && codes.size() < count; ++child) {
            const QString code = parent + QStringLiteral("%1").arg(child + 1, 2, 10, QLatin1Char('0'));
            codes.append(code);
            parents.push_back(code);
        }
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

QString createDatabase(const QTemporaryDir& folder, long count) {
    const QString path = folder.filePath(QStringLiteral("codigos%1.db").arg(count));
    ado::Connection db;
    openNewSqliteDatabase(db, path);
    db.Execute(QStringLiteral("CREATE TABLE CODIGOS (codigo varchar(20) NOT NULL PRIMARY KEY, "
                              "descripcion varchar(50) NULL)"));
    const QStringList codes = codesOf(count);
    db.BeginTrans();
    for (qsizetype start = 0; start < codes.size(); start += 500) {
        QString insert = QStringLiteral("INSERT INTO CODIGOS VALUES ");
        for (qsizetype i = start; i < std::min<qsizetype>(start + 500, codes.size()); ++i)
            insert += (i > start ? QStringLiteral(",") : QString()) +
                      QStringLiteral("('%1', 'Rubro %1')").arg(codes[i]);
        db.Execute(insert);
    }
    db.CommitTrans();
    db.Close();
    return path;
}

struct Databases {
    QTemporaryDir folder;
    QString small = createDatabase(folder, smallCount);
    QString large = createDatabase(folder, largeCount);
};

Databases& databases() {
    static Databases instance;
    return instance;
}

void connect(const QString& path) {
    auto& db = data::gDB();
    db.gCnn.closeQuietly();
    db.gEsAdmin = true;
    db.gServidor = QStringLiteral("sqlite");
    db.gDBName = path;
    db.OpenServerADODB(false, 3, QString(), false, false);
}

// Every code under its parent: the root, ten codes of two digits, the rest one level below the
// code that begins them.
void checkShape(benchmark::State& state, const query::Lib_FrmCons3Tree& ventana, long count) {
    const query::ArbolConsulta& arbol = ventana.arbol();
    bool shaped = arbol.Cantidad() == count + 1;
    for (int i = 1; shaped && i < arbol.Cantidad(); ++i) {
        const auto& nodo = arbol.Nodos()[static_cast<std::size_t>(i)];
        shaped = nodo.Nivel == nodo.Codigo.size() / 2;
    }
    if (!shaped)
        state.SkipWithError("the tree does not have the shape of the codes");
}

void buildFromRows(benchmark::State& state, const QString& path, long count) {
    connect(path);
    ado::Recordset rs;
    QString sql = statement;
    data::gDB().AbrirRecordset(sql, rs);
    const auto rows = rs.GetRows();
    rs.Close();
    query::Lib_FrmCons3Tree ventana;
    for (auto _ : state)
        ventana.ArmarDesdeFilas(rows, false);
    checkShape(state, ventana, count);
    data::gDB().gCnn.closeQuietly();
}

void buildWithReading(benchmark::State& state, const QString& path, long count) {
    connect(path);
    query::Lib_FrmCons3Tree ventana;
    ventana.sql = statement;
    for (auto _ : state)
        ventana.ArmarTreeVAutomatico();
    checkShape(state, ventana, count);
    data::gDB().gCnn.closeQuietly();
}

void BM_Tree5000Codes(benchmark::State& state) {
    buildFromRows(state, databases().small, smallCount);
}
void BM_Tree50000Codes(benchmark::State& state) {
    buildFromRows(state, databases().large, largeCount);
}
void BM_TreeAndReading5000Codes(benchmark::State& state) {
    buildWithReading(state, databases().small, smallCount);
}
void BM_TreeAndReading50000Codes(benchmark::State& state) {
    buildWithReading(state, databases().large, largeCount);
}

BENCHMARK(BM_Tree5000Codes)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(segunModo(0.5, 0.01))
    ->Repetitions(segunModo(5, 1));
BENCHMARK(BM_Tree50000Codes)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(segunModo(0.5, 0.01))
    ->Repetitions(segunModo(5, 1));
BENCHMARK(BM_TreeAndReading5000Codes)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(segunModo(0.5, 0.01))
    ->Repetitions(segunModo(3, 1));
BENCHMARK(BM_TreeAndReading50000Codes)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(segunModo(0.5, 0.01))
    ->Repetitions(segunModo(3, 1));

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    NoBoxes dialogs;
    platform::setDialogs(&dialogs);
    benchmark::Initialize(&argc, argv);
    (void)databases();
    RatioReporter reporter;
    reporter.runBenchmarks();
    if (const auto reading = reporter.ratio("BM_TreeAndReading50000Codes", "BM_TreeAndReading5000Codes"))
        std::printf("With the reading of the statement (for information), 50000 codes / 5000 codes: %.3f\n",
                    *reading);
    return reporter.judge("BM_Tree50000Codes", "BM_Tree5000Codes",
                          "Building the query tree, 50000 codes / 5000 codes", allowedRatio);
}
