// The random operator in the suite: fixed seeds (each one a case a random run once failed on),
// then a random seed, printed, for a bounded time, on an SQLite file and on a PostgreSQL server.
// BRELKATO_OPERADOR_SEMILLA repeats a printed seed; BRELKATO_OPERADOR_SEGUNDOS changes the budget.
#include "operador_aleatorio.h"

#include "support/servidor_postgres.h"
#include "support/temp_folder.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <iostream>

namespace {

struct Caso {
    const char* nombre;
    std::uint64_t semilla;
    long pasos;
    int estaciones;
};

// Seeds that once showed a fault, replayed on both databases: 26 showed F2 and Borrar entered
// while another command ran, a delete that then went unreported and the driver's BOF/EOF text
// after Borrar on a code never saved; 27 also a crash in the list's engine entered twice
// (recursive initialisation) on PostgreSQL.
const Caso kSemillasFijas[] = {
    {"two workstations, seed 26", 26, 40, 2},
    {"two workstations, seed 27", 27, 40, 2},
};

class OperadorAleatorio : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (std::string(GetParam()) == "PostgreSQL") {
            QString servidor;
            BRELKATO_REQUIRE_POSTGRES(servidor);
        }
    }
    operador_aleatorio::Opciones opciones(std::uint64_t semilla) const {
        operador_aleatorio::Opciones o;
        o.base = QString::fromLatin1(GetParam());
        o.semilla = semilla;
        o.carpeta = carpeta_.path();
        o.programaEstacion = QStringLiteral(OPERADOR_ESTACION);
        o.fuentes = QStringLiteral(BRELKATO_SOURCE_DIR);
        o.registro = [](const QString& linea) { std::cout << linea.toStdString() << std::endl; };
        return o;
    }
    static void comprobar(const operador_aleatorio::Opciones& o, const operador_aleatorio::Resultado& r) {
        std::cout << operador_aleatorio::resumen(o, r).toStdString() << std::endl;
        ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        EXPECT_GT(r.cajas, 0) << "a run that showed no box did not drive the window";
        EXPECT_GT(r.grabados, 0) << "a run that saved nothing did not drive the window";
        EXPECT_TRUE(r.faltas.isEmpty()) << "replay with BRELKATO_OPERADOR_SEMILLA=" << o.semilla << ":\n"
                                        << r.faltas.join(u'\n').toStdString();
        EXPECT_EQ(r.filasPerdidas, 0);
        EXPECT_EQ(r.filasDeMas, 0);
        EXPECT_EQ(r.cajasFalsas, 0);
    }
    testing_support::TempFolder carpeta_;
};

TEST_P(OperadorAleatorio, FixedSeedsStayTrue) {
    for (const Caso& caso : kSemillasFijas) {
        SCOPED_TRACE(caso.nombre);
        operador_aleatorio::Opciones o = opciones(caso.semilla);
        o.pasos = caso.pasos;
        o.estaciones = caso.estaciones;
        comprobar(o, operador_aleatorio::correr(o));
    }
}

TEST_P(OperadorAleatorio, ARandomSeedForItsBudgetStaysTrue) {
    const QString dada = qEnvironmentVariable("BRELKATO_OPERADOR_SEMILLA");
    const std::uint64_t semilla =
        dada.isEmpty() ? static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch()) : dada.toULongLong();
    operador_aleatorio::Opciones o = opciones(semilla);
    o.segundos = qEnvironmentVariableIntValue("BRELKATO_OPERADOR_SEGUNDOS") > 0
                     ? qEnvironmentVariableIntValue("BRELKATO_OPERADOR_SEGUNDOS")
                     : 60;
    std::cout << "random operator seed " << semilla << " for " << o.segundos << " s on " << GetParam()
              << std::endl;
    comprobar(o, operador_aleatorio::correr(o));
}

INSTANTIATE_TEST_SUITE_P(Bases, OperadorAleatorio, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
