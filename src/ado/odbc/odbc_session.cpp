#include "odbc_session.h"

#include "ado/constants.h"
#include "odbc_connection_string.h"
#include "odbc_diagnostics.h"
#include "odbc_values.h"

#include "../pgsql/pg_errors.h"
#include "../pgsql/pg_rewriter.h"
#include "../pgsql/pg_spellings.h"

#include <QFileInfo>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <memory>

namespace ado::odbc {

namespace {

using detail::Column;
using detail::Row;
using platform::Value;

class OdbcSession final : public detail::Session {
public:
    // On PostgreSQL the program's T-SQL statements are rewritten into its dialect.
    explicit OdbcSession(bool postgreSql) : postgreSql_(postgreSql) {}
    ~OdbcSession() override {
        if (connection_ != SQL_NULL_HDBC) {
            if (inTransaction_)
                SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
            SQLDisconnect(connection_);
            SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        }
        if (environment_ != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, environment_);
    }

    void connect(const QString& connectionString) {
        if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_)))
            throw detail::ProviderFailure(
                errors::ProviderFailure,
                {Error{errors::ProviderFailure, 0, QStringLiteral("HY000"),
                       QStringLiteral("The ODBC environment cannot be created."), odbcSource}});
        SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_)))
            fail(SQL_HANDLE_ENV, environment_, "SQLAllocHandle");
        SQLSetConnectAttr(connection_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
        const SQLRETURN rc =
            SQLDriverConnectW(connection_, nullptr, const_cast<SQLWCHAR*>(wide(connectionString)), SQL_NTS,
                              nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!ok(rc)) {
            std::vector<Error> records = diagnostics(SQL_HANDLE_DBC, connection_);
            if (records.empty())
                records.push_back(Error{errors::ProviderFailure, 0, QStringLiteral("08001"),
                                        QStringLiteral("The connection could not be opened."), odbcSource});
            for (Error& record : records)
                record.Number = errors::ProviderFailure;
            SQLFreeHandle(SQL_HANDLE_DBC, connection_);
            connection_ = SQL_NULL_HDBC;
            throw detail::ProviderFailure(errors::ProviderFailure, std::move(records));
        }
        if (postgreSql_) {
            waitForLocks(0);
            readColumnSpellings();
        }
    }

    QString providerName() const override { return QStringLiteral("ODBC"); }

    detail::ExecuteResult execute(const QString& sql) override {
        return watchingTheLink([&] { return run(dialect(sql), postgreSql_ ? &sql : nullptr); });
    }

    long executeWithParameters(const QString& sql, const std::vector<Value>& parameters) override {
        return watchingTheLink([&] { return runWithParameters(dialect(sql), parameters); });
    }

    void beginTransaction() override {
        watchingTheLink([&] { startTransaction(); });
    }

    void commit() override {
        watchingTheLink([&] { endTransaction(SQL_COMMIT); });
    }
    void rollback() override {
        watchingTheLink([&] { endTransaction(SQL_ROLLBACK); });
    }
    bool inTransaction() const override { return inTransaction_; }

    void setCommandTimeout(long seconds) override {
        timeout_ = seconds;
        if (postgreSql_)
            waitForLocks(seconds);
    }

    void setIsolationLevel(long adoLevel) override {
        SQLULEN level = SQL_TXN_READ_COMMITTED;
        if (adoLevel == adXactReadUncommitted)
            level = SQL_TXN_READ_UNCOMMITTED;
        else if (adoLevel == adXactRepeatableRead)
            level = SQL_TXN_REPEATABLE_READ;
        else if (adoLevel == adXactSerializable)
            level = SQL_TXN_SERIALIZABLE;
        check(SQLSetConnectAttr(connection_, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(level), 0),
              SQL_HANDLE_DBC, connection_, "SQLSetConnectAttr");
    }

    void setDefaultDatabase(const QString& name) override {
        check(SQLSetConnectAttrW(connection_, SQL_ATTR_CURRENT_CATALOG, const_cast<SQLWCHAR*>(wide(name)),
                                 SQL_NTS),
              SQL_HANDLE_DBC, connection_, "SQLSetConnectAttr");
    }

    QString defaultDatabase() const override {
        SQLWCHAR buffer[256] = {};
        SQLINTEGER length = 0;
        if (!ok(SQLGetConnectAttrW(connection_, SQL_ATTR_CURRENT_CATALOG, buffer, sizeof(buffer), &length)))
            return {};
        return fromWide(buffer, std::min<qsizetype>(length / 2, 255));
    }

    std::vector<detail::SchemaTable> tables() override {
        return watchingTheLink([&] { return listTables(); });
    }

    std::vector<detail::SchemaColumn> columns(const QString& table) override {
        return watchingTheLink([&] { return listColumns(table); });
    }

    std::vector<QString> primaryKey(const QString& table) override {
        return watchingTheLink([&] { return keyOf(table); });
    }

