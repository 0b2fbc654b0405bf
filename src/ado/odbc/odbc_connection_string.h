#pragma once

#include <QString>

namespace ado::odbc {

// The ODBC connection string for an ADO one:
//  - a string that already names a DRIVER, a DSN or a FILEDSN is passed through unchanged;
//  - "Provider=SQLOLEDB" (or SQLNCLI*, MSOLEDBSQL, none at all) with Server/Data Source,
//    Database/Initial Catalog, UID/User ID and PWD/Password becomes
//    "DRIVER={driver};SERVER=host;PORT=port;DATABASE=db;UID=user;PWD=password;", the driver being
//    sqlServerDriver (BRELKATO_ODBC_DRIVER, FreeTDS by default) and "host,port" split in two;
//  - "Provider=OraOLEDB.Oracle..." with Data Source, User Id and Password becomes
//    "DRIVER={oracleDriver};DBQ=...;UID=...;PWD=...;".
// User and password given to Open, when not empty, replace those of the string. Values holding
// ";" or braces are wrapped in braces.
QString toOdbcConnectionString(const QString& adoString, const QString& userId, const QString& password,
                               const QString& sqlServerDriver, const QString& oracleDriver);

// The drivers named by the environment (BRELKATO_ODBC_DRIVER, BRELKATO_ODBC_ORACLE_DRIVER).
QString configuredSqlServerDriver();
QString configuredOracleDriver();

} // namespace ado::odbc
