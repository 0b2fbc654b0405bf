/*
 * Turns an ADO connection string into one an ODBC driver accepts, and supplies the driver names to
 * use. toOdbcConnectionString parses the string and takes one of four paths. A string naming
 * DRIVER, DSN or FILEDSN passes through with only credentials appended. An Oracle provider maps to
 * DBQ, UID and PWD. A PostgreSQL provider or a "postgresql+" server gets SERVER, PORT and DATABASE
 * with driver logging off, and anything else is built for the SQL Server driver. Each value goes
 * through attribute, and the configured*Driver functions pick names from the environment, then the
 * INI file, then a fallback.
 */
#include "odbc_connection_string.h"

#include "../connection_string.h"

#include "commonlib/archivo_ini.h"

#include <QFileInfo>

namespace ado::odbc {

namespace {
// Braces are needed for separators, braces, or leading and trailing blanks, which a bare value
// would lose. For example, attribute("PWD", "a;b}") gives "PWD={a;b}}};" because each '}' inside
// is doubled.
QString attribute(const QString& key, const QString& value) {
    const bool needsBraces = value.contains(u';') || value.contains(u'{') || value.contains(u'}') ||
                             value.startsWith(u' ') || value.endsWith(u' ');
    if (!needsBraces)
        return key + u'=' + value + u';';
    QString inner = value;
    inner.replace(u'}', QStringLiteral("}}"));
    return key + QStringLiteral("={") + inner + QStringLiteral("};");
}

// The attributes the translation reads and writes in the driver's own words, and those only OLE DB
// knows. Any other attribute of the ADO string (an extended property such as
// TrustServerCertificate or Encrypt) is the driver's and reaches it as it was written.
bool translatedKey(const QString& key) {
    // Matching ignores letter case. "Persist Security Info" and "OLE DB Services" are listed but
    // never read, so they are left out of the driver string.
    static const char* const keys[] = {"Provider",
                                       "Server",
                                       "Data Source",
                                       "Address",
                                       "Addr",
                                       "Database",
                                       "Initial Catalog",
                                       "UID",
                                       "User ID",
                                       "UserID",
                                       "User",
                                       "PWD",
                                       "Password",
                                       "Application Name",
                                       "APP",
                                       "DRIVER",
                                       "PORT",
                                       "Integrated Security",
                                       "Trusted_Connection",
                                       "TDS_Version",
                                       "ClientCharset",
                                       "Persist Security Info",
                                       "OLE DB Services"};
    for (const char* known : keys)
        if (key.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Its length of 10, plus 1 for the '+', is what the server rewrite strips.
const QString postgreSqlPrefix = QStringLiteral("postgresql");

// "postgresql" and "postgresql+db1" match after trimming; "postgresqlx" does not.
bool isPostgreSqlServer(const QString& server) {
    const QString value = server.trimmed();
    return value.compare(postgreSqlPrefix, Qt::CaseInsensitive) == 0 ||
           value.startsWith(postgreSqlPrefix + u'+', Qt::CaseInsensitive);
}

QString driverAttribute(const QString& driver) {
    // A driver file path or a registered name: both go between braces.
    return QStringLiteral("DRIVER={") + driver + QStringLiteral("};");
}
} // namespace

QString toOdbcConnectionString(const QString& adoString, const QString& userId, const QString& password,
                               const QString& sqlServerDriver, const QString& oracleDriver,
                               const QString& postgreSqlDriver) {
    const auto parsed = detail::ConnectionString::parse(adoString);
    // Pass-through path. The caller's user and password are appended after the string's own
    // attributes, so "DSN=x" with userId "u" becomes "DSN=x;UID=u;".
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
    // Explicit Open arguments take precedence over UID or PWD found in the string.
    const QString provider = parsed.value(QStringLiteral("Provider")).value_or(QString());
    const QString user =
        !userId.isEmpty() ? userId : parsed.valueOf({"UID", "User ID", "UserID", "User"}).value_or(QString());
    const QString secret =
        !password.isEmpty() ? password : parsed.valueOf({"PWD", "Password"}).value_or(QString());

    // The Oracle path reads neither a port nor a database, and extra attributes are not passed on.
    if (provider.startsWith(QLatin1String("OraOLEDB"), Qt::CaseInsensitive) ||
        provider.startsWith(QLatin1String("MSDAORA"), Qt::CaseInsensitive)) {
        QString text = driverAttribute(oracleDriver);
        text +=
            attribute(QStringLiteral("DBQ"), parsed.valueOf({"Data Source", "Server"}).value_or(QString()));
        text += attribute(QStringLiteral("UID"), user);
        text += attribute(QStringLiteral("PWD"), secret);
        return text;
    }

    QString server = parsed.valueOf({"Server", "Data Source", "Address", "Addr"}).value_or(QString());
    QString port = parsed.value(QStringLiteral("PORT")).value_or(QString());
    const bool postgreSql =
        provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0 || isPostgreSqlServer(server);
    // "postgresql+db1,5433" becomes "db1,5433" here and is split below. A bare "postgresql" or
    // "postgresql+" falls back to localhost.
    if (isPostgreSqlServer(server)) {
        server = server.trimmed().mid(postgreSqlPrefix.size() + 1).trimmed();
        if (server.isEmpty())
            server = QStringLiteral("localhost");
    }
    // A port after a comma replaces any PORT attribute: "host,1433" gives server "host" and port
    // "1433".
    const qsizetype comma = server.indexOf(u',');
    if (comma >= 0) {
        port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
    }
    // Built lazily and called only on the PostgreSQL and SQL Server paths, after the translated
    // attributes.
    const auto untranslated = [&] {
        QString rest;
        for (const auto& [key, value] : parsed.attributes())
            if (!translatedKey(key))
                rest += attribute(key, value);
        return rest;
    };
    // Kept optional, so DATABASE is left out when absent but written, even if empty, when present.
    const auto database = parsed.valueOf({"Database", "Initial Catalog"});

    if (postgreSql) {
        QString text = driverAttribute(postgreSqlDriver);
        text += attribute(QStringLiteral("SERVER"), server);
        if (!port.isEmpty())
            text += attribute(QStringLiteral("PORT"), port);
        if (database)
            text += attribute(QStringLiteral("DATABASE"), *database);
        // UID and PWD are always written, empty when neither the arguments nor the string supply
        // them.
        text += attribute(QStringLiteral("UID"), user);
        text += attribute(QStringLiteral("PWD"), secret);
        text += untranslated();
        // Debian registers the driver with CommLog=1, which leaves a log file in /tmp for every
        // connection: the driver's logs stay off unless the connection string asks for them.
        for (const char* log : {"CommLog", "Debug"})
            if (!parsed.value(QLatin1String(log)))
                text += attribute(QLatin1String(log), QStringLiteral("0"));
        return text;
    }

    // Microsoft's drivers, as SQL Server itself, take the port after a comma; the others (FreeTDS,
    // and any other driver named for the server) take it apart.
    const bool freeTds = isFreeTds(sqlServerDriver);
    // Only the file name counts, so a full driver path is judged by its last component.
    const QString driverName = QFileInfo(sqlServerDriver.trimmed()).fileName();
    const bool commaPort =
        !freeTds && (driverName.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive) ||
                     driverName.startsWith(QLatin1String("libmsodbcsql"), Qt::CaseInsensitive));
    QString text = driverAttribute(sqlServerDriver);
    // With FreeTDS, "host,1433" gives "SERVER=host;PORT=1433;". A driver named "ODBC Driver 18 for
    // SQL Server" gets "SERVER=host,1433;".
    if (!commaPort || port.isEmpty()) {
        text += attribute(QStringLiteral("SERVER"), server);
        if (!port.isEmpty())
            text += attribute(QStringLiteral("PORT"), port);
    } else {
        text += attribute(QStringLiteral("SERVER"), server + u',' + port);
    }
    if (database)
        text += attribute(QStringLiteral("DATABASE"), *database);
    text += attribute(QStringLiteral("UID"), user);
    text += attribute(QStringLiteral("PWD"), secret);
    if (auto app = parsed.valueOf({"Application Name", "APP"}))
        text += attribute(QStringLiteral("APP"), *app);
    // Only SSPI, yes or true turn this on. Other values such as "false" write nothing, and because
    // both keys are translated they never reach the driver as written.
    if (auto security = parsed.valueOf({"Integrated Security", "Trusted_Connection"});
        security && (security->compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0 ||
                     security->compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
                     security->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0))
        text += QStringLiteral("Trusted_Connection=yes;");
    text += untranslated();
    // TDS_Version and ClientCharset are translated keys, so other drivers never receive them.
    // FreeTDS gets the string's values or the defaults 7.4 and UTF-8.
    if (freeTds) {
        text += attribute(QStringLiteral("TDS_Version"),
                          parsed.value(QStringLiteral("TDS_Version")).value_or(QStringLiteral("7.4")));
        text += attribute(QStringLiteral("ClientCharset"),
                          parsed.value(QStringLiteral("ClientCharset")).value_or(QStringLiteral("UTF-8")));
    }
    return text;
}

// Follows the same branch order as toOdbcConnectionString, so both agree on which strings go to
// the PostgreSQL driver.
bool namesPostgreSql(const QString& adoString) {
    const auto parsed = detail::ConnectionString::parse(adoString);
    if (parsed.valueOf({"DRIVER", "DSN", "FILEDSN"}))
        return false;
    const QString provider = parsed.value(QStringLiteral("Provider")).value_or(QString());
    if (provider.startsWith(QLatin1String("OraOLEDB"), Qt::CaseInsensitive) ||
        provider.startsWith(QLatin1String("MSDAORA"), Qt::CaseInsensitive))
        return false;
    return provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0 ||
           isPostgreSqlServer(
               parsed.valueOf({"Server", "Data Source", "Address", "Addr"}).value_or(QString()));
}

// Matches the name FreeTDS, or a path whose file name starts with libtdsodbc, such as
// "/opt/lib/libtdsodbc.so".
bool isFreeTds(const QString& driver) {
    const QString name = driver.trimmed();
    return name.compare(QLatin1String("FreeTDS"), Qt::CaseInsensitive) == 0 ||
           QFileInfo(name).fileName().startsWith(QLatin1String("libtdsodbc"), Qt::CaseInsensitive);
}

namespace {
// The environment first, then the INI file, then the platform's default.
QString configuredDriver(const char* variable, const QString& iniKey, const QString& fallback) {
    // A variable holding only blanks counts as unset.
    const QString fromEnvironment = qEnvironmentVariable(variable).trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // Reads the given key from the ODBC section of qm731xa.ini. An empty result falls through to
    // the fallback.
    const QString fromIni = commonlib::ArchivoIni().LeerIni(QStringLiteral("qm731xa.ini"),
                                                            QStringLiteral("ODBC"), iniKey, QString());
    return fromIni.isEmpty() ? fallback : fromIni;
}
} // namespace

// The fallback differs by platform. Through isFreeTds it also decides the port form and the TDS
// defaults used in translation.
QString configuredSqlServerDriver() {
#ifdef Q_OS_WIN
    const QString fallback = QStringLiteral("ODBC Driver 18 for SQL Server");
#else
    const QString fallback = QStringLiteral("FreeTDS");
#endif
    return configuredDriver("BRELKATO_ODBC_DRIVER", QStringLiteral("DriverSQLServer"), fallback);
}

QString configuredPostgreSqlDriver() {
    return configuredDriver("BRELKATO_ODBC_POSTGRESQL_DRIVER", QStringLiteral("DriverPostgreSQL"),
                            QStringLiteral("PostgreSQL Unicode"));
}

QString configuredOracleDriver() {
    return configuredDriver("BRELKATO_ODBC_ORACLE_DRIVER", QStringLiteral("DriverOracle"),
                            QStringLiteral("Oracle"));
}

} // namespace ado::odbc
