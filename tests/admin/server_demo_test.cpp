// The demo made on a PostgreSQL server by "brelkato-admin demo --server", in a database that
// the server's administrator made by the suite's convention, then reached as the program
// reaches it.
#include "admin/commands.h"
#include "commonlib/utilidades.h"

#include "support/base_postgres.h"

#include <QCoreApplication>
#include <QTextStream>

#include "admin_run.h"

#include <gtest/gtest.h>

namespace {

class adminServerDemo : public ::testing::Test {
protected:
    void SetUp() override {
        QString odbc;
        BRELKATO_REQUIRE_POSTGRES(odbc);
        ASSERT_TRUE(base.enServidor());
        const QString fallo =
            base.crear(QStringLiteral("brk_demo_%1").arg(QCoreApplication::applicationPid()), {});
        ASSERT_TRUE(fallo.isEmpty()) << fallo.toStdString();
    }

    int admin(const QStringList& arguments) {
        const admin_testing::AdminRun run = admin_testing::runAdmin(arguments);
        lastOut = run.out;
        lastErr = run.err;
        return run.code;
    }

    QString consulta(const QString& sql) {
        EXPECT_EQ(base.psql(base.nombre(), QStringLiteral("postgres"), {QStringLiteral("-c"), sql}), 0)
            << base.errores().toStdString();
        return base.salida();
    }

    testing_support::BasePostgres base;
    QString lastOut;
    QString lastErr;
};

TEST_F(adminServerDemo, MakesTheDemoOnceAndKeepsItAfterwards) {
    const QStringList demo{QStringLiteral("demo"), QStringLiteral("--server"), base.servidor(),
                           base.nombre()};
    ASSERT_EQ(admin(demo), admin::ExitOk) << lastErr.toStdString();
    const QString launch = QStringLiteral("@Server=%1;@DbName=%2;@Usuario=ADMIN;@UsuarioLogeado=ADMIN;"
                                          "@Password=admin;@Caja=1;@ParametroAdicional=;\n")
                               .arg(base.servidor(), base.nombre());
    EXPECT_EQ(lastOut, launch);
    EXPECT_EQ(consulta(QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), QStringLiteral("12"));
    EXPECT_EQ(consulta(QStringLiteral("SELECT descripcion FROM BRELKATO WHERE codigo = '   3'")),
              QStringLiteral("Camion"));
    EXPECT_EQ(
        consulta(QStringLiteral("SELECT string_agg(Nombre || '=' || Administrador, ',' ORDER BY Nombre) "
                                "FROM TA_USUARIOS")),
        QStringLiteral("ADMIN=1,OPERADOR=0"));
    const QString stored =
        consulta(QStringLiteral("SELECT Password FROM TA_USUARIOS WHERE Nombre = 'ADMIN'"));
    EXPECT_EQ(commonlib::Utilidades().Desencriptar(stored), QStringLiteral("admin"));

    // Again: kept as it is, rows saved since included, the same launch text.
    consulta(QStringLiteral("INSERT INTO BRELKATO VALUES ('  13', 'Grua')"));
    ASSERT_EQ(admin(demo), admin::ExitOk) << lastErr.toStdString();
    EXPECT_TRUE(lastErr.contains(QStringLiteral("ya estaba"))) << lastErr.toStdString();
    EXPECT_EQ(lastOut, launch);
    EXPECT_EQ(consulta(QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), QStringLiteral("13"));

    // The administrator's password changed: not the demo any more, refused and left alone.
    ASSERT_EQ(admin({QStringLiteral("usuario"), QStringLiteral("--server"), base.servidor(), base.nombre(),
                     QStringLiteral("ADMIN"), QStringLiteral("otra")}),
              admin::ExitOk)
        << lastErr.toStdString();
    EXPECT_EQ(admin(demo), admin::ExitFailure);
    EXPECT_TRUE(lastOut.isEmpty());
    EXPECT_TRUE(lastErr.contains(QStringLiteral("no es la demostracion"))) << lastErr.toStdString();
    EXPECT_EQ(consulta(QStringLiteral("SELECT COUNT(*) FROM BRELKATO")), QStringLiteral("13"));
}

TEST_F(adminServerDemo, RefusesWhatItCannotMake) {
    // Not a PostgreSQL server: SQL Server's tables come from its own script.
    EXPECT_EQ(admin({QStringLiteral("demo"), QStringLiteral("--server"), QStringLiteral("SRV01"),
                     QStringLiteral("EMPRESA")}),
              admin::ExitBadArguments);
    EXPECT_TRUE(lastErr.contains(QStringLiteral("servidor PostgreSQL"))) << lastErr.toStdString();
    // A database with no login of its name: the driver's message, nothing made.
    EXPECT_EQ(admin({QStringLiteral("demo"), QStringLiteral("--server"), base.servidor(),
                     base.nombre() + QStringLiteral("_no")}),
              admin::ExitFailure);
    EXPECT_TRUE(lastErr.contains(QStringLiteral("No se pudo conectar a la base"))) << lastErr.toStdString();
    // A failing script leaves the database as it was: one transaction.
    consulta(QStringLiteral("CREATE TABLE TA_MENU (x int)"));
    EXPECT_EQ(admin({QStringLiteral("demo"), QStringLiteral("--server"), base.servidor(), base.nombre()}),
              admin::ExitFailure);
    EXPECT_TRUE(lastOut.isEmpty());
    EXPECT_EQ(consulta(QStringLiteral("SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public'")),
              QStringLiteral("1"));
}

} // namespace
