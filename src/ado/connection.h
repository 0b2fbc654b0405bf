#pragma once

#include "ado/constants.h"
#include "ado/errors.h"
#include "ado/recordset.h"

#include "platform/value.h"

#include <QString>

#include <memory>
#include <vector>

namespace ado {

namespace detail {
struct ConnectionState;
}

// An ADO connection. The connection string chooses the provider:
//  - "Provider=SQLite;Data Source=PATH", or a Jet provider ("Microsoft.Jet.OLEDB.4.0",
//    "Microsoft.Jet.OLEDB.3.51") with Data Source=PATH: the embedded SQLite provider, on an
//    existing file only;
//  - "Provider=SQLOLEDB;Server=...;Database=...;UID=...;PWD=..." (and OraOLEDB): the ODBC
//    provider, with the driver named by BRELKATO_ODBC_DRIVER (default FreeTDS);
//  - "DRIVER=...;..." or "DSN=...;...": the ODBC provider, the string passed through unchanged.
//
// A failed provider call raises platform::RuntimeError with the ADO number and leaves one record
// per provider diagnostic in Errors(). Closing is safe twice; the destructor rolls back an open
// transaction and never throws.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;

    // Opens with the given string (or ConnectionString() when empty). User and password, when not
    // empty, override those of the string. Options are accepted as ADO takes them (-1).
    // Raises 3705 when already open and -2147467259 when the provider cannot connect.
    void Open(const QString& connectionString = {}, const QString& userId = {}, const QString& password = {},
              long options = adCmdUnspecified);
    // Closes; an open transaction is rolled back. Closing a closed connection raises 3704, as ADO
    // does; use closeQuietly() on cleanup paths.
    void Close();
    // Closes if open; never throws.
    void closeQuietly() noexcept;
    long State() const;

    // Runs a statement (or a batch of statements). The returned recordset holds the rows of the
    // first statement that returned columns; it is closed when none did. recordsAffected receives
    // the rows changed.
    Recordset Execute(const QString& commandText, long* recordsAffected = nullptr,
                      long options = adCmdUnspecified);

    // Returns the new nesting level (1 for the outermost transaction).
    long BeginTrans();
    void CommitTrans();
    void RollbackTrans();

    ado::Errors& Errors();
    const ado::Errors& Errors() const;

    long CursorLocation() const;
    void setCursorLocation(long location);
    long CommandTimeout() const;
    void setCommandTimeout(long seconds);
    long IsolationLevel() const;
    void setIsolationLevel(long level);
    QString DefaultDatabase() const;
    // On an open connection asks the provider to switch database; closed, it is kept for Open.
    void setDefaultDatabase(const QString& database);
    QString ConnectionString() const;
    // Raises 3705 while open.
    void setConnectionString(const QString& connectionString);
    // The provider actually serving the connection ("SQLite", "ODBC"); empty while closed.
    QString Provider() const;

    // Schema rowsets: adSchemaTables (20) with TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,
    // TABLE_TYPE; adSchemaColumns (4) with TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME,
    // ORDINAL_POSITION, IS_NULLABLE, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION,
    // NUMERIC_SCALE. Restrictions, in ADO's order (catalog, schema, table[, column|type]); an
    // empty or null value restricts nothing; names compare without regard to letter case.
    Recordset OpenSchema(long schema, const std::vector<platform::Value>& restrictions = {});

private:
    friend class Recordset;
    std::shared_ptr<detail::ConnectionState> state_;
};

} // namespace ado
