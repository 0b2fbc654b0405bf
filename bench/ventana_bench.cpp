// Saving and deleting one vehicle type through the window, on a table of 10 rows against a table
// of 9,999 rows. The window finds rows by their key and never reads the whole table, so both cost
// about the same: the ratio of the two, measured in the same run, is printed and must be at most
// 1.5.
#include "data/db_dll.h"
#include "maintenance/frm_brelkato.h"
#include "platform/operator_dialogs.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr double allowedRatio = 1.5;

// The operator says yes to the deletion question and sees no other box.
class AlwaysYes final : public platform::OperatorDialogs {
public:
    int messageBox(const platform::MessageBoxRequest& request) override {
        if (request.buttons != platform::Buttons::YesNo) {
            std::fprintf(stderr, "unexpected box: %s\n", qPrintable(request.text));
            std::abort();
        }
        return platform::answer::Yes;
    }
    std::optional<QString> inputBox(const platform::InputBoxRequest&) override { return std::nullopt; }
    std::optional<QString> openFileDialog(const platform::FileDialogRequest&) override {
        return std::nullopt;
    }
    int showModal(QDialog&) override { return 0; }
};

// The free code in the middle of a table of that many rows.
long gapOf(long rows) {
    return (rows + 1) / 2;
}

QString createDatabase(const QTemporaryDir& folder, long rows) {
    const QString path = folder.filePath(QStringLiteral("brelkato%1.db").arg(rows));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.close();
    ado::Connection db;
    db.Open(QStringLiteral("Provider=SQLite;Data Source=") + path);
    db.Execute(QStringLiteral("CREATE TABLE BRELKATO (codigo char(4) NOT NULL COLLATE NOCASE PRIMARY KEY, "
                              "descripcion varchar(50) NULL COLLATE NOCASE)"));
    db.Execute(QStringLiteral(
        "CREATE INDEX BRELKATO_codigo_recortado ON BRELKATO (LTRIM(RTRIM(codigo)) COLLATE NOCASE)"));
    // Codes 0 to `rows` but the gap the benchmark fills and empties again.
    db.Execute(QStringLiteral(
                   "WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
                   "INSERT INTO BRELKATO SELECT substr('    ' || k, -4), 'tipo ' || k FROM n WHERE k <> %2")
                   .arg(rows)
                   .arg(gapOf(rows)));
    return path;
}

struct Databases {
    QTemporaryDir folder;
    QString small = createDatabase(folder, 10);
    QString large = createDatabase(folder, 9999);
};

Databases& databases() {
    static Databases instance;
    return instance;
}

void saveAndDelete(benchmark::State& state, const QString& path, long rows) {
    const QString gap = QString::number(gapOf(rows));
    auto& db = data::gDB();
    db.gCnn.closeQuietly();
    db.gEsAdmin = true;
    db.gServidor = QStringLiteral("sqlite");
    db.gDBName = path;
    db.OpenServerADODB(false, 3, QString(), false, false);
    // Commits are not waited for; the journal stays the provider's write-ahead log.
    db.gCnn.Execute(QStringLiteral("PRAGMA synchronous = OFF"));
    maintenance::FRMBrelkato ventana;
    ventana.Inicializa();
    for (auto _ : state) {
        // A new code saved...
        ventana.txtFields[0]->setText(gap);
        ventana.CampoValida(0, ventana.txtFields[0]);
        ventana.txtFields[1]->setText(QStringLiteral("nuevo tipo"));
        ventana.click(QStringLiteral("GRABAR"));
        // ...then shown again and deleted: the table keeps its size.
        ventana.txtFields[0]->setText(gap);
        ventana.CampoValida(0, ventana.txtFields[0]);
        ventana.click(QStringLiteral("BORRAR"));
        if (ventana.HayError) {
            state.SkipWithError("the save or the delete failed");
            break;
        }
    }
    db.gCnn.closeQuietly();
}

void BM_SaveAndDeleteOn10Rows(benchmark::State& state) {
    saveAndDelete(state, databases().small, 10);
}
void BM_SaveAndDeleteOn9999Rows(benchmark::State& state) {
    saveAndDelete(state, databases().large, 9999);
}

BENCHMARK(BM_SaveAndDeleteOn10Rows)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_SaveAndDeleteOn9999Rows)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    AlwaysYes dialogs;
    platform::setDialogs(&dialogs);
    benchmark::Initialize(&argc, argv);
    (void)databases();
    RatioReporter reporter;
    reporter.runBenchmarks();
    return reporter.judge("BM_SaveAndDeleteOn9999Rows", "BM_SaveAndDeleteOn10Rows",
                          "Save and delete through the window, 9999 rows / 10 rows", allowedRatio);
}
