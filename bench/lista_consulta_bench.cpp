// The list query window on large tables of vehicle types, F5 from the window "Tipos de
// Vehiculos" as the operator opens it (the engine's own statement, "TopConsArt" at 1000000), all
// measured in one run:
//
// - F5 to the list filled with 100,000 rows, against reading the same statement's rows through
//   the ADO layer alone: at most 2 times;
// - F5 to the first rows on screen with 1,000,000 rows in the table, against the same with 1,000
//   rows: at most 2 times;
// - one keystroke of incremental search at 1,000,000 rows, the window drawn again after it: at
//   most 16 ms. The keystroke measured is the worst kind: every row begins with the letter
//   already in the box and only the last row with the one typed, so every row is looked at.
// - run under scripts/with-postgres (BRELKATO_PG_ODBC set), F5 to the list filled with 100,000
//   rows of a PostgreSQL server reached as the program reaches it (the server value
//   "postgresql+host,port", statements rewritten from T-SQL), against a plain ODBC read (SQLFetch,
//   SQLGetData) of the same rows with the same statement as the server receives it: at most 2
//   times.
//
// Each F5 is timed from the key to the list as described; what the window "Tipos de Vehiculos"
// does once the list has closed is not counted. Each prints its ratio; the exit status is 1 when
// any is above its allowance. In the short mode (modo_corto.h) the tables hold 100, 2,000 and 5,000
// rows instead (the names keep the full run's sizes).
#include "ado/connection.h"
#include "ado/pgsql/pg_rewriter.h"
#include "ado/recordset.h"
#include "data/db_dll.h"
#include "maintenance/frm_brelkato.h"
#include "platform/operator_dialogs.h"
#include "query/lib_cls_cons3.h"
#include "query/lib_frm_cons3.h"
#include "services/mascaras_consultas.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "base_sqlite_nueva.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// How the benchmark answers the list window: what it waits for before closing it.
class Dialogs final : public platform::OperatorDialogs {
public:
    std::function<void(query::Lib_FrmCons3&)> alMostrar;
    // The list closed without a row leaves the code empty, which the window points out; with every
    // code of the field's width taken, the window says it proposes none.
    int messageBox(const platform::MessageBoxRequest& request) override {
        if (request.text.contains(QStringLiteral("Debe informar el Codigo")) ||
            request.text.contains(QStringLiteral("No quedan codigos numericos libres")))
            return platform::answer::OK;
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(request.text));
        std::abort();
    }
    std::optional<QString> inputBox(const platform::InputBoxRequest&) override { return std::nullopt; }
    std::optional<QString> openFileDialog(const platform::FileDialogRequest&) override {
        return std::nullopt;
    }
    int showModal(QDialog& ventana) override {
        alMostrar(static_cast<query::Lib_FrmCons3&>(ventana));
        ventana.hide();
        return 0;
    }
};

Dialogs& dialogs() {
    static Dialogs instance;
    return instance;
}

// The tables' sizes: few rows, the list filled, many rows.
const long filasPocas = segunModo(1000L, 100L);
const long filasLista = segunModo(100000L, 2000L);
const long filasMuchas = segunModo(1000000L, 5000L);

// The suite's schema with `rows` vehicle types: codes 1 to rows (seven characters wide, so a
// million fit), descriptions "tipo 0000001"... and, last in description order, "tzzz final".
QString createDatabase(const QTemporaryDir& folder, long rows) {
    const QString path = folder.filePath(QStringLiteral("empresa%1.db").arg(rows));
    SqliteConEsquema base(path, QStringLiteral(BRELKATO_SQLITE_SCHEMA), [](QByteArray& schema) {
        schema.replace("codigo      char(4)", "codigo      char(7)");
    });
    base.ejecutar(
        QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('TopConsArt', '1000000');"
                       "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
                       "INSERT INTO BRELKATO SELECT substr('       ' || k, -7), "
                       "CASE WHEN k = %1 THEN 'tzzz final' ELSE 'tipo ' || substr('000000' || k, -7) END "
                       "FROM n;")
            .arg(rows));
    return path;
}

struct Databases {
    QTemporaryDir folder;
    QString rows1000 = createDatabase(folder, filasPocas);
    QString rows100000 = createDatabase(folder, filasLista);
    QString rows1000000 = createDatabase(folder, filasMuchas);
};

