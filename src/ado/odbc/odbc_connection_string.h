#pragma once

#include <QString>

namespace ado::odbc {

// The ODBC connection string for an ADO one:
//  - a string that already names a DRIVER, a DSN or a FILEDSN is passed through unchanged;
//  - "Provider=SQLOLEDB" (or SQLNCLI*, MSOLEDBSQL, none at all) with Server/Data Source,
//    Database/Initial Catalog, UID/User ID and PWD/Password becomes
//    "DRIVER={driver};SERVER=host;PORT=port;DATABASE=db;UID=user;PWD=password;", the driver being
//    sqlServerDriver; a server "host,port" is split in two for FreeTDS and kept as SQL Server
//    writes it ("SERVER=host,port;") for Microsoft's drivers. Every other attribute of the ADO
//    string (extended properties such as "TrustServerCertificate=yes;Encrypt=no;") follows as it
//    is. With FreeTDS (the registered name "FreeTDS" or
//    its libtdsodbc file) "TDS_Version=7.4;ClientCharset=UTF-8;" follow, unless the ADO string
//    gives TDS_Version or ClientCharset itself, whose values are then kept: older TDS versions
//    lose the wide texts and the SQL Server 2005+ types, and the client character set decides
//    how texts travel;
//  - "Provider=OraOLEDB.Oracle..." with Data Source, User Id and Password becomes
//    "DRIVER={oracleDriver};DBQ=...;UID=...;PWD=...;".
//  - a PostgreSQL server ("Provider=PostgreSQL", or a server value written
//    "postgresql+host[,port]" in any of the strings above but Oracle's) becomes
//    "DRIVER={postgreSqlDriver};SERVER=host;PORT=port;DATABASE=db;UID=user;PWD=password;" and
//    the attributes the translation does not read, as they were written.
// User and password given to Open, when not empty, replace those of the string. Values holding
// ";" or braces are wrapped in braces.
QString toOdbcConnectionString(const QString& adoString, const QString& userId, const QString& password,
                               const QString& sqlServerDriver, const QString& oracleDriver,
                               const QString& postgreSqlDriver = QStringLiteral("PostgreSQL Unicode"));

// Whether the ADO connection string names a PostgreSQL server: "Provider=PostgreSQL", or a
// server value "postgresql+host[,port]" (any letter case; "postgresql" alone is this machine).
bool namesPostgreSql(const QString& adoString);

// The driver for PostgreSQL connections: BRELKATO_ODBC_POSTGRESQL_DRIVER, else the key
// "DriverPostgreSQL" of the same section, else "PostgreSQL Unicode" (Debian's odbc-postgresql
// registers it).
QString configuredPostgreSqlDriver();

// Whether a driver name or file is FreeTDS's.
bool isFreeTds(const QString& driver);

// The driver for SQL Server connections: the environment variable BRELKATO_ODBC_DRIVER, else the
// key "DriverSQLServer" of section [ODBC] of the INI file "qm731xa.ini" in the application folder,
// else "FreeTDS" (Linux; Debian's tdsodbc registers it) or "ODBC Driver 18 for SQL Server"
// (Windows). A registered name or the driver file's full path.
QString configuredSqlServerDriver();

// The driver for Oracle connections: BRELKATO_ODBC_ORACLE_DRIVER, else the key "DriverOracle" of
// the same section, else "Oracle".
QString configuredOracleDriver();

} // namespace ado::odbc
