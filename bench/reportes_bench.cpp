// The two reports of the vehicle types, each against a baseline measured in the same run:
// - the workbook (Planilla) of 100,000 rows against the same rows and cells written by
//   libxlsxwriter directly in its constant-memory mode (same formats, column widths, frozen
//   header and autofilter, temporary files in the same folder): at most 1.25;
// - the PDF listing of 100,000 rows against reading them through the ADO layer alone (a
//   forward-only recordset in code order, both columns read as text): at most 5;
// - the peak memory of either at 1,000,000 rows: within 30 MB of the program's memory before it
//   started (the workbook's compression runs in a child process, whose peak counts as well).
// Times are processor time (user and system) of the process and of the child processes it waited
// for, the lowest over interleaved repetitions. With BRELKATO_BENCH_CORTO=1 the tables are small,
// one repetition runs and nothing is judged: the exit status tells whether it ran to its end.
#include "ado/connection.h"
#include "ado/recordset.h"
#include "platform/runtime_error.h"
#include "report/lector_tipos.h"
#include "report/listado_tipos.h"
#include "report/planilla_tipos.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "base_sqlite_nueva.h"

#include <xlsxwriter.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kPlanillaPermitida = 1.25;
constexpr double kPdfPermitido = 5.0;
constexpr double kMegasPermitidos = 30.0;

struct Medida {
    long filas;        // of the timed table
    long filasMemoria; // of the table whose peak memory is measured
    int repeticiones;
};

bool corto() {
    return qgetenv("BRELKATO_BENCH_CORTO") == "1";
}

struct Base {
    QString ruta;
    ado::Connection db;

    Base(const QString& carpeta, long filas) : ruta(carpeta + QStringLiteral("/tipos-%1.db").arg(filas)) {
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
                .arg(filas));
    }
};

