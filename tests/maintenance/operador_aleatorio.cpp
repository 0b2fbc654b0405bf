/*
 * Runs a randomized test in which several workstation processes share one BRELKATO table, on a
 * SQLite file or on a PostgreSQL server of the run's own. Corrida creates the database and seeds
 * it with rows of mixed forms, then starts each Estacion and drives it by text commands: a
 * "planilla" order, then a burst of random actions. Faults can be injected around the burst: a
 * table lock, or a server stop and restart. Each burst's reported saves, deletes, boxes and faults
 * are replayed into a row model that is compared with the table after every step. Every mismatch,
 * untrue message and memory peak ends up in Resultado, which resumen turns into one line.
 */
#include "operador_aleatorio.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/sqlite/text_collation.h"
#include "platform/runtime_error.h"
#include "platform/text_rules.h"
#include "support/base_postgres.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace operador_aleatorio {

namespace {

using platform::equalsNoCase; // as the key's collation: letter case ignored, accents kept
using platform::trimBlanks;

// Width of the code column; shorter codes are padded on the left with blanks, longer ones are kept
// whole.
constexpr int kAnchoCodigo = 4;

// A code as the window stores it: trimmed, right-justified in the column's width.
QString comoSeGuarda(const QString& tipeado) {
    const QString codigo = trimBlanks(tipeado);
    // Example: " 12 " trims to "12" and becomes "  12"; "12345" is returned unchanged, since
    // nothing is ever cut.
    return codigo.size() >= kAnchoCodigo ? codigo : QString(kAnchoCodigo - codigo.size(), u' ') + codigo;
}

// One BRELKATO row as the model and the reads hold it; descripcion is std::nullopt for an SQL
// NULL.
struct Fila {
    QString codigo; // as stored
    std::optional<QString> descripcion;
};

using Filas = std::vector<Fila>;

// Runs scripts/pg-private from the sources folder with the given arguments and returns its exit
// code, or -1 if it did not finish within 120 s or did not exit normally. Its stderr goes to this
// process's stderr.
int servidorPropio(const QString& fuentes, const QStringList& argumentos) {
    QProcess proceso;
    proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proceso.start(fuentes + QStringLiteral("/scripts/pg-private"), argumentos);
    if (!proceso.waitForFinished(120000))
        return -1;
    return proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1;
}

// The database of the run, as another workstation sees it.
class Base {
public:
    virtual ~Base() = default;
    // Creates an empty database with the schema for the run; returns an empty string on success,
    // otherwise a short error text that correr stores in r_.error.
    virtual QString crear(const QString& fuentes, const QString& carpeta, const QString& semilla) = 0;
    // Runs SQL for its effect; true only when it succeeded.
    virtual bool ejecutar(const QString& sql) = 0;
    // Every row of BRELKATO; std::nullopt when the table could not be read.
    virtual std::optional<Filas> filas() = 0;
    // One number a query gives; std::nullopt when it failed.
    virtual std::optional<long> numero(const QString& sql) = 0;
    // Holds a lock on BRELKATO that makes other workstations' writes wait until liberar; every
    // call is paired with liberar around one burst.
    virtual void bloquear() = 0;
    virtual void liberar() = 0;
    // The command a workstation is sent, after the seed and the verification command, to open this
    // database.
    virtual QString ordenDeApertura() const = 0;
    virtual QString ordenDeVerificacion() const = 0;
    // "ok" when the database is sound; any other text becomes a fault. The default never reports a
    // problem.
    virtual QString integridad() { return QStringLiteral("ok"); }
    // Only when this is true can the "servidor" fault, which calls parar and arrancar, be chosen.
    virtual bool puedeReiniciar() const { return false; }
    virtual bool parar() { return false; }
    virtual bool arrancar() { return false; }
};

// Each call opens its own connection to the file and closes it before returning; only the lock
// connection stays open between calls.
class BaseSqlite final : public Base {
public:
    // Closes the lock connection if the object is destroyed between bloquear and liberar.
    ~BaseSqlite() override {
        if (bloqueo_)
            sqlite3_close(bloqueo_);
    }
    // Removes any file left by an earlier run, so the table starts with the schema alone; the seed
    // is not needed here.
    QString crear(const QString& fuentes, const QString& carpeta, const QString&) override {
        ruta_ = carpeta + QStringLiteral("/empresa.db");
        QFile::remove(ruta_);
        QFile esquema(fuentes + QStringLiteral("/database/sqlite/schema.sql"));
        if (!esquema.open(QIODevice::ReadOnly))
            return QStringLiteral("no schema");
        return ejecutar(QString::fromUtf8(esquema.readAll())) ? QString() : QStringLiteral("schema failed");
    }
    // sqlite3_exec runs every statement in the text, which the schema script needs.
    bool ejecutar(const QString& sql) override {
        sqlite3* base = abrir();
        const bool bien =
            sqlite3_exec(base, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(base);
        return bien;
    }
    // A NULL code is read as an empty string. If stepping stops on an error instead of
    // SQLITE_DONE, the rows read so far are thrown away and std::nullopt is returned.
    std::optional<Filas> filas() override {
        sqlite3* base = abrir();
        sqlite3_stmt* consulta = nullptr;
        std::optional<Filas> resultado;
        if (sqlite3_prepare_v2(base, "SELECT codigo, descripcion FROM BRELKATO", -1, &consulta, nullptr) ==
            SQLITE_OK) {
            resultado = Filas();
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(consulta)) == SQLITE_ROW) {
                Fila fila;
                fila.codigo = texto(consulta, 0).value_or(QString());
                fila.descripcion = texto(consulta, 1);
                resultado->push_back(fila);
            }
            if (rc != SQLITE_DONE)
                resultado.reset();
        }
        sqlite3_finalize(consulta);
        sqlite3_close(base);
        return resultado;
    }
    // Only the first column of the first row is taken; a query that returns no row gives
    // std::nullopt.
    std::optional<long> numero(const QString& sql) override {
        sqlite3* base = abrir();
        sqlite3_stmt* consulta = nullptr;
        std::optional<long> resultado;
        if (sqlite3_prepare_v2(base, sql.toUtf8().constData(), -1, &consulta, nullptr) == SQLITE_OK &&
            sqlite3_step(consulta) == SQLITE_ROW)
            resultado = static_cast<long>(sqlite3_column_int64(consulta, 0));
        sqlite3_finalize(consulta);
        sqlite3_close(base);
        return resultado;
    }
    // BEGIN IMMEDIATE takes the write lock at once; the UPDATE matches no row, so no data changes.
    // Until liberar commits, other connections' writes wait up to their busy timeout.
    void bloquear() override {
        bloqueo_ = abrir();
        sqlite3_exec(bloqueo_, "BEGIN IMMEDIATE; UPDATE BRELKATO SET descripcion = descripcion WHERE 0;",
                     nullptr, nullptr, nullptr);
    }
    void liberar() override {
        sqlite3_exec(bloqueo_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(bloqueo_);
        bloqueo_ = nullptr;
    }
    QString ordenDeApertura() const override { return QStringLiteral("abrir ") + ruta_; }
    QString ordenDeVerificacion() const override { return QStringLiteral("verificar sqlite ") + ruta_; }
    QString integridad() override {
        sqlite3* base = abrir();
        sqlite3_stmt* consulta = nullptr;
        QString resultado = QStringLiteral("failed");
        if (sqlite3_prepare_v2(base, "PRAGMA integrity_check", -1, &consulta, nullptr) == SQLITE_OK &&
            sqlite3_step(consulta) == SQLITE_ROW)
            resultado = texto(consulta, 0).value_or(QString());
        sqlite3_finalize(consulta);
        sqlite3_close(base);
        return resultado;
    }

private:
    // std::nullopt for an SQL NULL, so a NULL description stays distinct from an empty one.
    static std::optional<QString> texto(sqlite3_stmt* consulta, int columna) {
        const auto* valor = reinterpret_cast<const char*>(sqlite3_column_text(consulta, columna));
        return valor ? std::optional<QString>(QString::fromUtf8(valor)) : std::nullopt;
    }
    // Every connection gets the text collation and a 10 s busy timeout, so a locked file makes
    // statements wait instead of failing at once.
    sqlite3* abrir() const {
        sqlite3* base = nullptr;
        sqlite3_open(ruta_.toUtf8().constData(), &base);
        ado::sqlite::registerTextCollation(base);
        sqlite3_busy_timeout(base, 10000);
        return base;
    }
    QString ruta_;
    sqlite3* bloqueo_ = nullptr;
};

// A PostgreSQL server of the run's own (scripts/pg-private), so that it can be stopped and
// started while the shared one serves other tests.
class BasePostgreSql final : public Base {
public:
    // Closes both connections. If crear got as far as choosing a folder, it also tears down the
    // server's database and removes the private server's folder.
    ~BasePostgreSql() override {
        conexion_.closeQuietly();
        bloqueo_.closeQuietly();
        if (!carpeta_.isEmpty()) {
            servidor_.quitar();
            servidorPropio(fuentes_, {QStringLiteral("remove"), carpeta_});
        }
    }
    // The folder name holds the process id and the seed, so runs in parallel use different
    // folders. Up to six ports are tried, 41 apart, starting from 21000 plus the pid modulo 9000,
    // and the first start that exits with 0 is kept. Example: pid 12345 gives 24345, then 24386,
    // and so on up to 24550.
    QString crear(const QString& fuentes, const QString&, const QString& semilla) override {
        fuentes_ = fuentes;
        // Outside the run's folder: the server runs as another user when the tests run as root.
        carpeta_ =
            QDir::tempPath() +
            QStringLiteral("/brelkato-operador-%1-%2").arg(QCoreApplication::applicationPid()).arg(semilla);
        const int primero = 21000 + static_cast<int>(QCoreApplication::applicationPid() % 9000);
        for (int intento = 0; intento < 6 && puerto_.isEmpty(); ++intento) {
            const QString puerto = QString::number(primero + intento * 41);
            if (servidorPropio(fuentes, {QStringLiteral("start"), carpeta_, puerto}) == 0)
                puerto_ = puerto;
        }
        if (puerto_.isEmpty())
            return QStringLiteral("the run's own PostgreSQL server did not start");
        servidor_.en(QStringLiteral("127.0.0.1"), puerto_);
        return servidor_.crear(QStringLiteral("brk_operador"),
                               {QStringLiteral("database/postgresql/schema.sql")});
    }
    // True when psql exits with 0; the SQL is passed as one -c argument.
    bool ejecutar(const QString& sql) override {
        return servidor_.psql(servidor_.nombre(), servidor_.nombre(), {QStringLiteral("-c"), sql}) == 0;
    }
    // If a read fails, conexion_ is closed so that the next call reopens it, which is what lets
    // reads resume after the server has been stopped and started again.
    std::optional<Filas> filas() override {
        try {
            ado::Recordset registros =
                conectada().Execute(QStringLiteral("SELECT codigo, descripcion FROM BRELKATO"));
            Filas resultado;
            for (; !registros.EOF_(); registros.MoveNext()) {
                const platform::Value descripcion = registros.Fields(1L).Value();
                resultado.push_back(
                    {registros.Fields(0L).Value().toText(),
                     descripcion.isNull() ? std::nullopt : std::optional<QString>(descripcion.toText())});
            }
            return resultado;
        } catch (const platform::RuntimeError&) {
            conexion_.closeQuietly();
            return std::nullopt;
        }
    }
    std::optional<long> numero(const QString& sql) override {
        try {
            ado::Recordset registros = conectada().Execute(sql);
            if (registros.EOF_())
                return std::nullopt;
            return registros.Fields(0L).Value().toLong();
        } catch (const platform::RuntimeError&) {
            conexion_.closeQuietly();
            return std::nullopt;
        }
    }
    // Uses a connection apart from conexion_. EXCLUSIVE mode still lets other sessions read, but
    // makes their writes wait until the commit. On any error the lock connection is closed and the
    // burst runs without a lock.
    void bloquear() override {
        try {
            bloqueo_.closeQuietly();
            bloqueo_.Open(servidor_.cadenaOdbc());
            bloqueo_.BeginTrans();
            bloqueo_.Execute(QStringLiteral("LOCK TABLE BRELKATO IN EXCLUSIVE MODE"));
        } catch (const platform::RuntimeError&) {
            bloqueo_.closeQuietly();
        }
    }
    // Commit errors are ignored, as when the lock was never taken or the connection was lost.
    void liberar() override {
        try {
            bloqueo_.CommitTrans();
        } catch (const platform::RuntimeError&) {
        }
        bloqueo_.closeQuietly();
    }
    QString ordenDeApertura() const override {
        return QStringLiteral("conectar %1 %2").arg(servidor_.servidor(), servidor_.nombre());
    }
    QString ordenDeVerificacion() const override {
        return QStringLiteral("verificar odbc ") + servidor_.cadenaOdbc();
    }
    bool puedeReiniciar() const override { return true; }
    // Closes conexion_ first so that no connection to the stopped server is kept for later reads.
    bool parar() override {
        conexion_.closeQuietly();
        return servidorPropio(fuentes_, {QStringLiteral("stop"), carpeta_}) == 0;
    }
    // Restarts the server on the same folder and port, so the ODBC string stays valid.
    bool arrancar() override {
        return servidorPropio(fuentes_, {QStringLiteral("start"), carpeta_, puerto_}) == 0;
    }

private:
    // Opens conexion_ lazily whenever it is not open, which also covers the case where an error
    // closed it.
    ado::Connection& conectada() {
        if (conexion_.State() != ado::adStateOpen)
            conexion_.Open(servidor_.cadenaOdbc());
        return conexion_;
    }
    testing_support::BasePostgres servidor_;
    ado::Connection conexion_;
    ado::Connection bloqueo_;
    QString fuentes_;
    QString carpeta_;
    QString puerto_;
};

// What a workstation answered to one command.
struct Respuesta {
    // False when the process was missing, ended, or did not answer within the wait.
    bool viva = true;
    QStringList eventos; // "grabo ...", "borro ...", "caja ...", "falla ...", "planilla ..."
    // Split from the text after "fin " on '|'. The code reads index 0 (code), 5 (loads) and 8
    // (KB).
    QStringList estado;  // code, description, ModoNuevo, ModoModifica, HayError, loads, boxes, checked, KB
};

class Estacion {
public:
    Estacion(const QString& programa, int numero) : programa_(programa), numero_(numero) {}
    // Asks the process to quit with "salir" if it is still running.
    ~Estacion() { terminar(); }

