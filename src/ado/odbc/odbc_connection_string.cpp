#include "odbc_connection_string.h"

#include "../connection_string.h"

namespace ado::odbc {

namespace {
QString attribute(const QString& key, const QString& value) {
    const bool needsBraces = value.contains(u';') || value.contains(u'{') || value.contains(u'}') ||
                             value.startsWith(u' ') || value.endsWith(u' ');
    if (!needsBraces)
        return key + u'=' + value + u';';
    QString inner = value;
    inner.replace(u'}', QStringLiteral("}}"));
    return key + QStringLiteral("={") + inner + QStringLiteral("};");
}

QString driverAttribute(const QString& driver) {
    // A driver file path or a registered name: both go between braces.
    return QStringLiteral("DRIVER={") + driver + QStringLiteral("};");
}
} // namespace

QString toOdbcConnectionString(const QString& adoString, const QString& userId, const QString& password,
                               const QString& sqlServerDriver, const QString& oracleDriver) {
    const auto parsed = detail::ConnectionString::parse(adoString);
    if (parsed.valueOf({"DRIVER", "DSN", "FILEDSN"})) {
        QString text = adoString;
        if (!userId.isEmpty() || !password.isEmpty()) {
            if (!text.trimmed().endsWith(u';'))
                text += u';';
            if (!userId.isEmpty())
                text += attribute(QStringLiteral("UID"), userId);
            if (!password.isEmpty())
                text += attribute(QStringLiteral("PWD"), password);
        }
        return text;
    }
    const QString provider = parsed.value(QStringLiteral("Provider")).value_or(QString());
    const QString user =
        !userId.isEmpty() ? userId : parsed.valueOf({"UID", "User ID", "UserID", "User"}).value_or(QString());
    const QString secret =
        !password.isEmpty() ? password : parsed.valueOf({"PWD", "Password"}).value_or(QString());

    if (provider.startsWith(QLatin1String("OraOLEDB"), Qt::CaseInsensitive) ||
        provider.startsWith(QLatin1String("MSDAORA"), Qt::CaseInsensitive)) {
        QString text = driverAttribute(oracleDriver);
        text +=
            attribute(QStringLiteral("DBQ"), parsed.valueOf({"Data Source", "Server"}).value_or(QString()));
        text += attribute(QStringLiteral("UID"), user);
        text += attribute(QStringLiteral("PWD"), secret);
        return text;
    }

    QString text = driverAttribute(sqlServerDriver);
    QString server = parsed.valueOf({"Server", "Data Source", "Address", "Addr"}).value_or(QString());
    QString port;
    const qsizetype comma = server.indexOf(u',');
    if (comma >= 0) {
        port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
    }
    text += attribute(QStringLiteral("SERVER"), server);
    if (!port.isEmpty())
        text += attribute(QStringLiteral("PORT"), port);
    if (auto database = parsed.valueOf({"Database", "Initial Catalog"}))
        text += attribute(QStringLiteral("DATABASE"), *database);
    text += attribute(QStringLiteral("UID"), user);
    text += attribute(QStringLiteral("PWD"), secret);
    if (auto app = parsed.valueOf({"Application Name", "APP"}))
        text += attribute(QStringLiteral("APP"), *app);
    if (auto security = parsed.valueOf({"Integrated Security", "Trusted_Connection"});
        security && (security->compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0 ||
                     security->compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
                     security->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0))
        text += QStringLiteral("Trusted_Connection=yes;");
    return text;
}

QString configuredSqlServerDriver() {
    const QString driver = qEnvironmentVariable("BRELKATO_ODBC_DRIVER");
    return driver.isEmpty() ? QStringLiteral("FreeTDS") : driver;
}

QString configuredOracleDriver() {
    const QString driver = qEnvironmentVariable("BRELKATO_ODBC_ORACLE_DRIVER");
    return driver.isEmpty() ? QStringLiteral("Oracle") : driver;
}

} // namespace ado::odbc