Databases& databases() {
    static Databases instance;
    return instance;
}

// The statement the engine builds for the list of BRELKATO.
const QString listStatement =
    QStringLiteral("SELECT TOP 1000000 descripcion,codigo FROM brelkato  ORDER BY descripcion");

// The PostgreSQL server of scripts/with-postgres: a database of the suite's login with the
// schema of database/postgresql and 100,000 vehicle types as in the SQLite files.
struct Servidor {
    QString host = QStringLiteral("127.0.0.1");
    QString port;
    QString database = QStringLiteral("brk_bench_lista");

    Servidor() {
        const QString superuser = qEnvironmentVariable("BRELKATO_PG_ODBC");
        port = superuser.section(QStringLiteral("PORT="), 1).section(u';', 0, 0);
        ado::Connection admin;
        admin.Open(superuser);
        admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
        admin.Execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(database));
        admin.Execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%1'").arg(database));
        admin.Execute(QStringLiteral("CREATE DATABASE %1 OWNER %1").arg(database));
        admin.closeQuietly();
        QFile schemaFile(QStringLiteral(BRELKATO_POSTGRESQL_SCHEMA));
        if (!schemaFile.open(QIODevice::ReadOnly))
            std::abort();
        QString schema = QString::fromUtf8(schemaFile.readAll());
        schema.replace(QStringLiteral("codigo      char(4)"), QStringLiteral("codigo      char(7)"));
        ado::Connection own;
        own.Open(odbc());
        own.Execute(schema);
        own.Execute(
            QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('TopConsArt', '1000000');"
                           "INSERT INTO BRELKATO SELECT lpad(k::text, 7), CASE WHEN k = %1 THEN 'tzzz final' "
                           "ELSE 'tipo ' || lpad(k::text, 7, '0') END FROM generate_series(1, %1) AS k;"
                           "ANALYZE BRELKATO")
                .arg(filasLista));
        own.closeQuietly();
    }
    // Its ODBC string by the suite's login: statements go as written.
    QString odbc() const {
        return QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;UID=%4;PWD=%4;CommLog=0;Debug=0;")
            .arg(
                qEnvironmentVariable("BRELKATO_ODBC_POSTGRESQL_DRIVER", QStringLiteral("PostgreSQL Unicode")),
                host, port, database);
    }
};

Servidor& servidor() {
    static Servidor instance;
    return instance;
}

void connect(const QString& server, const QString& database) {
    auto& db = data::gDB();
    db.gCnn.closeQuietly();
    db.gEsAdmin = true;
    db.gServidor = server;
    db.gDBName = database;
    db.gUsuario = database;
    db.gUserPassWord = database;
    db.OpenServerADODB(false, 3, QString(), false, false);
    if (!db.gOpenFlag)
        std::abort();
}

// The benchmark's clock, paused where a measurement ends (the list as `alMostrar` waits for it)
// and resumed for the next F5.
struct Reloj {
    benchmark::State* state = nullptr;
    bool pausado = false;
    void detener() {
        if (state && !pausado) {
            state->PauseTiming();
            pausado = true;
        }
    }
    void seguir() {
        if (state && pausado) {
            state->ResumeTiming();
            pausado = false;
        }
    }
};

Reloj& reloj() {
    static Reloj instance;
    return instance;
}

void connect(const QString& path) {
    connect(QStringLiteral("sqlite"), path);
}

// The window "Tipos de Vehiculos" on the code field, the list window answered by `alMostrar`:
// each iteration is one F5 up to what `alMostrar` waits for. The database is already connected.
// What the window does once the list has closed (the "Debe informar el Codigo" box, a new code
// proposed) is not the list's.
void f5(benchmark::State& state, std::function<void(query::Lib_FrmCons3&)> alMostrar) {
    maintenance::FRMBrelkato ventana;
    ventana.show();
    if (!QTest::qWaitForWindowExposed(&ventana))
        std::abort();
    ventana.Inicializa();
    ventana.txtFields[0]->setFocus();
    bool mostrada = false;
    dialogs().alMostrar = [&](query::Lib_FrmCons3& lista) {
        mostrada = true;
        alMostrar(lista);
        reloj().detener();
    };
    reloj() = Reloj{&state, false};
    for (auto _ : state) {
        mostrada = false;
        QTest::keyClick(ventana.txtFields[0], Qt::Key_F5);
        if (!mostrada) {
            state.SkipWithError("F5 showed no list");
            break;
        }
        reloj().seguir();
    }
    reloj() = Reloj{};
    data::gDB().gCnn.closeQuietly();
}