    // Starts a fresh process each time, replacing any earlier one. It counts the start, then sends
    // the seed, the verification command and the opening command in that order. The result is
    // false as soon as one reply shows the process is not alive, and the later commands are then
    // not sent.
    bool iniciar(Base& base, std::uint64_t semilla) {
        proceso_ = std::make_unique<QProcess>();
        proceso_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proceso_->start(programa_, QStringList{});
        if (!proceso_->waitForStarted(20000))
            return false;
        ++corridas;
        return orden(QStringLiteral("semilla ") + QString::number(semilla)).viva &&
               orden(base.ordenDeVerificacion()).viva && orden(base.ordenDeApertura()).viva;
    }

    // Writes one command line, then collects the reply lines as events until a line "fin" or "fin
    // ...". After the timeout, which defaults to 180 s, the process is killed and a "falla" event
    // is added, so the caller records a fault.
    Respuesta orden(const QString& texto, int esperaMs = 180000) {
        Respuesta respuesta;
        if (!proceso_) {
            respuesta.viva = false;
            return respuesta;
        }
        proceso_->write((texto + u'\n').toUtf8());
        QElapsedTimer reloj;
        reloj.start();
        while (true) {
            while (!proceso_->canReadLine()) {
                // canReadLine is checked again so that lines still buffered from a process that
                // has just ended are read before it is treated as dead.
                if (proceso_->state() != QProcess::Running && !proceso_->canReadLine()) {
                    respuesta.viva = false;
                    return respuesta;
                }
                if (reloj.elapsed() > esperaMs) {
                    respuesta.viva = false;
                    respuesta.eventos.append(QStringLiteral("falla la estacion no volvio a quedar quieta"));
                    proceso_->kill();
                    proceso_->waitForFinished(5000);
                    return respuesta;
                }
                proceso_->waitForReadyRead(1000);
            }
            // chopped(1) drops the trailing newline. For a bare "fin", mid(4) is empty and estado
            // is one empty field.
            const QString linea = QString::fromUtf8(proceso_->readLine()).chopped(1);
            if (linea == QStringLiteral("fin") || linea.startsWith(QStringLiteral("fin "))) {
                respuesta.estado = linea.mid(4).split(u'|');
                return respuesta;
            }
            respuesta.eventos.append(linea);
        }
    }

