// The two reports of the vehicle types on a 100,000-row table, each against reading the same rows
// through the ADO layer alone (a forward-only recordset in code order, both columns read as
// text), measured in the same run: the workbook must cost at most 3 times the reading, the PDF
// listing at most 5 times.
#include "ado/connection.h"
#include "ado/recordset.h"
#include "report/lector_tipos.h"
#include "report/listado_tipos.h"
#include "report/planilla_tipos.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "base_sqlite_nueva.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr long kFilas = 100000;
constexpr double kPlanillaPermitida = 3.0;
constexpr double kPdfPermitido = 5.0;

struct Base {
    QTemporaryDir carpeta;
    QString ruta = carpeta.filePath(QStringLiteral("tipos.db"));
    ado::Connection db;

    Base() {
        openNewSqliteDatabase(db, ruta);
        db.Execute(
            QStringLiteral("CREATE TABLE BRELKATO (codigo char(10) NOT NULL COLLATE NOCASE PRIMARY KEY, "
                           "descripcion varchar(50) NULL COLLATE NOCASE)"));
        // Codes right-justified as the window stores them; descriptions of usual length, accents
        // included.
        db.Execute(
            QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
                           "INSERT INTO BRELKATO SELECT substr('          ' || k, -10), "
                           "'Vehículo de carga número ' || k FROM n")
                .arg(kFilas));
    }
};

Base& base() {
    static Base instancia;
    return instancia;
}

void BM_LecturaAdo(benchmark::State& state) {
    long leidas = 0;
    for (auto _ : state) {
        ado::Recordset filas;
        filas.Open(QStringLiteral("SELECT codigo, descripcion FROM BRELKATO ORDER BY codigo"), base().db);
        const ado::Field codigo = filas.Fields(0);
        const ado::Field descripcion = filas.Fields(1);
        leidas = 0;
        while (!filas.EOF_()) {
            QString a = codigo.Value().toText();
            QString b = descripcion.Value().toText();
            benchmark::DoNotOptimize(a);
            benchmark::DoNotOptimize(b);
            ++leidas;
            filas.MoveNext();
        }
        filas.Close();
    }
    if (leidas != kFilas)
        state.SkipWithError("not every row was read");
}

// The reports' own reading, in batches of a forward-only recordset each, with nothing done with
// the rows: what the reports add to the reading is the rest of their time.
void BM_LectorTipos(benchmark::State& state) {
    const reportes::LectorTipos lector(base().db);
    long leidas = 0;
    for (auto _ : state) {
        leidas = 0;
        lector.Recorrer([&](const reportes::FilaTipo& fila) {
            benchmark::DoNotOptimize(fila);
            ++leidas;
            return true;
        });
    }
    if (leidas != kFilas)
        state.SkipWithError("not every row was read");
}

void BM_Planilla(benchmark::State& state) {
    const reportes::LectorTipos lector(base().db);
    const QString libro = base().carpeta.filePath(QStringLiteral("Tipos de Vehiculos.xlsx"));
    for (auto _ : state) {
        if (reportes::EscribirPlanilla(libro, lector, kFilas, [](long) { return true; }) !=
            reportes::Resultado::Completo)
            state.SkipWithError("the workbook was not completed");
    }
    QFile::remove(libro);
}

void BM_ListadoPdf(benchmark::State& state) {
    const reportes::LectorTipos lector(base().db);
    const QString pdf = base().carpeta.filePath(QStringLiteral("Tipos de Vehiculos.pdf"));
    const reportes::EncabezadoListado encabezado{QStringLiteral("Transportes Demo S.A."),
                                                 QDateTime::currentDateTime()};
    for (auto _ : state) {
        if (reportes::GuardarPdf(pdf, lector, encabezado, kFilas, [](long) { return true; }) !=
            reportes::Resultado::Completo)
            state.SkipWithError("the listing was not completed");
    }
    QFile::remove(pdf);
}

BENCHMARK(BM_LecturaAdo)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LectorTipos)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Planilla)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_ListadoPdf)->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    // The PDF writer draws text, which needs the GUI application; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication aplicacion(argc, argv);
    benchmark::Initialize(&argc, argv);
    (void)base(); // the table is made before anything is timed
    RatioReporter reporter;
    reporter.runBenchmarks();
    const int planilla =
        reporter.judge("BM_Planilla", "BM_LecturaAdo", "Planilla of 100000 rows / reading them through ADO",
                       kPlanillaPermitida);
    const int pdf = reporter.judge("BM_ListadoPdf", "BM_LecturaAdo",
                                   "PDF listing of 100000 rows / reading them through ADO", kPdfPermitido);
    return planilla | pdf;
}
