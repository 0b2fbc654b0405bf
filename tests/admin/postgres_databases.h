/*
 * Test support for loading the repository's PostgreSQL scripts through psql. sourceFile joins a
 * relative path to the source folder fixed at build time. The PostgresDatabases fixture reaches
 * the server in SetUp, and its helpers run psql, keeping each call's output and errors for the
 * test to inspect.
 */
#pragma once

#include "support/base_postgres.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace admin_testing {

inline QString sourceFile(const QString& relative) {
    return QStringLiteral(BRELKATO_SOURCE_DIR "/") + relative;
}

// Loads the PostgreSQL scripts into fresh databases of the server that scripts/with-postgres
// starts; skipped without it.
class PostgresDatabases : public ::testing::Test {
protected:
    void SetUp() override {
        QString odbc;
        BRELKATO_REQUIRE_POSTGRES(odbc);
        server.enServidor();
        host = server.host();
        port = server.port();
        // The process id goes into database names so that concurrent runs on one server do not
        // drop each other's databases.
        suffix = QString::number(QCoreApplication::applicationPid());
    }

    // Runs psql as the superuser; gives its exit code and leaves its output in `output`.
    int psql(const QString& database, const QStringList& arguments) {
        const int code = server.psql(database, QStringLiteral("postgres"), arguments);
        EXPECT_NE(code, -1) << "psql did not finish";
        // Each call replaces output and errors, so a test must read them before its next psql
        // call.
        output = server.salida();
        errors = server.errores();
        return code;
    }

    void loadInto(const QString& database, const QString& script) {
        // An ASSERT here returns only from loadInto, so a caller must check HasFatalFailure before
        // going on.
        ASSERT_EQ(psql(QStringLiteral("postgres"),
                       {QStringLiteral("-c"), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database)}),
                  0);
        ASSERT_EQ(psql(QStringLiteral("postgres"),
                       {QStringLiteral("-c"), QStringLiteral("CREATE DATABASE %1").arg(database)}),
                  0)
            << errors.toStdString();
        ASSERT_EQ(psql(database, {QStringLiteral("-f"), sourceFile(script)}), 0) << errors.toStdString();
    }

    void drop(const QString& database) {
        // The exit code is ignored so that cleanup still runs after a failed test.
        psql(QStringLiteral("postgres"),
             {QStringLiteral("-c"), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database)});
    }

    testing_support::BasePostgres server;
    QString host;
    QString port;
    QString suffix;
    QString output;
    QString errors;
};

} // namespace admin_testing