private:
    // On PostgreSQL a writer waits for another workstation's lock as on the embedded database:
    // the command time-out, at most five seconds, then the lock time-out (1222) that the program
    // answers with its retry dialog. The wait ends a little before the command's own time-out,
    // so that a statement held by a lock fails as held by a lock. A session that cannot take the
    // setting has lost its link: its next statement reports that.
    void waitForLocks(long seconds) {
        const long milliseconds = seconds <= 0 || seconds > 5 ? 5000 : seconds * 1000 - 200;
        try {
            run(QStringLiteral("SET lock_timeout = %1").arg(milliseconds));
        } catch (const detail::ProviderFailure&) {
        }
    }

    // The schema's spellings of the column names, read once per connection. A database made before
    // the scripts recorded them, or a user who may not read them, leaves the names as the server
    // gives them; the table is looked for first, so that no failed statement reaches the server.
    void readColumnSpellings() {
        try {
            const QString table = QString::fromLatin1(pgsql::columnSpellingsTable);
            if (!rowsOf(QStringLiteral("SELECT 1 WHERE to_regclass('%1') IS NOT NULL").arg(table), 1).empty())
                for (const Row& row : rowsOf(QStringLiteral("SELECT tabla, columna FROM %1").arg(table), 2))
                    spellings_.add(text(row[0]), text(row[1]));
        } catch (const detail::ProviderFailure&) {
        }
    }

    std::vector<Row> rowsOf(const QString& sql, std::size_t count) {
        auto statement = newStatement();
        check(SQLExecDirectW(statement->handle, const_cast<SQLWCHAR*>(wide(sql)), SQL_NTS), SQL_HANDLE_STMT,
              statement->handle, "SQLExecDirect");
        const std::vector<Column> columns = textColumns(count);
        std::vector<Row> rows;
        Row row;
        while (fetchRow(statement->handle, columns, row))
            rows.push_back(row);
        return rows;
    }

    QString dialect(const QString& sql) const { return postgreSql_ ? pgsql::rewriteSql(sql) : sql; }

    // A failure on a link the server or the network dropped is reported as SQL Server reports it
    // (native error 11, SQLSTATE 08S01, "unspecified failure"), whatever the driver says, so that
    // data access recognises the lost connection and opens it again. PostgreSQL's other failures
    // take SQL Server's numbers (pg_errors.h).
    template <typename Call> auto watchingTheLink(Call&& call) -> decltype(call()) {
        try {
            return call();
        } catch (const detail::ProviderFailure& failure) {
            if (!linkLost(failure.records())) {
                if (postgreSql_)
                    throw pgsql::asSqlServer(failure);
                throw;
            }
            std::vector<Error> records = failure.records();
            if (records.empty())
                records.push_back(Error{errors::ProviderFailure, 0, QString(),
                                        QStringLiteral("The link to the server was lost."), odbcSource});
            records.front().NativeError = NativeLinkLost;
            records.front().SQLState = QStringLiteral("08S01");
            for (Error& record : records)
                record.Number = errors::ProviderFailure;
            throw detail::ProviderFailure(errors::ProviderFailure, std::move(records));
        }
    }

    // The driver says so through a connection-class SQLSTATE (08xxx) or the connection's dead flag.
    bool linkLost(const std::vector<Error>& records) const {
        for (const Error& record : records)
            if (record.SQLState.startsWith(QLatin1String("08")) ||
                (postgreSql_ && pgsql::endsTheSession(record.SQLState)))
                return true;
        SQLUINTEGER dead = SQL_CD_FALSE;
        return ok(SQLGetConnectAttr(connection_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
               dead == SQL_CD_TRUE;
    }

    static constexpr long NativeLinkLost = 11;

    // Runs a statement or a batch and reads every one of its results to the end: a connection
    // serves one result at a time, and the program runs other statements while its recordsets
    // are open. The first result with columns is kept. A failure met in any result (SQL Server
    // reports an error of a batch's later statement only when its result is reached) raises every
    // diagnostic record gathered so far, the notices of the earlier results first.
    // On PostgreSQL, `written` is the statement as the program wrote it, whose letter case the
    // result's column names take back (pgsql::namesAsWritten); the names it does not write take
    // the schema's spelling (pgsql::ColumnSpellings).
    detail::ExecuteResult run(const QString& sql, const QString* written = nullptr) {
        auto statement = newStatement();
        std::vector<Error> notices;
        auto keepNotices = [&](SQLRETURN rc) {
            if (rc == SQL_SUCCESS_WITH_INFO)
                for (Error& record : diagnostics(SQL_HANDLE_STMT, statement->handle))
                    notices.push_back(std::move(record));
        };
        try {
            const SQLRETURN rc = SQLExecDirectW(statement->handle, const_cast<SQLWCHAR*>(wide(sql)), SQL_NTS);
            if (!ok(rc) && rc != SQL_NO_DATA)
                fail(SQL_HANDLE_STMT, statement->handle, "SQLExecDirect");
            keepNotices(rc);
            detail::ExecuteResult result;
            for (;;) {
                std::vector<Column> columns = describeAll(statement->handle);
                if (written && !columns.empty()) {
                    QStringList names;
                    for (const Column& column : columns)
                        names.append(column.name);
                    names = pgsql::namesAsWritten(*written, names, [&](qsizetype i) {
                        const Column& column = columns[static_cast<std::size_t>(i)];
                        return spellings_.spell(column.name, column.baseTable);
                    });
                    for (std::size_t i = 0; i < columns.size(); ++i)
                        columns[i].name = names.at(static_cast<qsizetype>(i));
                }
                if (!columns.empty()) {
                    std::vector<Row> rows = readAllRows(statement->handle, columns);
                    if (!result.cursor)
                        result.cursor =
                            std::make_unique<detail::MemoryCursor>(std::move(columns), std::move(rows));
                } else {
                    SQLLEN count = -1;
                    if (ok(SQLRowCount(statement->handle, &count)) && count >= 0)
                        result.affected = std::max(result.affected, 0L) + static_cast<long>(count);
                }
                const SQLRETURN more = SQLMoreResults(statement->handle);
                if (more == SQL_NO_DATA)
                    break;
                if (!ok(more))
                    fail(SQL_HANDLE_STMT, statement->handle, "SQLMoreResults");
                keepNotices(more);
            }
            return result;
        } catch (const detail::ProviderFailure& failure) {
            if (notices.empty())
                throw;
            for (const Error& record : failure.records())
                notices.push_back(record);
            throw detail::ProviderFailure(failure.number(), std::move(notices));
        }
    }

    long runWithParameters(const QString& sql, const std::vector<Value>& parameters) {
        auto statement = newStatement();
        check(SQLPrepareW(statement->handle, const_cast<SQLWCHAR*>(wide(sql)), SQL_NTS), SQL_HANDLE_STMT,
              statement->handle, "SQLPrepare");
        BoundParameters bound;
        bindAll(statement->handle, parameters, bound);
        const SQLRETURN rc = SQLExecute(statement->handle);
        if (!ok(rc) && rc != SQL_NO_DATA)
            fail(SQL_HANDLE_STMT, statement->handle, "SQLExecute");
        SQLLEN count = 0;
        if (rc == SQL_NO_DATA)
            return 0;
        check(SQLRowCount(statement->handle, &count), SQL_HANDLE_STMT, statement->handle, "SQLRowCount");
        return static_cast<long>(count);
    }

    void startTransaction() {
        if (inTransaction_)
            return;
        check(SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              SQL_HANDLE_DBC, connection_, "SQLSetConnectAttr");
        inTransaction_ = true;
    }

    std::vector<detail::SchemaTable> listTables() {
        auto statement = newStatement();
        const QString types = QStringLiteral("TABLE,VIEW,SYSTEM TABLE");
        check(SQLTablesW(statement->handle, nullptr, 0, nullptr, 0, nullptr, 0,
                         const_cast<SQLWCHAR*>(wide(types)), SQL_NTS),
              SQL_HANDLE_STMT, statement->handle, "SQLTables");
        std::vector<detail::SchemaTable> found;
        const std::vector<Column> columns = textColumns(5);
        Row row;
        while (fetchRow(statement->handle, columns, row))
            found.push_back(detail::SchemaTable{text(row[0]), text(row[1]), text(row[2]), text(row[3])});
        return found;
    }

    std::vector<detail::SchemaColumn> listColumns(const QString& table) {
        // Catalogue names may be folded (PostgreSQL keeps them in small letters): ask as given,
        // then for every table, and keep the ones whose name matches without regard to case.
        auto found = columnsOf(table);
        if (found.empty() && !table.isEmpty()) {
            for (auto& column : columnsOf(QString()))
                if (column.table.compare(table, Qt::CaseInsensitive) == 0)
                    found.push_back(std::move(column));
        }
        return found;
    }

    std::vector<QString> keyOf(const QString& table) {
        QString name = QString(table).remove(u'[').remove(u']').remove(u'"');
        name = name.mid(name.lastIndexOf(u'.') + 1);
        for (const QString& candidate : {name, name.toLower(), name.toUpper()}) {
            auto key = primaryKeyOf(candidate);
            if (!key.empty())
                return key;
        }
        return {};
    }

    static QString text(const Value& value) { return value.isNull() ? QString() : value.toText(); }

    static std::vector<Column> textColumns(std::size_t count) {
        return std::vector<Column>(count, Column{QString(), adVarWChar, 255, 0, 0, {}, {}});
    }

    std::vector<detail::SchemaColumn> columnsOf(const QString& table) {
        auto statement = newStatement();
        check(SQLColumnsW(statement->handle, nullptr, 0, nullptr, 0,
                          table.isEmpty() ? nullptr : const_cast<SQLWCHAR*>(wide(table)),
                          table.isEmpty() ? 0 : SQL_NTS, nullptr, 0),
              SQL_HANDLE_STMT, statement->handle, "SQLColumns");
        std::vector<Column> columns = textColumns(18);
        // DATA_TYPE, COLUMN_SIZE, DECIMAL_DIGITS, NULLABLE, ORDINAL_POSITION are numbers.
        for (std::size_t i : {4u, 6u, 8u, 10u, 16u})
            columns[i].type = adInteger;
        SQLSMALLINT count = 0;
        SQLNumResultCols(statement->handle, &count);
        columns.resize(std::min<std::size_t>(columns.size(), static_cast<std::size_t>(count)));
        std::vector<detail::SchemaColumn> found;
        Row row;
        while (fetchRow(statement->handle, columns, row)) {
            detail::SchemaColumn column;
            column.catalog = text(row[0]);
            column.schema = text(row[1]);
            column.table = text(row[2]);
            column.name = text(row[3]);
            column.ordinal = row.size() > 16 && !row[16].isNull() ? row[16].toLong() : 0;
            column.nullable = row[10].isNull() || row[10].toLong() != SQL_NO_NULLS;
            column.column = typeOfCatalogColumn(row);
            found.push_back(std::move(column));
        }
        return found;
    }

    static Column typeOfCatalogColumn(const Row& row) {
        const int sqlType = row[4].isNull() ? SQL_VARCHAR : row[4].toLong();
        const QString typeName = text(row[5]).toLower();
        const long size = row[6].isNull() ? 0 : row[6].toLong();
        const int digits = row[8].isNull() ? 0 : row[8].toLong();
        Column column;
        column.name = text(row[3]);
        setAdoType(column, sqlType, typeName, size, digits);
        return column;
    }

    std::vector<QString> primaryKeyOf(const QString& table) {
        auto statement = newStatement();
        check(SQLPrimaryKeysW(statement->handle, nullptr, 0, nullptr, 0, const_cast<SQLWCHAR*>(wide(table)),
                              SQL_NTS),
              SQL_HANDLE_STMT, statement->handle, "SQLPrimaryKeys");
        std::vector<Column> columns = textColumns(6);
        columns[4].type = adInteger;
        std::vector<std::pair<long, QString>> key;
        Row row;
        while (fetchRow(statement->handle, columns, row))
            key.emplace_back(row[4].isNull() ? 0 : row[4].toLong(), text(row[3]));
        std::sort(key.begin(), key.end());
        std::vector<QString> names;
        for (auto& [order, name] : key)
            names.push_back(name);
        return names;
    }

    std::unique_ptr<StatementHandle> newStatement() {
        auto statement = std::make_unique<StatementHandle>(connection_);
        if (timeout_ > 0)
            SQLSetStmtAttr(statement->handle, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeout_),
                           0);
        return statement;
    }

    void endTransaction(SQLSMALLINT completion) {
        if (!inTransaction_) {
            const bool isCommit = completion == SQL_COMMIT;
            throw detail::ProviderFailure(
                errors::CommandFailed,
                {Error{errors::CommandFailed, isCommit ? 3902 : 3903, QStringLiteral("25000"),
                       isCommit
                           ? QStringLiteral(
                                 "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.")
                           : QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN "
                                            "TRANSACTION."),
                       odbcSource}});
        }
        const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, connection_, completion);
        inTransaction_ = false;
        SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                          0);
        if (!ok(rc))
            fail(SQL_HANDLE_DBC, connection_, "SQLEndTran");
    }

    SQLHENV environment_ = SQL_NULL_HENV;
    SQLHDBC connection_ = SQL_NULL_HDBC;
    bool inTransaction_ = false;
    long timeout_ = 0;
    bool postgreSql_ = false;
    pgsql::ColumnSpellings spellings_;
};

} // namespace

} // namespace ado::odbc