// Stops the clock right after the first drawing of the list's rows, before the reading of the
// rest, which that drawing starts, goes on.
class PrimerDibujo final : public QObject {
public:
    bool hecho = false;
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (hecho || evento->type() != QEvent::Paint)
            return false;
        hecho = true;
        objeto->removeEventFilter(this);
        QCoreApplication::sendEvent(objeto, evento); // the drawing itself, counted
        reloj().detener();
        return true;
    }
};

// The list on screen with its first rows drawn.
void primerasFilas(query::Lib_FrmCons3& lista) {
    PrimerDibujo dibujo;
    lista.ListView1->viewport()->installEventFilter(&dibujo);
    lista.show();
    if (!QTest::qWaitFor([&] { return dibujo.hecho; }) || lista.modelo().filas() == 0)
        std::abort();
}

// The list on screen with every row read.
void llena(query::Lib_FrmCons3& lista) {
    lista.show();
    if (!QTest::qWaitForWindowExposed(&lista) || lista.modelo().filas() == 0)
        std::abort();
    while (lista.QuedanFilas())
        QCoreApplication::processEvents();
    if (lista.modelo().filas() != filasLista)
        std::abort();
}

void BM_F5ListaLlena100000(benchmark::State& state) {
    connect(databases().rows100000);
    f5(state, llena);
}

void BM_F5ListaLlenaServidor100000(benchmark::State& state) {
    connect(QStringLiteral("postgresql+%1,%2").arg(servidor().host, servidor().port), servidor().database);
    f5(state, llena);
}

