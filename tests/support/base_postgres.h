#pragma once

// A database of the private PostgreSQL server (scripts/with-postgres) made as the suite's
// convention wants it: a role named like the database whose password is that same name, owning
// the database, with the PostgreSQL scripts of database/postgresql loaded by that role. The
// program reaches it with the server value "postgresql+host,port". Dropped when destroyed.

#include "servidor_postgres.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace testing_support {

class BasePostgres {
public:
    // Reads the server's address from BRELKATO_PG_ODBC; false when there is none.
    bool enServidor() {
        const QString odbc = postgresOdbc();
        if (odbc.isEmpty())
            return false;
        static const QRegularExpression attribute(QStringLiteral(R"((SERVER|PORT)=([^;]*))"),
                                                  QRegularExpression::CaseInsensitiveOption);
        for (const QRegularExpressionMatch& match : attribute.globalMatch(odbc))
            (match.captured(1).toUpper() == u"SERVER" ? host_ : port_) = match.captured(2);
        return true;
    }

    // Another server of this machine instead (one a test runs of its own).
    void en(const QString& host, const QString& port) {
        host_ = host;
        port_ = port;
    }

    // Makes the role and the database `name` (lower case, as PostgreSQL keeps unquoted names),
    // dropping earlier ones, and loads each script (relative to the source folder) as that role.
    // Gives the failure's text, empty on success.
    QString crear(const QString& name, const QStringList& scripts) {
        quitar();
        name_ = name.toLower();
        const QStringList pasos{
            QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%1'").arg(name_),
            QStringLiteral("CREATE DATABASE %1 OWNER %1").arg(name_),
        };
        for (const QString& paso : pasos)
            if (psql(QStringLiteral("postgres"), QStringLiteral("postgres"), {QStringLiteral("-c"), paso}) !=
                0)
                return errors_;
        for (const QString& script : scripts)
            if (psql(name_, name_,
                     {QStringLiteral("-f"), QStringLiteral(BRELKATO_SOURCE_DIR "/") + script}) != 0)
                return errors_;
        return {};
    }

    // Runs psql as `role` on `database`; gives its exit code, its output in salida().
    int psql(const QString& database, const QString& role, const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("psql"),
                      QStringList{QStringLiteral("-h"), host_, QStringLiteral("-p"), port_,
                                  QStringLiteral("-U"), role, QStringLiteral("-v"),
                                  QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-qtA"),
                                  QStringLiteral("-d"), database} +
                          arguments);
        if (!process.waitForFinished(60000))
            return -1;
        output_ = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        errors_ = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Runs one statement as the superuser on the database; false when it failed.
    bool comoAdministrador(const QString& statement) {
        return psql(name_, QStringLiteral("postgres"), {QStringLiteral("-c"), statement}) == 0;
    }

    void quitar() {
        if (name_.isEmpty())
            return;
        psql(QStringLiteral("postgres"), QStringLiteral("postgres"),
             {QStringLiteral("-c"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_)});
        psql(QStringLiteral("postgres"), QStringLiteral("postgres"),
             {QStringLiteral("-c"), QStringLiteral("DROP ROLE IF EXISTS %1").arg(name_)});
        name_.clear();
    }

    ~BasePostgres() { quitar(); }

    // The launch text's server value for this server.
    QString servidor() const { return QStringLiteral("postgresql+%1,%2").arg(host_, port_); }
    // The connection string the program builds for it (SQL Server's, with the suite's login).
    QString cadenaAdo() const {
        return QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =%2;UId=%2;Pwd=%2;")
            .arg(servidor(), name_);
    }
    // An ODBC connection string of its own to the database, by the same login: statements go as
    // written, not rewritten from T-SQL.
    QString cadenaOdbc() const {
        return QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;UID=%4;PWD=%4;CommLog=0;Debug=0;")
            .arg(
                qEnvironmentVariable("BRELKATO_ODBC_POSTGRESQL_DRIVER", QStringLiteral("PostgreSQL Unicode")),
                host_, port_, name_);
    }
    const QString& nombre() const { return name_; }
    const QString& salida() const { return output_; }
    const QString& errores() const { return errors_; }
    const QString& host() const { return host_; }
    const QString& port() const { return port_; }

private:
    QString host_ = QStringLiteral("127.0.0.1");
    QString port_ = QStringLiteral("5432");
    QString name_;
    QString output_;
    QString errors_;
};

} // namespace testing_support