    // How the process ended: empty when it ended by itself with status 0.
    QString finDelProceso() {
        if (!proceso_)
            return {};
        proceso_->waitForFinished(30000);
        if (proceso_->state() != QProcess::NotRunning) {
            proceso_->kill();
            proceso_->waitForFinished(5000);
            return QStringLiteral("did not end");
        }
        if (proceso_->exitStatus() != QProcess::NormalExit)
            return QStringLiteral("crashed");
        return proceso_->exitCode() == 0 ? QString()
                                         : QStringLiteral("exit code %1").arg(proceso_->exitCode());
    }

    // If the process is not running, this only reports how it ended. Otherwise it sends "salir"
    // with a 60 s wait and keeps that reply's events in ultimos, where the caller looks for fault
    // lines.
    QString terminar() {
        if (!proceso_ || proceso_->state() != QProcess::Running)
            return finDelProceso();
        const Respuesta respuesta = orden(QStringLiteral("salir"), 60000);
        ultimos = respuesta.eventos;
        QString fin = finDelProceso();
        proceso_.reset();
        return fin;
    }

    int numero() const { return numero_; }
    // Number of starts, compared at the end with the Control_Acceso row count.
    int corridas = 0;
    QStringList ultimos;
    // What the window showed when its operator last loaded a code: the code (trimmed) and the
    // model's row then.
    QString mostrado;
    QString contenidoMostrado;
    // The load counter last seen in estado[5]; a different value in a later reply means the window
    // loaded a row during that burst.
    long cargas = 0;

private:
    QString programa_;
    int numero_;
    std::unique_ptr<QProcess> proceso_;
};

class Corrida {
public:
    // o_ keeps a reference, so the Opciones object must outlive the Corrida. azar_ is seeded from
    // opciones.semilla, so every choice made here follows from the seed.
    explicit Corrida(const Opciones& opciones) : o_(opciones), azar_(opciones.semilla) {}

