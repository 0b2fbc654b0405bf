// The random operator for as long as one wants: N workstations of the vehicle-types window on one
// database for M minutes, fed random keys and clicks with faults injected (see
// tests/maintenance/operador_aleatorio.h). Prints steps per second, boxes checked, faults injected
// and faults found, and the peak memory of one window in the last minute against its peak in the
// minute after the first, measured in the same run.
//   operador_aleatorio [--estaciones N] [--minutos M] [--base SQLite|PostgreSQL] [--semilla S]
//                      [--estacion PROGRAM]   (a copy of operador_aleatorio_estacion to run)
// Judged: no fault found, and the memory ratio at most 1.10. BRELKATO_BENCH_CORTO=1: two
// workstations, forty bursts on an SQLite file, the figures printed and only faults judged.
#include "operador_aleatorio.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication aplicacion(argc, argv);
    const bool corto = qEnvironmentVariable("BRELKATO_BENCH_CORTO") == QStringLiteral("1");
    operador_aleatorio::Opciones o;
    o.estaciones = corto ? 2 : 4;
    o.segundos = 30 * 60;
    o.pasos = corto ? 40 : 0;
    o.semilla = static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
    o.programaEstacion = QStringLiteral(OPERADOR_ESTACION);
    const QStringList argumentos = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < argumentos.size(); i += 2) {
        const QString& nombre = argumentos.at(i);
        const QString& valor = argumentos.at(i + 1);
        if (nombre == QStringLiteral("--estaciones"))
            o.estaciones = valor.toInt();
        else if (nombre == QStringLiteral("--minutos"))
            o.segundos = valor.toDouble() * 60;
        else if (nombre == QStringLiteral("--base"))
            o.base = valor;
        else if (nombre == QStringLiteral("--semilla"))
            o.semilla = valor.toULongLong();
        else if (nombre == QStringLiteral("--estacion"))
            o.programaEstacion = valor;
        else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(nombre));
            return 2;
        }
    }
    QTemporaryDir carpeta;
    o.carpeta = carpeta.path();
    o.fuentes = QStringLiteral(BRELKATO_SOURCE_DIR);
    o.segundosMemoria = corto ? 0 : 60;
    o.registro = [](const QString& linea) {
        std::printf("%s\n", qPrintable(linea));
        std::fflush(stdout);
    };
    const operador_aleatorio::Resultado r = operador_aleatorio::correr(o);
    if (!r.error.isEmpty()) {
        std::printf("operador_aleatorio: %s\n", qPrintable(r.error));
        return 1;
    }
    std::printf("%s\n", qPrintable(operador_aleatorio::resumen(o, r)));
    const double memoria = r.memoriaInicialKb > 0 ? static_cast<double>(r.memoriaFinalKb) /
                                                        static_cast<double>(r.memoriaInicialKb)
                                                  : 0;
    std::printf("a window's peak memory in the last minute / in the minute after the first: %.3f%s\n",
                memoria, corto ? " (not judged in short mode)" : " (at most 1.10)");
    for (const QString& falta : r.faltas)
        std::printf("FAULT %s\n", qPrintable(falta));
    if (!r.faltas.isEmpty())
        return 1;
    return corto || (memoria > 0 && memoria <= 1.10) ? 0 : 1;
}
