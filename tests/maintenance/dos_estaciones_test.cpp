// Two copies of the window, each in a process of its own, on one database (a file, or a
// PostgreSQL server): what the second one saves never replaces what the first one saved.
#include "support/base_de_ventana.h"
#include "support/otra_estacion.h"

#include "support/temp_folder.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// One workstation: the window program driven through its standard input.
class Estacion {
public:
    explicit Estacion(const ventana_testing::BaseDeVentana& base) {
        proceso_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proceso_.start(QStringLiteral(VENTANA_REMOTA), QStringList{});
        EXPECT_TRUE(proceso_.waitForStarted(10000));
        estado_ = orden(base.ordenDeApertura());
    }
    ~Estacion() {
        proceso_.write("salir\n");
        if (!proceso_.waitForFinished(10000))
            proceso_.kill();
    }
    Estacion(const Estacion&) = delete;
    Estacion& operator=(const Estacion&) = delete;

    // Sends one command and gives the fields of the line the window answers with.
    QStringList orden(const QString& texto) {
        enviar(texto);
        return estado(texto);
    }
    // Sends one command without waiting for the window.
    void enviar(const QString& texto) { proceso_.write((texto + u'\n').toUtf8()); }
    // The fields of the window's answer to the command sent last.
    QStringList estado(const QString& texto) {
        const QString respuesta = linea(texto);
        EXPECT_TRUE(respuesta.startsWith(QStringLiteral("ok "))) << respuesta.toStdString();
        estado_ = respuesta.mid(3).split(u'|');
        return estado_;
    }
    // The text of the box the window shows and waits on (after "preguntar").
    QString caja(const QString& texto) {
        const QString respuesta = linea(texto);
        EXPECT_TRUE(respuesta.startsWith(QStringLiteral("caja "))) << respuesta.toStdString();
        return respuesta.mid(5);
    }

    QString codigo() const { return estado_.value(0); }
    QString descripcion() const { return estado_.value(1); }
    bool hayError() const { return estado_.value(4) == QStringLiteral("1"); }
    int cajas() const { return estado_.value(5).toInt(); }
    QString ultimaCaja() const { return estado_.value(6); }

private:
    QString linea(const QString& texto) {
        QByteArray leida;
        while (!leida.endsWith('\n')) {
            if (!proceso_.canReadLine() && !proceso_.waitForReadyRead(30000)) {
                ADD_FAILURE() << "no answer to " << texto.toStdString();
                return {};
            }
            leida += proceso_.readLine();
        }
        return QString::fromUtf8(leida).trimmed();
    }

    QProcess proceso_;
    QStringList estado_;
};

class DosEstaciones : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(DosEstaciones, WhatOneSavesOrDeletesTheOtherNeverOverwritesBlindly) {
    BRELKATO_BASE_DE_VENTANA(std::string(GetParam()));
    testing_support::TempFolder carpeta;
    const auto base = ventana_testing::nuevaBase(GetParam());
    const QString fallo = base->crear(carpeta);
    ASSERT_TRUE(fallo.isEmpty()) << fallo.toStdString();
    ASSERT_EQ(base->ejecutar(
                  "INSERT INTO BRELKATO VALUES ('   1', 'Auto'), ('   2', 'Camioneta'), ('  12', 'Camion');"),
              QString());

    Estacion a(*base);
    Estacion b(*base);
    EXPECT_EQ(a.codigo(), QStringLiteral("13"));
    EXPECT_EQ(b.codigo(), QStringLiteral("13")) << "both propose the same code";
    a.orden(QStringLiteral("codigo 13"));
    b.orden(QStringLiteral("codigo 13"));
    a.orden(QStringLiteral("descripcion Copia A"));
    b.orden(QStringLiteral("descripcion Copia B"));

    a.orden(QStringLiteral("grabar"));
    EXPECT_FALSE(a.hayError());
    EXPECT_EQ(a.codigo(), QStringLiteral("14")) << "A saved and proposes the next code";
    b.orden(QStringLiteral("responder 1"));
    b.orden(QStringLiteral("grabar"));
    EXPECT_TRUE(b.hayError());
    EXPECT_EQ(b.cajas(), 1);
    EXPECT_TRUE(b.ultimaCaja().startsWith(QStringLiteral(" Otra estacion de trabajo grabo el Codigo 13 ")))
        << b.ultimaCaja().toStdString();
    EXPECT_TRUE(b.ultimaCaja().contains(QStringLiteral("descripcion: Copia B")));
    EXPECT_EQ(b.descripcion(), QStringLiteral("Copia A")) << "B sees A's row";

    EXPECT_EQ(base->valor("SELECT descripcion FROM BRELKATO WHERE codigo = '  13'"),
              QStringLiteral("Copia A"));
    EXPECT_EQ(base->valor("SELECT COUNT(*) FROM BRELKATO WHERE descripcion = 'Copia B'"),
              QStringLiteral("0"));

