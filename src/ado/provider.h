#pragma once

// The interface between Connection/Recordset and the database providers. Nothing here is part of
// the public API: Connection and Recordset are written against it so that they do not depend on
// the backend.

#include "ado/error.h"

#include "platform/value.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ado::detail {

using Row = std::vector<platform::Value>;

struct Column {
    QString name;
    int type = 0; // ADO DataTypeEnum
    long definedSize = 0;
    int precision = 0;
    int scale = 0;
    QString baseTable;  // the table the column comes from, when the provider knows it
    QString baseColumn; // its name there (differs from name under an alias)
};

// A provider failure: the ADO error number to raise and every diagnostic record, in order.
class ProviderFailure : public std::exception {
public:
    ProviderFailure(long number, std::vector<Error> records);
    long number() const { return number_; }
    const std::vector<Error>& records() const { return records_; }
    QString description() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    long number_;
    std::vector<Error> records_;
    std::string what_;
};

// Rows of one result, read forward as they are asked for.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const std::vector<Column>& columns() const = 0;
    // Reads the next row; false at the end.
    virtual bool fetch(Row& row) = 0;
    // Appends up to most rows; false when none was left.
    virtual bool fetchBlock(std::vector<Row>& rows, std::size_t most) {
        std::size_t taken = 0;
        Row row;
        while (taken < most && fetch(row)) {
            rows.push_back(std::move(row));
            ++taken;
        }
        return taken > 0;
    }
    // Number of rows of the whole result when the provider can count it without reading it.
    virtual std::optional<long> count() { return std::nullopt; }
};

struct ExecuteResult {
    std::unique_ptr<Cursor> cursor; // the last result with columns, if any
    long affected = -1;             // rows changed, -1 when no statement changed rows
};

struct SchemaTable {
    QString catalog, schema, name, type; // type "TABLE", "VIEW", "SYSTEM TABLE"
};

struct SchemaColumn {
    QString catalog, schema, table, name;
    long ordinal = 0;
    bool nullable = true;
    Column column;
};

// One open connection to a database.
class Session {
public:
    virtual ~Session() = default;
    virtual QString providerName() const = 0;

    // Runs a statement or a batch; the cursor of the first statement that returned columns.
    virtual ExecuteResult execute(const QString& sql) = 0;
    // Runs one statement with "?" parameters; gives the rows changed.
    virtual long executeWithParameters(const QString& sql,
                                       const std::vector<platform::Value>& parameters) = 0;

    virtual void beginTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    virtual void setCommandTimeout(long seconds) = 0;
    virtual void setIsolationLevel(long adoLevel) = 0;
    virtual void setDefaultDatabase(const QString& name) = 0;
    virtual QString defaultDatabase() const = 0;

    virtual std::vector<SchemaTable> tables() = 0;
    virtual std::vector<SchemaColumn> columns(const QString& table) = 0;
    // The primary key's columns in key order; empty when the table has none.
    virtual std::vector<QString> primaryKey(const QString& table) = 0;
};

// Opens a session for a connection string: a provider of one's own, registered under the name a
// connection string gives in its "Provider" attribute (a wrapper that fails on demand in tests,
// for instance). Registering an empty opener removes the name.
using SessionOpener = std::function<std::unique_ptr<Session>(const QString& connectionString,
                                                             const QString& userId, const QString& password)>;
void registerProvider(const QString& name, SessionOpener opener);

// Chooses the provider from the connection string and opens it. Throws ProviderFailure.
std::unique_ptr<Session> openSession(const QString& connectionString, const QString& userId,
                                     const QString& password);

// The memory-resident cursor used for schema rowsets.
class MemoryCursor final : public Cursor {
public:
    MemoryCursor(std::vector<Column> columns, std::vector<Row> rows)
        : columns_(std::move(columns)), rows_(std::move(rows)) {}
    const std::vector<Column>& columns() const override { return columns_; }
    bool fetch(Row& row) override;
    std::optional<long> count() override { return static_cast<long>(rows_.size()); }

private:
    std::vector<Column> columns_;
    std::vector<Row> rows_;
    std::size_t next_ = 0;
};

} // namespace ado::detail
