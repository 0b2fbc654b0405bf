#pragma once

// The random operator: workstations of the vehicle-types window (operador_aleatorio_estacion, each
// a process of its own) on one database, fed bursts of random keys and clicks from a seed, with
// faults injected at random steps (a lock held by another workstation, the PostgreSQL server
// stopped and started, a spreadsheet's destination full or read-only). A model of the table
// follows what each window claims; after every burst, once the program is idle, the table must
// hold exactly what the model says, every box must have been true of the database when it was
// shown, and no process may have crashed; at the end every run's Control_Acceso row has its exit
// time. Used by the suite's test (a bounded budget) and by bench/operador_aleatorio (N
// workstations for M minutes).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace operador_aleatorio {

struct Opciones {
    QString base = QStringLiteral("SQLite"); // or "PostgreSQL" (a server of the run's own)
    int estaciones = 2;
    std::uint64_t semilla = 1;
    long pasos = 0;       // bursts in all; 0: until `segundos` have passed
    double segundos = 30; // used when `pasos` is 0
    int accionesPorRafaga = 12;
    bool fallas = true; // inject locks, server restarts and bad spreadsheet destinations
    QString carpeta;    // a folder of the run's own (the file, the spreadsheets)
    QString programaEstacion;
    QString fuentes;                              // the source folder: database/ and scripts/pg-private
    double segundosMemoria = 60;                  // when the first memory figure is taken
    std::function<void(const QString&)> registro; // progress lines; may be empty
};

struct Resultado {
    QString error; // the run could not start: no database, no server
    long pasos = 0;
    long acciones = 0;
    long cajas = 0;
    long cajasVerificadas = 0;
    long grabados = 0;
    long borrados = 0;
    long fallasInyectadas = 0;
    long cajasFalsas = 0;        // boxes untrue of the database, or showing a driver's text
    long filasPerdidas = 0;      // rows the model holds that the table lost or changed
    long filasDeMas = 0;         // rows in the table the model does not hold (resurrected, unclaimed)
    long cierresDelOperador = 0; // "No" to a lost connection: the program ended at once
    QStringList faltas;          // every fault, with the seed and the step that showed it
    long memoriaInicialKb = 0;   // a window's peak resident memory in the minute after `segundosMemoria`
    long memoriaFinalKb = 0;     // the same window's peak in the run's last minute
    double segundos = 0;
};

Resultado correr(const Opciones& opciones);

// One line of figures: steps, steps per second, boxes, faults injected, faults found, memory.
QString resumen(const Opciones& opciones, const Resultado& resultado);

} // namespace operador_aleatorio