// The same rows with plain ODBC calls: the list's statement as the server receives it, each
// value fetched into a buffer.
void BM_LeerOdbcServidor100000(benchmark::State& state) {
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
    const std::u16string text = servidor().odbc().toStdU16String();
    if (!SQL_SUCCEEDED(SQLDriverConnectW(connection, nullptr,
                                         reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str())),
                                         SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
        std::abort();
    const std::u16string sql = ado::pgsql::rewriteSql(listStatement).toStdU16String();
    for (auto _ : state) {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
        if (!SQL_SUCCEEDED(SQLExecDirectW(
                statement, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(sql.c_str())), SQL_NTS)))
            std::abort();
        long rows = 0;
        SQLWCHAR buffer[64];
        SQLLEN length = 0;
        while (SQL_SUCCEEDED(SQLFetch(statement))) {
            for (SQLUSMALLINT column = 1; column <= 2; ++column) {
                SQLGetData(statement, column, SQL_C_WCHAR, buffer, sizeof buffer, &length);
                benchmark::DoNotOptimize(buffer);
            }
            ++rows;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        if (rows != filasLista)
            state.SkipWithError("wrong row count");
    }
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
}

// The same rows through the ADO layer alone: the statement the engine builds, every value read.
void BM_LeerADO100000(benchmark::State& state) {
    connect(databases().rows100000);
    ado::Connection& cnn = data::gDB().gCnn;
    for (auto _ : state) {
        ado::Recordset rs;
        rs.Open(listStatement, cnn);
        long rows = 0;
        while (!rs.EOF_()) {
            const auto page = rs.GetRows(2048);
            rows += page.empty() ? 0 : static_cast<long>(page[0].size());
            benchmark::DoNotOptimize(page);
        }
        if (rows != filasLista)
            state.SkipWithError("wrong row count");
        rs.Close();
    }
    cnn.closeQuietly();
}

void BM_F5PrimerasFilas1000000(benchmark::State& state) {
    connect(databases().rows1000000);
    f5(state, primerasFilas);
}

void BM_F5PrimerasFilas1000(benchmark::State& state) {
    connect(databases().rows1000);
    f5(state, primerasFilas);
}

// Keystrokes in the description's search box of a list holding 1,000,000 rows, opened once with
// F5: the box holds "t" (the first row found); typing "z" finds only the last row. Backspace,
// untimed, puts "t" back.
void BM_TeclaBusqueda1000000(benchmark::State& state) {
    connect(databases().rows1000000);
    maintenance::FRMBrelkato ventana;
    ventana.show();
    if (!QTest::qWaitForWindowExposed(&ventana))
        std::abort();
    ventana.Inicializa();
    ventana.txtFields[0]->setFocus();
    bool medida = false;
    dialogs().alMostrar = [&](query::Lib_FrmCons3& lista) {
        primerasFilas(lista);
        lista.LeerTodo();
        QCoreApplication::processEvents();
        QComboBox* caja = lista.CmbSearch[0];
        QTest::keyClick(caja, 't');
        QCoreApplication::processEvents();
        for (auto _ : state) {
            QTest::keyClick(caja, 'z');
            QCoreApplication::processEvents();
            state.PauseTiming();
            if (lista.filaSeleccionada() != filasMuchas - 1) {
                state.SkipWithError("the keystroke did not find the last row");
                break;
            }
            QTest::keyClick(caja, Qt::Key_Backspace);
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        medida = true;
    };
    QTest::keyClick(ventana.txtFields[0], Qt::Key_F5);
    if (!medida)
        state.SkipWithError("F5 showed no list");
    data::gDB().gCnn.closeQuietly();
}

BENCHMARK(BM_LeerADO100000)->Unit(benchmark::kMillisecond)->Repetitions(segunModo(5, 1));
BENCHMARK(BM_F5ListaLlena100000)->Unit(benchmark::kMillisecond)->Repetitions(segunModo(5, 1));
BENCHMARK(BM_F5PrimerasFilas1000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(segunModo(0.5, 0.01))
    ->Repetitions(segunModo(3, 1));
BENCHMARK(BM_F5PrimerasFilas1000000)->Unit(benchmark::kMillisecond)->Repetitions(segunModo(3, 1));
// One F5 per run: the keystrokes are the iterations, inside the list window.
BENCHMARK(BM_TeclaBusqueda1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(segunModo(40, 3))
    ->Repetitions(segunModo(2, 1));

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("BRELKATO_HOME", home.path().toUtf8());
    QApplication application(argc, argv);
    platform::setDialogs(&dialogs());
    maintenance::FRMBrelkato::setConsultaTabla(&query::ConsultarTabla);
    // The start-up writes the default masks, none of them for BRELKATO.
    services::CrearMascarasConsultas(home.filePath(QStringLiteral("CONSULTAS.DVN")));
    benchmark::Initialize(&argc, argv);
    (void)databases();
    const bool enServidor = !qEnvironmentVariableIsEmpty("BRELKATO_PG_ODBC");
    if (enServidor) {
        (void)servidor();
        benchmark::RegisterBenchmark("BM_LeerOdbcServidor100000", BM_LeerOdbcServidor100000)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(segunModo(3, 1));
        benchmark::RegisterBenchmark("BM_F5ListaLlenaServidor100000", BM_F5ListaLlenaServidor100000)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(segunModo(3, 1));
    } else {
        std::fprintf(stderr, "BRELKATO_PG_ODBC is not set: the server's case is not measured "
                             "(run under scripts/with-postgres)\n");
    }
    RatioReporter reporter;
    reporter.runBenchmarks();
    int status = 0;
    status |= reporter.judge("BM_F5ListaLlena100000", "BM_LeerADO100000",
                             "F5 to the list filled with 100,000 rows / reading them through ADO alone", 2.0);
    status |= reporter.judge("BM_F5PrimerasFilas1000000", "BM_F5PrimerasFilas1000",
                             "F5 to the first rows on screen, 1,000,000 rows / 1,000 rows", 2.0);
    status |= reporter.judgeTime("BM_TeclaBusqueda1000000", 0.016,
                                 "One keystroke of incremental search at 1,000,000 rows");
    if (enServidor)
        status |=
            reporter.judge("BM_F5ListaLlenaServidor100000", "BM_LeerOdbcServidor100000",
                           "F5 to the list filled with 100,000 rows on PostgreSQL / a plain ODBC read", 2.0);
    return status;
}
