// The first application user of a server database, written through the ODBC provider exactly as
// the program connects: the login and its password named after the database.
#include "admin/commands.h"
#include "commonlib/utilidades.h"
#include "postgres_databases.h"

#include <QTextStream>

#include "admin_run.h"

#include <gtest/gtest.h>

namespace {

class adminServerUser : public admin_testing::PostgresDatabases {
protected:
    void SetUp() override {
        PostgresDatabases::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        database = QStringLiteral("admin_usuarios_") + suffix;
        loadInto(database, QStringLiteral("database/postgresql/schema.sql"));
        // The suite's login convention: a login named like the database (the private server
        // trusts any password, so its password is not checked here).
        psql(QStringLiteral("postgres"),
             {QStringLiteral("-c"), QStringLiteral("CREATE ROLE %1 LOGIN").arg(database)});
        ASSERT_EQ(
            psql(database, {QStringLiteral("-c"),
                            QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1").arg(database)}),
            0)
            << errors.toStdString();
        savedDriver = qgetenv("BRELKATO_ODBC_DRIVER");
        qputenv("BRELKATO_ODBC_DRIVER", "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so");
    }
    void TearDown() override {
        if (database.isEmpty())
            return;
        savedDriver.isEmpty() ? qunsetenv("BRELKATO_ODBC_DRIVER")
                              : qputenv("BRELKATO_ODBC_DRIVER", savedDriver);
        drop(database);
        psql(QStringLiteral("postgres"),
             {QStringLiteral("-c"), QStringLiteral("DROP ROLE IF EXISTS %1").arg(database)});
    }

    int admin(const QStringList& arguments) {
        const admin_testing::AdminRun run = admin_testing::runAdmin(arguments);
        lastErr = run.err;
        return run.code;
    }

    // The stored row of the name: deciphered password and administrator mark.
    QStringList row(const QString& name) {
        EXPECT_EQ(psql(database, {QStringLiteral("-F"), QStringLiteral("|"), QStringLiteral("-c"),
                                  QStringLiteral("SELECT Password, Administrador, SISTEMA FROM TA_USUARIOS "
                                                 "WHERE Nombre = '%1'")
                                      .arg(name)}),
                  0);
        QStringList fields = output.split(u'|');
        if (fields.size() == 3)
            fields[0] = commonlib::Utilidades().Desencriptar(fields[0]);
        return fields;
    }

    QString server() const { return host + u',' + port; }

    QString database;
    QByteArray savedDriver;
    QString lastErr;
};

} // namespace

TEST_F(adminServerUser, FirstUserIsWrittenThroughTheProgramsConnection) {
    ASSERT_EQ(admin({QStringLiteral("usuario"), QStringLiteral("--server"), server(), database,
                     QStringLiteral("Gerente"), QStringLiteral("clave 1"), QStringLiteral("--admin")}),
              admin::ExitOk)
        << lastErr.toStdString();
    EXPECT_TRUE(lastErr.contains(QStringLiteral("Usuario agregado: Gerente (administrador)")))
        << lastErr.toStdString();
    EXPECT_EQ(row(QStringLiteral("Gerente")),
              (QStringList{QStringLiteral("clave 1"), QStringLiteral("1"), QStringLiteral("QUIR")}));

    // The same user again, another letter case, without --admin: new password, still administrator.
    ASSERT_EQ(admin({QStringLiteral("usuario"), QStringLiteral("--server"), server(), database,
                     QStringLiteral("GERENTE"), QStringLiteral("otra")}),
              admin::ExitOk)
        << lastErr.toStdString();
    EXPECT_TRUE(lastErr.contains(QStringLiteral("Clave cambiada"))) << lastErr.toStdString();
    EXPECT_EQ(row(QStringLiteral("Gerente")),
              (QStringList{QStringLiteral("otra"), QStringLiteral("1"), QStringLiteral("QUIR")}));
    EXPECT_EQ(psql(database, {QStringLiteral("-c"), QStringLiteral("SELECT COUNT(*) FROM TA_USUARIOS")}), 0);
    EXPECT_EQ(output, QStringLiteral("1"));
}

TEST_F(adminServerUser, ConnectionAndTableFailuresAreReportedNotPassedOver) {
    // A database with no login of its name: the connection fails with the driver's message.
    EXPECT_EQ(admin({QStringLiteral("usuario"), QStringLiteral("--server"), server(),
                     QStringLiteral("no_existe_") + suffix, QStringLiteral("JUAN"), QStringLiteral("c")}),
              admin::ExitFailure);
    EXPECT_TRUE(lastErr.contains(QStringLiteral("No se pudo conectar a la base no_existe_")))
        << lastErr.toStdString();

    // A database without the suite's tables: the statement's failure, nothing written.
    ASSERT_EQ(psql(database, {QStringLiteral("-c"), QStringLiteral("DROP TABLE TA_USUARIOS")}), 0);
    EXPECT_EQ(admin({QStringLiteral("usuario"), QStringLiteral("--server"), server(), database,
                     QStringLiteral("JUAN"), QStringLiteral("c")}),
              admin::ExitFailure);
    EXPECT_TRUE(lastErr.contains(QStringLiteral("Error en la base de datos"))) << lastErr.toStdString();
}