    // Both edit one row: the second save asks, and No keeps the first workstation's text.
    a.orden(QStringLiteral("codigo 2"));
    b.orden(QStringLiteral("codigo 2"));
    a.orden(QStringLiteral("descripcion Editado A"));
    b.orden(QStringLiteral("descripcion Editado B"));
    a.orden(QStringLiteral("grabar"));
    EXPECT_FALSE(a.hayError());
    b.orden(QStringLiteral("responder 7"));
    b.orden(QStringLiteral("grabar"));
    EXPECT_EQ(b.cajas(), 2);
    EXPECT_TRUE(b.ultimaCaja().contains(QStringLiteral("descripcion: Editado A")))
        << b.ultimaCaja().toStdString();
    EXPECT_EQ(b.descripcion(), QStringLiteral("Editado B")) << "B keeps what was typed";
    EXPECT_EQ(base->valor("SELECT descripcion FROM BRELKATO WHERE codigo = '   2'"),
              QStringLiteral("Editado A"));
    EXPECT_EQ(base->valor("SELECT COUNT(*) FROM BRELKATO"), QStringLiteral("4"));

    // A row deleted by one while the other shows it: the other's save asks, and on a Si writes it
    // again, with what its operator typed.
    a.orden(QStringLiteral("codigo 1"));
    b.orden(QStringLiteral("codigo 1"));
    ASSERT_EQ(b.descripcion(), QStringLiteral("Auto"));
    a.orden(QStringLiteral("responder 6"));
    a.orden(QStringLiteral("borrar"));
    EXPECT_FALSE(a.hayError());
    EXPECT_EQ(base->valor("SELECT COUNT(*) FROM BRELKATO WHERE codigo = '   1'"), QStringLiteral("0"));
    b.orden(QStringLiteral("descripcion Auto B"));
    b.orden(QStringLiteral("responder 6"));
    b.orden(QStringLiteral("grabar"));
    EXPECT_TRUE(b.ultimaCaja().startsWith(
        QStringLiteral("Otra estacion de trabajo borro el registro del Codigo 1 desde que se mostro.")))
        << b.ultimaCaja().toStdString();
    EXPECT_FALSE(b.hayError());
    EXPECT_EQ(base->valor("SELECT descripcion FROM BRELKATO WHERE codigo = '   1'"),
              QStringLiteral("Auto B"));
    EXPECT_EQ(base->valor("SELECT COUNT(*) FROM BRELKATO"), QStringLiteral("4"));
    if (const auto* archivo = dynamic_cast<const ventana_testing::BaseSqlite*>(base.get())) {
        EXPECT_EQ(ventana_testing::OtraEstacionSqlite(archivo->ruta()).integridad(), QStringLiteral("ok"));
    }
}

// One workstation holds a lock on a row (a transaction left open) while the other saves it: the
// other's operator reads the lock message, the first ends its transaction, and Reintentar saves
// what the operator typed.
TEST_P(DosEstaciones, ALockHeldByOneIsWaitedOutByTheOthersReintentar) {
    BRELKATO_BASE_DE_VENTANA(std::string(GetParam()));
    testing_support::TempFolder carpeta;
    const auto base = ventana_testing::nuevaBase(GetParam());
    const QString fallo = base->crear(carpeta);
    ASSERT_TRUE(fallo.isEmpty()) << fallo.toStdString();
    ASSERT_EQ(base->ejecutar("INSERT INTO BRELKATO VALUES ('   1', 'Auto'), ('   2', 'Camioneta');"),
              QString());

    Estacion a(*base);
    Estacion b(*base);
    a.orden(
        QStringLiteral("transaccion UPDATE BRELKATO SET descripcion = descripcion WHERE codigo = '   2'"));
    b.orden(QStringLiteral("preguntar"));
    b.orden(QStringLiteral("espera-bloqueo 1")); // a second instead of five
    b.orden(QStringLiteral("codigo 2"));
    ASSERT_EQ(b.descripcion(), QStringLiteral("Camioneta")) << "reading is not held back by the lock";
    b.orden(QStringLiteral("descripcion Pick-up"));
    b.enviar(QStringLiteral("grabar"));
    const QString aviso = b.caja(QStringLiteral("grabar"));
    EXPECT_TRUE(aviso.contains(QStringLiteral("Lock request time out"))) << aviso.toStdString();
    EXPECT_EQ(base->valor("SELECT descripcion FROM BRELKATO WHERE codigo = '   2'"),
              QStringLiteral("Camioneta"));

    a.orden(QStringLiteral("confirmar"));
    b.enviar(QStringLiteral("4")); // Reintentar
    b.estado(QStringLiteral("grabar"));
    EXPECT_FALSE(b.hayError()) << b.ultimaCaja().toStdString();
    EXPECT_EQ(b.cajas(), 1) << "one box: the lock's";
    EXPECT_EQ(base->valor("SELECT descripcion FROM BRELKATO WHERE codigo = '   2'"),
              QStringLiteral("Pick-up"));
    EXPECT_EQ(base->valor("SELECT COUNT(*) FROM BRELKATO"), QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(Bases, DosEstaciones, ::testing::ValuesIn(ventana_testing::basesDeVentana),
                         [](const auto& info) { return std::string(info.param); });
