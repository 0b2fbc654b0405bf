#pragma once

#include "support/servidor_postgres.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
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
        static const QRegularExpression attribute(QStringLiteral(R"((SERVER|PORT)=([^;]*))"),
                                                  QRegularExpression::CaseInsensitiveOption);
        for (const QRegularExpressionMatch& match : attribute.globalMatch(odbc))
            (match.captured(1).toUpper() == u"SERVER" ? host : port) = match.captured(2);
        suffix = QString::number(QCoreApplication::applicationPid());
    }

    // Runs psql; gives its exit code and leaves its output in `output`.
    int psql(const QString& database, const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("psql"),
                      QStringList{QStringLiteral("-h"), host, QStringLiteral("-p"), port,
                                  QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-v"),
                                  QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-qtA"),
                                  QStringLiteral("-d"), database} +
                          arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        errors = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    void loadInto(const QString& database, const QString& script) {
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
        psql(QStringLiteral("postgres"),
             {QStringLiteral("-c"), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database)});
    }

    QString host = QStringLiteral("127.0.0.1");
    QString port = QStringLiteral("5432");
    QString suffix;
    QString output;
    QString errors;
};

} // namespace admin_testing