// Processor seconds of this process and of the children it waited for.
double segundosDeProcesador() {
    double total = 0;
    for (const int quien : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage uso{};
        getrusage(quien, &uso);
        total += static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
                 static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

void fallar(const char* que) {
    throw std::runtime_error(que);
}

long leerConAdo(ado::Connection& db) {
    ado::Recordset filas;
    filas.Open(QStringLiteral("SELECT codigo, descripcion FROM BRELKATO ORDER BY codigo"), db);
    const ado::Field codigo = filas.Fields(0);
    const ado::Field descripcion = filas.Fields(1);
    long leidas = 0;
    while (!filas.EOF_()) {
        QString a = codigo.Value().toText();
        QString b = descripcion.Value().toText();
        if (a.isEmpty() && b.isEmpty())
            fallar("an empty row");
        ++leidas;
        filas.MoveNext();
    }
    filas.Close();
    return leidas;
}

// The rows the baseline writes, as the workbook has them, in UTF-8.
struct FilasEnMemoria {
    std::vector<std::string> codigos;
    std::vector<std::string> descripciones;
};

FilasEnMemoria filasEnMemoria(long filas) {
    FilasEnMemoria memoria;
    for (long k = 1; k <= filas; ++k) {
        std::string codigo = std::to_string(k);
        memoria.codigos.push_back(std::string(10 - std::min<std::size_t>(10, codigo.size()), ' ') + codigo);
        memoria.descripciones.push_back("Vehículo de carga número " + codigo);
    }
    return memoria;
}

// The baseline: libxlsxwriter alone in its constant-memory mode, the same cells and formats as
// the program's workbook, rows already in memory.
void libroDirecto(const FilasEnMemoria& filas, const QString& carpeta) {
    QByteArray tmpdir = QFile::encodeName(carpeta);
    const QByteArray nombre = QFile::encodeName(carpeta + QStringLiteral("/directo.xlsx"));
    lxw_workbook_options opciones{};
    opciones.constant_memory = LXW_TRUE;
    opciones.use_zip64 = LXW_TRUE;
    opciones.tmpdir = tmpdir.data();
    lxw_workbook* libro = workbook_new_opt(nombre.constData(), &opciones);
    if (!libro)
        fallar("the baseline's workbook could not be made");
    lxw_format* texto = workbook_add_format(libro);
    format_set_num_format_index(texto, 49);
    lxw_format* encabezado = workbook_add_format(libro);
    format_set_num_format_index(encabezado, 49);
    format_set_bold(encabezado);
    format_set_bottom(encabezado, LXW_BORDER_THIN);
    lxw_worksheet* hoja = workbook_add_worksheet(libro, "Tipos de Vehiculos");
    worksheet_set_column(hoja, 0, 0, 10, texto);
    worksheet_set_column(hoja, 1, 1, 55, texto);
    worksheet_freeze_panes(hoja, 1, 0);
    worksheet_write_string(hoja, 0, 0, "Código", encabezado);
    worksheet_write_string(hoja, 0, 1, "Descripción", encabezado);
    const auto cantidad = static_cast<lxw_row_t>(filas.codigos.size());
    for (lxw_row_t i = 0; i < cantidad; ++i) {
        worksheet_write_string(hoja, i + 1, 0, filas.codigos[i].c_str(), texto);
        worksheet_write_string(hoja, i + 1, 1, filas.descripciones[i].c_str(), texto);
    }
    worksheet_autofilter(hoja, 0, 0, cantidad, 1);
    if (workbook_close(libro) != LXW_NO_ERROR)
        fallar("the baseline's workbook could not be closed");
    QFile::remove(carpeta + QStringLiteral("/directo.xlsx"));
}

bool seguir(long) {
    return true;
}

void planilla(ado::Connection& db, const QString& carpeta, long filas) {
    const reportes::LectorTipos lector(db);
    const QString libro = carpeta + QStringLiteral("/Tipos de Vehiculos.xlsx");
    if (reportes::EscribirPlanilla(libro, lector, filas, seguir) != reportes::Resultado::Completo)
        fallar("the workbook was not completed");
    QFile::remove(libro);
}

void listadoPdf(ado::Connection& db, const QString& carpeta, long filas) {
    const reportes::LectorTipos lector(db);
    const QString pdf = carpeta + QStringLiteral("/Tipos de Vehiculos.pdf");
    const reportes::EncabezadoListado encabezado{QStringLiteral("Transportes Demo S.A."),
                                                 QDateTime::currentDateTime()};
    if (reportes::GuardarPdf(pdf, lector, encabezado, filas, seguir) != reportes::Resultado::Completo)
        fallar("the listing was not completed");
    QFile::remove(pdf);
}

// Resident memory of this process now and at its peak since the peak was last reset, in MB.
double megasDeStatus(const char* campo) {
    std::ifstream status("/proc/self/status");
    std::string linea;
    const std::string prefijo = std::string(campo) + ":";
    while (std::getline(status, linea)) {
        if (linea.rfind(prefijo, 0) == 0)
            return std::stod(linea.substr(prefijo.size())) / 1024.0;
    }
    return -1;
}

void reiniciarPico() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak of the children waited for so far, in MB.
double megasPicoHijos() {
    rusage uso{};
    getrusage(RUSAGE_CHILDREN, &uso);
    return static_cast<double>(uso.ru_maxrss) / 1024.0;
}

struct Caso {
    const char* nombre;
    std::function<void()> trabajo;
    double mejor = std::numeric_limits<double>::infinity();
};

int judge(const char* que, double medida, double permitido) {
    if (corto()) {
        std::printf("%s: %.3f (limit %.2f, not judged in the short mode)\n", que, medida, permitido);
        return 0;
    }
    std::printf("%s: %.3f (allowed at most %.2f)\n", que, medida, permitido);
    return medida <= permitido ? 0 : 1;
}

int medir() {
    const Medida medida = corto() ? Medida{2000, 20000, 1} : Medida{100000, 1000000, 9};
    QTemporaryDir carpetaTemporal;
    if (!carpetaTemporal.isValid())
        fallar("no temporary folder");
    const QString carpeta = carpetaTemporal.path();
    Base base(carpeta, medida.filas);
    const FilasEnMemoria enMemoria = filasEnMemoria(medida.filas);

    std::vector<Caso> casos{
        {"reading through ADO",
         [&] {
             if (leerConAdo(base.db) != medida.filas)
                 fallar("not every row was read");
         }},
        {"libxlsxwriter directly (constant_memory)", [&] { libroDirecto(enMemoria, carpeta); }},
        {"Planilla", [&] { planilla(base.db, carpeta, medida.filas); }},
        {"PDF listing", [&] { listadoPdf(base.db, carpeta, medida.filas); }},
    };
    // Repetitions interleaved: a busy spell of the machine slows both sides of a ratio.
    for (Caso& caso : casos)
        caso.trabajo(); // warm-up: the database's pages, the fonts
    for (int repeticion = 0; repeticion < medida.repeticiones; ++repeticion) {
        for (Caso& caso : casos) {
            const double inicio = segundosDeProcesador();
            caso.trabajo();
            caso.mejor = std::min(caso.mejor, segundosDeProcesador() - inicio);
        }
    }
    for (const Caso& caso : casos)
        std::printf("%-42s %10.1f ms (%ld rows, best of %d)\n", caso.nombre, caso.mejor * 1000, medida.filas,
                    medida.repeticiones);

    int estado = 0;
    const std::string filas = std::to_string(medida.filas);
    estado |= judge(("Planilla of " + filas + " rows / libxlsxwriter directly in constant_memory").c_str(),
                    casos[2].mejor / casos[1].mejor, kPlanillaPermitida);
    estado |= judge(("PDF listing of " + filas + " rows / reading them through ADO").c_str(),
                    casos[3].mejor / casos[0].mejor, kPdfPermitido);

    // Peak memory on a large table, each report on its own, from what the process holds before.
    Base grande(carpeta, medida.filasMemoria);
    const std::string grandes = std::to_string(medida.filasMemoria);
    struct Pico {
        const char* nombre;
        std::function<void()> trabajo;
    };
    const Pico picos[] = {
        {"Planilla", [&] { planilla(grande.db, carpeta, medida.filasMemoria); }},
        {"PDF listing", [&] { listadoPdf(grande.db, carpeta, medida.filasMemoria); }},
    };
    for (const Pico& pico : picos) {
        const double antes = megasDeStatus("VmRSS");
        reiniciarPico();
        const double hijosAntes = megasPicoHijos();
        pico.trabajo();
        const double propio = megasDeStatus("VmHWM");
        const double hijos = megasPicoHijos();
        // A child's resident memory includes what it shares with this process when it starts.
        const double mayor = std::max(propio, hijos > hijosAntes ? hijos : 0.0);
        std::printf("%s of %s rows: %.1f MB before, peak %.1f MB (this process %.1f MB, children %.1f MB)\n",
                    pico.nombre, grandes.c_str(), antes, mayor, propio, hijos);
        estado |=
            judge((std::string(pico.nombre) + " of " + grandes + " rows: MB above the memory before").c_str(),
                  mayor - antes, kMegasPermitidos);
    }
    return estado;
}

} // namespace

int main(int argc, char** argv) {
    // The listing draws text, which needs the GUI application; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication aplicacion(argc, argv);
    try {
        const int estado = medir();
        if (corto())
            std::printf("short mode: ran to its end\n");
        return estado;
    } catch (const platform::RuntimeError& error) {
        std::fprintf(stderr, "reportes_bench stopped: error %d: %s\n", static_cast<int>(error.Number),
                     error.Description.toUtf8().constData());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "reportes_bench stopped: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "reportes_bench stopped on an error of the program\n");
    }
    return 2;
}
