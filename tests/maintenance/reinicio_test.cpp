// The window on a PostgreSQL server that is stopped and started again while the operator works:
// the lost connection is opened again (data access's reconnection, the operator asked to keep
// trying while the server is away) and what the operator typed is saved, not lost. The server is
// one of the test's own (scripts/pg-private): the shared one of scripts/with-postgres serves other
// tests meanwhile.
#include "support/base_de_ventana.h"
#include "support/teclado_ventana.h"

#include "data/db_dll.h"
#include "data/global_state.h"
#include "maintenance/frm_brelkato.h"
#include "support/dialogs_with_actions.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using data::gDB;

using ventana_testing::escribir;

namespace {

int servidorPropio(const QStringList& argumentos) {
    QProcess proceso;
    proceso.setProcessChannelMode(QProcess::ForwardedChannels);
    proceso.start(QStringLiteral(BRELKATO_SOURCE_DIR "/scripts/pg-private"), argumentos);
    if (!proceso.waitForFinished(60000))
        return -1;
    return proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1;
}

class ReinicioDelServidor : public ::testing::Test {
protected:
    void SetUp() override {
        QString compartido;
        BRELKATO_REQUIRE_POSTGRES(compartido);
        // Outside the test's own folder, which only this user may enter: the server runs as
        // another user when the tests run as root.
        carpetaServidor = QDir::tempPath() +
                          QStringLiteral("/brelkato-reinicio-%1").arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(arrancarEnUnPuertoLibre());
        servidor.en(QStringLiteral("127.0.0.1"), puerto);
        const QString fallo = servidor.crear(QStringLiteral("brk_reinicio"),
                                             {QStringLiteral("database/postgresql/schema.sql")});
        ASSERT_TRUE(fallo.isEmpty()) << fallo.toStdString();
        ASSERT_EQ(servidor.psql(servidor.nombre(), servidor.nombre(),
                                {QStringLiteral("-c"), QStringLiteral("INSERT INTO BRELKATO VALUES ('   1', "
                                                                      "'Auto'), ('  10', 'Camion')")}),
                  0);
        auto& db = gDB();
        db.gCnn.closeQuietly();
        db.gEsAdmin = true;
        db.gServidor = servidor.servidor();
        db.gDBName = servidor.nombre();
        db.gUsuario = servidor.nombre();
        db.gUserPassWord = servidor.nombre();
        db.gLogErr = carpeta.file(QStringLiteral("DVERR.LOG"));
        db.OpenServerADODB(false, 3, QString(), false, false);
        ASSERT_TRUE(db.gOpenFlag);
        ventana = std::make_unique<maintenance::FRMBrelkato>();
        ventana->show();
        ventana->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana.get()));
        ventana->Inicializa();
    }
    void TearDown() override {
        ventana.reset();
        gDB().gCnn.closeQuietly();
        if (!carpetaServidor.isEmpty()) {
            servidor.quitar();
            servidorPropio({QStringLiteral("remove"), carpetaServidor});
        }
    }

    int arrancar() { return servidorPropio({QStringLiteral("start"), carpetaServidor, puerto}); }

    // Ports below the kernel's range for outgoing connections (32768 and up), so that no client
    // of the shared server holds the one chosen; one taken by another listener is passed over.
    bool arrancarEnUnPuertoLibre() {
        const int primero = 20000 + static_cast<int>(QCoreApplication::applicationPid() % 10000);
        for (int intento = 0; intento < 5; ++intento) {
            puerto = QString::number(primero + intento * 37);
            if (arrancar() == 0)
                return true;
        }
        return false;
    }
    int parar() { return servidorPropio({QStringLiteral("stop"), carpetaServidor}); }

    platform::TextBox* codigo() { return ventana->txtFields[0]; }
    platform::TextBox* descripcion() { return ventana->txtFields[1]; }

    testing_support::TempFolder carpeta;
    QString carpetaServidor;
    QString puerto;
    testing_support::BasePostgres servidor;
    testing_support::ScriptedDialogs dialogos;
    testing_support::DialogsWithActions acciones{dialogos};
    std::unique_ptr<maintenance::FRMBrelkato> ventana;
};

} // namespace

TEST_F(ReinicioDelServidor, TheProgramReconnectsAndSavesWhatWasTyped) {
    escribir(codigo(), QStringLiteral("11"));
    QTest::keyClick(codigo(), Qt::Key_Return);
    ASSERT_TRUE(ventana->ModoNuevo);
    escribir(descripcion(), QStringLiteral("Acoplado"));

    ASSERT_EQ(parar(), 0);
    // The server comes back while the operator reads the first message; every message is
    // answered "keep trying".
    acciones.onMessage([&] { ASSERT_EQ(arrancar(), 0); });
    for (int i = 0; i < 4; ++i)
        dialogos.answerMessage(platform::answer::Yes);
    QTest::keyClick(descripcion(), Qt::Key_F2);
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.last().title, QStringLiteral("AVISO AL OPERADOR"));
    EXPECT_EQ(dialogos.last().buttons, platform::Buttons::YesNo);
    EXPECT_EQ(dialogos.last().text,
              QStringLiteral("\r\n\r\n\r\nSe perdio la conexion con la base de datos brk_reinicio\r\n"
                             " Servidor ") +
                  servidor.servidor() +
                  QStringLiteral("\r\n\r\nElija SI para reintentar conectarse\r\nElija NO para cerrar la "
                                 "aplicacion\r\n\r\n\r\n"));
    EXPECT_TRUE(gDB().gOpenFlag);
    EXPECT_FALSE(ventana->HayError) << "the save went through";
    EXPECT_EQ(codigo()->text(), QStringLiteral("12")) << "and the window went on to the next record";

    // Restarted between two saves: the next one reopens the connection by itself.
    ASSERT_EQ(parar(), 0);
    ASSERT_EQ(arrancar(), 0);
    escribir(codigo(), QStringLiteral("12"));
    QTest::keyClick(codigo(), Qt::Key_Return);
    escribir(descripcion(), QStringLiteral("Grua"));
    QTest::keyClick(descripcion(), Qt::Key_F2);
    EXPECT_EQ(dialogos.shown().size(), 1u) << "no question this time";
    EXPECT_FALSE(ventana->HayError);

    ASSERT_EQ(servidor.psql(servidor.nombre(), servidor.nombre(),
                            {QStringLiteral("-c"),
                             QStringLiteral("SELECT '|' || string_agg(codigo || '=' || descripcion, "
                                            "',' ORDER BY codigo) FROM BRELKATO")}),
              0);
    EXPECT_EQ(servidor.salida(), QStringLiteral("|   1=Auto,  10=Camion,  11=Acoplado,  12=Grua"));
}
