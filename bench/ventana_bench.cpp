// Saving and deleting one vehicle type through the window, on tables of 9,999 and 1,000,000 rows
// against a table of 10 rows. The window finds rows by their key, and proposes the next code from
// the largest one, so a save and a delete cost about the same whatever the table's size: each
// ratio to the 10-row case, measured in the same run, is printed and must be at most 1.5.
//
// Every table leaves the window a code to propose, as an operator's table does: its numeric codes
// (right-justified, as the window stores them) end below 9999. A table larger than the numbers of
// four digits holds, besides, codes of its own form (a sign and three signs, letters or digits,
// "#A7-"), as other programs store them; they sort below the numeric ones. The code saved and
// deleted is a free number in the middle of the numeric ones.
#include "data/db_dll.h"
#include "maintenance/frm_brelkato.h"
#include "platform/operator_dialogs.h"

#include <QApplication>
#include <QTemporaryDir>

#include "base_sqlite_nueva.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double allowedRatio = 1.5;
constexpr long mayorNumerico = 9998; // the largest numeric code: 9999 is left for the proposal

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

// A table of `rows` rows: the numeric codes 1 to `mayor` but the free one in their middle, and
// codes of their own form for the rest.
struct Tabla {
    long rows;
    long mayor = std::min(rows + 1, mayorNumerico);
    long libre = (mayor + 1) / 2;
    long propios = rows - (mayor - 1);
};

QString createDatabase(const QTemporaryDir& folder, const Tabla& tabla) {
    const QString path = folder.filePath(QStringLiteral("brelkato%1.db").arg(tabla.rows));
    SqliteConEsquema base(path, QStringLiteral(BRELKATO_SQLITE_SCHEMA));
    // Codes of their own form: the k-th written in base 47, its first sign one of 11 that sort
    // below the digits (1,142,053 codes in all), each other one of those and the letters and digits.
    base.ejecutar(
        QStringLiteral(
            "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
            "INSERT INTO BRELKATO SELECT substr('    ' || k, -4), 'tipo ' || k FROM n WHERE k <> %2;"
            "WITH RECURSIVE p(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM p WHERE k + 1 < %3), "
            "s(primeros, todos) AS (SELECT '#$&()*+,-./', '#$&()*+,-./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ') "
            "INSERT INTO BRELKATO SELECT substr(primeros, k / 103823 + 1, 1) "
            "|| substr(todos, k / 2209 % 47 + 1, 1) || substr(todos, k / 47 % 47 + 1, 1) "
            "|| substr(todos, k % 47 + 1, 1), 'propio ' || k FROM p, s WHERE %3 > 0;")
            .arg(tabla.mayor)
            .arg(tabla.libre)
            .arg(tabla.propios));
    if (base.contar("SELECT COUNT(*) FROM BRELKATO") != tabla.rows) {
        std::fprintf(stderr, "the table of %ld rows was not made\n", tabla.rows);
        std::abort();
    }
    return path;
}

void saveAndDelete(benchmark::State& state, const QString& path, const Tabla& tabla) {
    const QString gap = QString::number(tabla.libre);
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
    if (ventana.txtFields[0]->text() != QString::number(tabla.mayor + 1))
        state.SkipWithError("the window did not propose the code after the table's largest");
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

std::string nombre(long rows) {
    return "BM_SaveAndDelete/rows:" + std::to_string(rows);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    AlwaysYes dialogs;
    platform::setDialogs(&dialogs);
    initializeInterleaved(&argc, argv);
    // The short mode makes its tables small, the largest still past the numbers of four digits.
    const std::vector<long> sizes = segunModo<std::vector<long>>({10, 9999, 1000000}, {10, 500, 12000});
    QTemporaryDir folder;
    for (const long rows : sizes) {
        const Tabla tabla{rows};
        const QString path = createDatabase(folder, tabla);
        auto* bm = benchmark::RegisterBenchmark(nombre(rows).c_str(), [path, tabla](benchmark::State& state) {
                       saveAndDelete(state, path, tabla);
                   })->Unit(benchmark::kMicrosecond);
        if (modoCorto())
            bm->Iterations(3);
        else
            bm->MinTime(0.5)->Repetitions(5);
    }
    RatioReporter reporter;
    reporter.runBenchmarks();
    int status = 0;
    for (std::size_t i = 1; i < sizes.size(); ++i)
        status |= reporter.judge(nombre(sizes[i]), nombre(sizes[0]),
                                 "Save and delete through the window, " + std::to_string(sizes[i]) +
                                     " rows / " + std::to_string(sizes[0]) + " rows",
                                 allowedRatio);
    return status;
}