    Resultado correr() {
        QElapsedTimer reloj;
        reloj.start();
        // Any base name other than "PostgreSQL" selects SQLite.
        base_ = o_.base == QStringLiteral("PostgreSQL")
                    ? std::unique_ptr<Base>(std::make_unique<BasePostgreSql>())
                    : std::unique_ptr<Base>(std::make_unique<BaseSqlite>());
        r_.error = base_->crear(o_.fuentes, o_.carpeta, QString::number(o_.semilla));
        if (!r_.error.isEmpty())
            return r_;
        // Rows other programs wrote: the window's own form, a code stored in two forms, a code
        // stored left-justified only, an accented code, a row without description.
        if (!base_->ejecutar(
                QStringLiteral("INSERT INTO BRELKATO (codigo, descripcion) VALUES ('   1', 'Auto'), "
                               "('   2', 'Camioneta'), ('  12', 'Camion'), ('  ab', 'Derecha'), "
                               "('ab  ', 'Izquierda'), ('x   ', 'Solo izquierda'), ('   ñ', 'Ñandu'), "
                               "('  14', NULL)"))) {
            r_.error = QStringLiteral("the first rows could not be written");
            return r_;
        }
        // The model starts from the table as read back, so it holds the stored forms exactly.
        modelo_ = *base_->filas();
        for (int i = 0; i < o_.estaciones; ++i) {
            estaciones_.push_back(std::make_unique<Estacion>(o_.programaEstacion, i + 1));
            // Each workstation gets its own seed, drawn from azar_.
            if (!estaciones_.back()->iniciar(*base_, azar_())) {
                r_.error = QStringLiteral("workstation %1 did not start").arg(i + 1);
                return r_;
            }
        }
        registrar(
            QStringLiteral("seed %1: %2 workstations on %3").arg(o_.semilla).arg(o_.estaciones).arg(o_.base));
        // Each window goes once through its views before the random steps: its memory in the
        // first minute is then that of a window which has loaded all it ever loads.
        for (auto& estacion : estaciones_)
            tomar(*estacion, estacion->orden(QStringLiteral("recorrido")), QString());
        std::uniform_int_distribution<int> porciento(0, 99);
        // A window's resident memory swings with what it opened last (the list, the preview): the
        // peak of the minute after `segundosMemoria` against the peak of the last minute, and at
        // the start of each of those minutes workstation 1 goes through its views again, so that
        // both peaks are of a window that has just shown every one of them.
        std::deque<std::pair<qint64, long>> ultimoMinuto; // workstation 1's memory samples
        // Samples only workstation 1. The first peak is the highest KB seen from segundosMemoria
        // up to 60 s later; example: segundosMemoria 120 takes samples from 120000 to 179999 ms.
        // The last peak is the highest KB among the samples from the last 60 s. The sample just
        // added is never popped, so front() stays valid.
        const auto medirMemoria = [&](Estacion& estacion, const Respuesta& respuesta) {
            if (estacion.numero() != 1 || !respuesta.viva)
                return;
            const qint64 ahora = reloj.elapsed();
            const long kb = respuesta.estado.value(8).toLong();
            if (ahora >= o_.segundosMemoria * 1000 && ahora < (o_.segundosMemoria + 60) * 1000)
                r_.memoriaInicialKb = std::max(r_.memoriaInicialKb, kb);
            ultimoMinuto.emplace_back(ahora, kb);
            while (ultimoMinuto.front().first < ahora - 60000)
                ultimoMinuto.pop_front();
            r_.memoriaFinalKb = 0;
            for (const auto& muestra : ultimoMinuto)
                r_.memoriaFinalKb = std::max(r_.memoriaFinalKb, muestra.second);
        };
        // Each extra tour through the views of workstation 1 happens at most once: one when
        // segundosMemoria is reached, and one at segundos minus 60 (540 s for a 600 s run).
        bool primerMinutoRecorrido = false;
        bool ultimoMinutoRecorrido = false;
        // With a step count, the loop stops after that many steps; without one, it stops after
        // segundos of run time.
        while (o_.pasos > 0 ? r_.pasos < o_.pasos : reloj.elapsed() < o_.segundos * 1000) {
            if (o_.pasos == 0 && o_.segundosMemoria > 0) {
                const qint64 ahora = reloj.elapsed();
                const bool primero = !primerMinutoRecorrido && ahora >= o_.segundosMemoria * 1000;
                const bool ultimo = !ultimoMinutoRecorrido && ahora >= (o_.segundos - 60) * 1000;
                if (primero || ultimo) {
                    primerMinutoRecorrido = primerMinutoRecorrido || primero;
                    ultimoMinutoRecorrido = ultimoMinutoRecorrido || ultimo;
                    Estacion& primera = *estaciones_.front();
                    const Respuesta respuesta = primera.orden(QStringLiteral("recorrido"));
                    tomar(primera, respuesta, QString());
                    // The loop ends if workstation 1 died during the tour and could not be started
                    // again.
                    if (!respuesta.viva && !reiniciar(primera, false))
                        break;
                    comprobarTabla();
                    medirMemoria(primera, respuesta);
                }
            }
            ++r_.pasos;
            Estacion& estacion = *estaciones_.at(azar_() % estaciones_.size());
            QString falla;
            if (o_.fallas) {
                // A roll of 0 to 3 (4 %) takes a lock. A roll of 4 to 6 (3 %) stops the server,
                // but only on a base that can restart; on SQLite only the lock is ever chosen.
                const int tirada = porciento(azar_);
                if (tirada < 4)
                    falla = QStringLiteral("bloqueo");
                else if (tirada < 7 && base_->puedeReiniciar())
                    falla = QStringLiteral("servidor");
            }
            const int tiradaPlanilla = porciento(azar_);
            // Without faults the spreadsheet is always "buena". With faults it is "buena" 50 % of
            // the time, "llena" 25 % and "solo-lectura" 25 %.
            const QString planilla = !o_.fallas || tiradaPlanilla < 50 ? QStringLiteral("buena")
                                     : tiradaPlanilla < 75             ? QStringLiteral("llena")
                                                                       : QStringLiteral("solo-lectura");
            estacion.orden(QStringLiteral("planilla ") + planilla);
            // The lock or server stop is applied after the planilla order and before the burst,
            // and undone only after the burst answers, so the whole burst runs under it.
            if (falla == QStringLiteral("bloqueo"))
                base_->bloquear();
            if (falla == QStringLiteral("servidor") && !base_->parar())
                anotar(QStringLiteral("the server could not be stopped"));
            if (!falla.isEmpty())
                ++r_.fallasInyectadas;
            // Between 1 and accionesPorRafaga actions per burst.
            const int acciones = 1 + static_cast<int>(azar_() % o_.accionesPorRafaga);
            r_.acciones += acciones;
            const Respuesta respuesta = estacion.orden(QStringLiteral("rafaga %1").arg(acciones));
            if (falla == QStringLiteral("bloqueo"))
                base_->liberar();
            if (falla == QStringLiteral("servidor") && !base_->arrancar())
                anotar(QStringLiteral("the server could not be started again"));
            tomar(estacion, respuesta, falla);
            // A reply whose last event is "cierra" means the operator closed the window, so an
            // exit code of 1 is expected. The run stops if the window cannot be restarted.
            if (!respuesta.viva && !reiniciar(estacion, respuesta.eventos.endsWith(QStringLiteral("cierra"))))
                break;
            comprobarTabla();
            medirMemoria(estacion, respuesta);
            // Logs a progress summary every 200 steps.
            if (r_.pasos % 200 == 0) {
                r_.segundos = static_cast<double>(reloj.elapsed()) / 1000;
                registrar(resumen(o_, r_));
            }
        }
        // Fault lines among each workstation's last events are recorded after it quits.
        for (auto& estacion : estaciones_) {
            const QString fin = estacion->terminar();
            for (const QString& linea : estacion->ultimos)
                if (linea.startsWith(QStringLiteral("falla ")))
                    anotar(linea.mid(6));
            if (!fin.isEmpty())
                anotar(QStringLiteral("workstation %1 at its close: %2").arg(estacion->numero()).arg(fin));
        }
        const auto abiertas =
            base_->numero(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso WHERE EGRESO IS NULL"));
        const auto todas = base_->numero(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso"));
        long corridas = 0;
        for (const auto& estacion : estaciones_)
            corridas += estacion->corridas;
        // Rows without an exit time are allowed only up to the number of operator closes, and
        // there must be at least one row per start. A count that could not be read shows as -1 and
        // is always reported.
        if (abiertas.value_or(-1) < 0 || abiertas.value_or(-1) > r_.cierresDelOperador ||
            todas.value_or(-1) < corridas)
            anotar(QStringLiteral("Control_Acceso: %1 of %2 rows without exit time, %3 runs")
                       .arg(abiertas.value_or(-1))
                       .arg(todas.value_or(-1))
                       .arg(corridas));
        r_.segundos = static_cast<double>(reloj.elapsed()) / 1000;
        return r_;
    }

private:
    void registrar(const QString& texto) const {
        if (o_.registro)
            o_.registro(texto);
    }
    // Every fault is prefixed with the seed and the step at which it was found.
    void anotar(const QString& texto) {
        const QString falta = QStringLiteral("seed %1 step %2: %3").arg(o_.semilla).arg(r_.pasos).arg(texto);
        r_.faltas.append(falta);
        registrar(falta);
    }

    // The first pass looks for the stored form of the code, compared without regard to letter
    // case. Only if that finds nothing does any row with the same trimmed code match. Example:
    // "ab" finds '  ab' (Derecha) before 'ab  ', while "x" finds no row under "   x" and then
    // matches 'x   '.
    Filas::iterator buscar(const QString& tipeado) {
        const QString guardado = comoSeGuarda(tipeado);
        auto fila = std::find_if(modelo_.begin(), modelo_.end(),
                                 [&](const Fila& f) { return equalsNoCase(f.codigo, guardado); });
        if (fila != modelo_.end())
            return fila;
        return std::find_if(modelo_.begin(), modelo_.end(), [&](const Fila& f) {
            return equalsNoCase(trimBlanks(f.codigo), trimBlanks(tipeado));
        });
    }
    // The row a code names in the model, as stored; "no row" when there is none. A save over a
    // row whose content is what the window showed loses no one's work, however many saves came
    // between (the same data written again, a row deleted and written back alike).
    QString contenidoDe(const QString& codigo) {
        const auto fila = buscar(codigo);
        return fila == modelo_.end()
                   ? QStringLiteral("no row")
                   : QStringLiteral("'%1' '%2'")
                         .arg(fila->codigo, fila->descripcion.value_or(QStringLiteral("<null>")));
    }

    // The window's claims of one burst, in the order it made them, into the model.
    void tomar(Estacion& estacion, const Respuesta& respuesta, const QString& falla) {
        // An absent field reads as 0.
        const long cargas = respuesta.estado.value(5).toLong();
        // A load in this burst (Enter on the code, the list, or a box that showed the operator what
        // another workstation made of the row): the window then shows the table as it is.
        const bool cargo = respuesta.viva &&
                           (cargas != estacion.cargas ||
                            respuesta.eventos.filter(QStringLiteral("Otra estacion de trabajo")).size() > 0);
        // Drops "caja N " from each box, for the fault text that follows.
        QStringList antes; // the boxes of this burst so far, to show with a fault
        for (const QString& evento : respuesta.eventos) {
            const QString tipo = evento.section(u' ', 0, 0);
            if (tipo == QStringLiteral("caja"))
                antes.append(evento.mid(7));
            if (tipo == QStringLiteral("caja")) {
                ++r_.cajas;
                // Boxes reported as "caja 1 " are counted as checked against the table.
                if (evento.startsWith(QStringLiteral("caja 1 ")))
                    ++r_.cajasVerificadas;
                // A lock's message is true only while another workstation holds one.
                if (evento.contains(QStringLiteral("Lock request time out")) &&
                    falla != QStringLiteral("bloqueo")) {
                    ++r_.cajasFalsas;
                    anotar(QStringLiteral("workstation %1 spoke of a lock no one held: %2")
                               .arg(estacion.numero())
                               .arg(evento.mid(7)));
                }
            } else if (tipo == QStringLiteral("falla")) {
                ++r_.cajasFalsas;
                anotar(QStringLiteral("workstation %1 (%2): %3 [boxes of the burst: %4]")
                           .arg(estacion.numero())
                           .arg(falla.isEmpty() ? QStringLiteral("no fault") : falla, evento.mid(6),
                                antes.join(QStringLiteral(" | "))));
            } else if (tipo == QStringLiteral("planilla")) {
                // Any spreadsheet state other than "buena" that the window reports counts as an
                // injected fault.
                if (evento != QStringLiteral("planilla buena"))
                    ++r_.fallasInyectadas;
            } else if (tipo == QStringLiteral("grabo")) {
                ++r_.grabados;
                // The event reads "grabo <flag> <code>|<description>"; a flag of "1" means the
                // window asked its operator before saving.
                const bool pregunto = evento.section(u' ', 1, 1) == QStringLiteral("1");
                const QString datos = evento.section(u' ', 2);
                const QString codigo = datos.section(u'|', 0, 0);
                const QString descripcion = trimBlanks(datos.section(u'|', 1));
                // A save over a row that changed (or went) since this window showed it, with no
                // question to its operator, writes over another workstation's work.
                if (!cargo && !pregunto && equalsNoCase(trimBlanks(codigo), estacion.mostrado) &&
                    contenidoDe(codigo) != estacion.contenidoMostrado)
                    anotar(QStringLiteral("workstation %1 saved code %2 over another workstation's change "
                                          "without asking (shown: %3; in the table: %4)")
                               .arg(estacion.numero())
                               .arg(codigo, estacion.contenidoMostrado, contenidoDe(codigo)));
                // The row the code names (the one rule: the window's form first), stored from
                // now on in the window's form.
                auto fila = buscar(codigo);
                if (fila == modelo_.end())
                    fila = modelo_.insert(modelo_.end(), Fila{});
                // Saving can change a row's stored form: a row found through the trimmed fallback,
                // such as 'x   ', is renamed to '   x'.
                fila->codigo = comoSeGuarda(codigo);
                // A description that is blank after trimming becomes NULL.
                fila->descripcion =
                    descripcion.isEmpty() ? std::nullopt : std::optional<QString>(descripcion);
                // After a save or delete, later saves by this window are not checked until it
                // loads again.
                estacion.mostrado.clear();
            } else if (tipo == QStringLiteral("borro")) {
                ++r_.borrados;
                // The event reads "borro <code>"; a code with no row in the model changes nothing.
                const auto fila = buscar(evento.mid(6));
                if (fila != modelo_.end())
                    modelo_.erase(fila);
                estacion.mostrado.clear();
            }
        }
        // Reads the shown code and content after all the burst's events have been replayed, so
        // they match the table as the window last showed it.
        if (cargo) {
            estacion.cargas = cargas;
            estacion.mostrado = trimBlanks(respuesta.estado.value(0));
            estacion.contenidoMostrado = contenidoDe(estacion.mostrado);
        }
    }

    // Only an operator close that ended with exit code 1 goes uncounted as a fault; any other
    // non-empty end is reported. The load counter is reset so the new process is compared from
    // zero. A false result ends the main loop.
    bool reiniciar(Estacion& estacion, bool cerradaPorElOperador) {
        const QString fin = estacion.finDelProceso();
        if (cerradaPorElOperador && fin == QStringLiteral("exit code 1"))
            ++r_.cierresDelOperador;
        else if (!fin.isEmpty())
            anotar(QStringLiteral("workstation %1 ended: %2").arg(estacion.numero()).arg(fin));
        estacion.mostrado.clear();
        estacion.cargas = 0;
        if (estacion.iniciar(*base_, azar_()))
            return true;
        anotar(QStringLiteral("workstation %1 did not start again").arg(estacion.numero()));
        return false;
    }

    // The table against the model; a difference is a fault, and the model takes the table's
    // rows so that one fault is counted once.
    void comprobarTabla() {
        const std::optional<Filas> tabla = base_->filas();
        if (!tabla) {
            anotar(QStringLiteral("the table could not be read"));
            return;
        }
        QStringList diferencias;
        for (const Fila& esperada : modelo_) {
            const auto hallada = std::find_if(tabla->begin(), tabla->end(), [&](const Fila& f) {
                return equalsNoCase(f.codigo, esperada.codigo);
            });
            if (hallada == tabla->end() || hallada->descripcion != esperada.descripcion) {
                ++r_.filasPerdidas;
                diferencias.append(QStringLiteral("'%1' expected '%2' found '%3'")
                                       .arg(esperada.codigo,
                                            esperada.descripcion.value_or(QStringLiteral("<null>")),
                                            hallada == tabla->end()
                                                ? QStringLiteral("<no row>")
                                                : hallada->descripcion.value_or(QStringLiteral("<null>"))));
            }
        }
        for (const Fila& hallada : *tabla) {
            if (std::none_of(modelo_.begin(), modelo_.end(),
                             [&](const Fila& f) { return equalsNoCase(f.codigo, hallada.codigo); })) {
                ++r_.filasDeMas;
                diferencias.append(
                    QStringLiteral("'%1' '%2' not claimed by any window")
                        .arg(hallada.codigo, hallada.descripcion.value_or(QStringLiteral("<null>"))));
            }
        }
        if (!diferencias.isEmpty()) {
            anotar(QStringLiteral("the table is not what the windows said: ") +
                   diferencias.join(QStringLiteral("; ")));
            modelo_ = *tabla;
        }
        const QString integridad = base_->integridad();
        if (integridad != QStringLiteral("ok"))
            anotar(QStringLiteral("integrity check: ") + integridad);
    }

    const Opciones& o_;
    std::mt19937_64 azar_;
    Resultado r_;
    std::unique_ptr<Base> base_;
    Filas modelo_;
    std::vector<std::unique_ptr<Estacion>> estaciones_;
};

} // namespace

Resultado correr(const Opciones& opciones) {
    return Corrida(opciones).correr();
}

// A run of zero seconds divides by 1 for the steps-per-second figure, so the rate is never a
// division by zero. The count of untrue boxes or faults is the number of recorded faults.
QString resumen(const Opciones& opciones, const Resultado& r) {
    const double segundos = r.segundos > 0 ? r.segundos : 1;
    return QStringLiteral(
               "%1 seed %2, %3 workstations: %4 steps (%5 actions) in %6 s, %7 steps/s; %8 boxes (%9 "
               "checked against the table); %10 saves, %11 deletes; %12 faults injected; %13 untrue "
               "boxes or faults, %14 rows lost, %15 rows unclaimed; peak memory of a window "
               "%16 KB in the minute after the first, %17 KB in the last minute")
        .arg(opciones.base)
        .arg(opciones.semilla)
        .arg(opciones.estaciones)
        .arg(r.pasos)
        .arg(r.acciones)
        .arg(r.segundos, 0, 'f', 1)
        .arg(static_cast<double>(r.pasos) / segundos, 0, 'f', 2)
        .arg(r.cajas)
        .arg(r.cajasVerificadas)
        .arg(r.grabados)
        .arg(r.borrados)
        .arg(r.fallasInyectadas)
        .arg(r.faltas.size())
        .arg(r.filasPerdidas)
        .arg(r.filasDeMas)
        .arg(r.memoriaInicialKb)
        .arg(r.memoriaFinalKb);
}

} // namespace operador_aleatorio