namespace ado::odbc {

namespace {
// Every date the server sends becomes a local QDateTime, made through the C library's mktime.
// With TZ unset, glibc checks /etc/localtime on every such call (a file-system lookup per date
// value, most of the time spent reading a result with dates). Naming that same file in TZ keeps
// the zone and its rules and checks it once. Not done when TZ is set or the file is missing.
void nameTheLocalZoneOnce() {
#ifdef Q_OS_LINUX
    static const bool done = [] {
        if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
            return false;
        qputenv("TZ", ":/etc/localtime");
        return true;
    }();
    static_cast<void>(done);
#endif
}
} // namespace

} // namespace ado::odbc

namespace ado::detail {

std::unique_ptr<Session> openOdbcSession(const QString& connectionString, const QString& userId,
                                         const QString& password) {
    const bool postgreSql = odbc::namesPostgreSql(connectionString);
    const QString odbcString = odbc::toOdbcConnectionString(
        connectionString, userId, password, odbc::configuredSqlServerDriver(), odbc::configuredOracleDriver(),
        postgreSql ? odbc::configuredPostgreSqlDriver() : QString());
    odbc::nameTheLocalZoneOnce();
    auto session = std::make_unique<odbc::OdbcSession>(postgreSql);
    session->connect(odbcString);
    return session;
}

} // namespace ado::detail
