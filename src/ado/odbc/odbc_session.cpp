#include "odbc_session.h"

#include "ado/constants.h"
#include "odbc_connection_string.h"

#include <sql.h>
#include <sqlext.h>

#include <QDateTime>

#include <memory>

namespace ado::odbc {

namespace {

using detail::Column;
using detail::Row;
using platform::Value;

const QString odbcSource = QStringLiteral("Brelkato ODBC Provider");

const SQLWCHAR* wide(const QString& text) {
    return reinterpret_cast<const SQLWCHAR*>(text.utf16());
}

QString fromWide(const SQLWCHAR* text, qsizetype length) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// The ADO error number for a diagnostic, by its SQLSTATE.
long adoNumberFor(const QString& state) {
    if (state.startsWith(QLatin1String("23")))
        return errors::IntegrityViolation;
    if (state == u"42S02" || state == u"42P01")
        return errors::ObjectNotFound;
    if (state.startsWith(QLatin1String("42")) || state.startsWith(QLatin1String("37")))
        return errors::CommandFailed;
    if (state == u"22001")
        return errors::DataOverflow;
    if (state == u"HYT00" || state == u"HYT01")
        return errors::Timeout;
    return errors::ProviderFailure;
}

// Every diagnostic record of the handle, in order.
std::vector<Error> diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::vector<Error> records;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[4096] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, message,
                                            static_cast<SQLSMALLINT>(std::size(message)), &length);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        const QString sqlState = fromWide(state, 5);
        const qsizetype shown = std::min<qsizetype>(length, static_cast<qsizetype>(std::size(message)) - 1);
        records.push_back(Error{adoNumberFor(sqlState), static_cast<long>(native), sqlState,
                                fromWide(message, shown), odbcSource});
    }
    return records;
}

[[noreturn]] void fail(SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    std::vector<Error> records = diagnostics(type, handle);
    if (records.empty())
        records.push_back(Error{errors::ProviderFailure, 0, QStringLiteral("HY000"),
                                QStringLiteral("ODBC call %1 failed.").arg(QLatin1String(what)), odbcSource});
    // The first record that is an error (not a warning) decides the number.
    long number = records.front().Number;
    for (const Error& record : records)
        if (!record.SQLState.startsWith(QLatin1String("01"))) {
            number = record.Number;
            break;
        }
    throw detail::ProviderFailure(number, std::move(records));
}

bool ok(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    if (!ok(rc) && rc != SQL_NO_DATA)
        fail(type, handle, what);
}

struct StatementHandle {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    explicit StatementHandle(SQLHDBC connection) {
        if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle)))
            fail(SQL_HANDLE_DBC, connection, "SQLAllocHandle");
    }
    ~StatementHandle() {
        if (handle != SQL_NULL_HSTMT) {
            SQLFreeStmt(handle, SQL_CLOSE);
            SQLFreeHandle(SQL_HANDLE_STMT, handle);
        }
    }
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
};

QString columnText(SQLHSTMT statement, SQLUSMALLINT column, SQLUSMALLINT field) {
    SQLWCHAR buffer[512] = {};
    SQLSMALLINT length = 0;
    if (!ok(SQLColAttributeW(statement, column, field, buffer, sizeof(buffer), &length, nullptr)))
        return {};
    return fromWide(buffer, std::min<qsizetype>(length / static_cast<SQLSMALLINT>(sizeof(SQLWCHAR)), 511));
}

Column describe(SQLHSTMT statement, SQLUSMALLINT index) {
    SQLWCHAR name[512] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    if (!ok(SQLDescribeColW(statement, index, name, static_cast<SQLSMALLINT>(std::size(name)), &nameLength,
                            &sqlType, &size, &digits, &nullable)))
        fail(SQL_HANDLE_STMT, statement, "SQLDescribeCol");
    Column column;
    column.name = fromWide(name, std::min<qsizetype>(nameLength, 511));
    const QString typeName = columnText(statement, index, SQL_DESC_TYPE_NAME).toLower();
    column.baseTable = columnText(statement, index, SQL_DESC_BASE_TABLE_NAME);
    column.baseColumn = columnText(statement, index, SQL_DESC_BASE_COLUMN_NAME);
    const long length = static_cast<long>(std::min<SQLULEN>(size, 2147483647));
    switch (sqlType) {
    case SQL_CHAR:
        column = {column.name, adChar, length, 0, 0, column.baseTable, column.baseColumn};
        break;
    case SQL_VARCHAR:
        column = {column.name, adVarChar, length, 0, 0, column.baseTable, column.baseColumn};
        break;
    case SQL_LONGVARCHAR:
        column = {column.name, adLongVarChar, length, 0, 0, column.baseTable, column.baseColumn};
        break;
    case SQL_WCHAR:
        column = {column.name, adWChar, length, 0, 0, column.baseTable, column.baseColumn};
        break;
    case SQL_WVARCHAR:
        column = {column.name, adVarWChar, length, 0, 0, column.baseTable, column.baseColumn};
        break;
    case SQL_WLONGVARCHAR:
        column = {column.name, adLongVarWChar, length, 0, 0, column.baseTable, column.baseColumn};
        break;
    case SQL_INTEGER:
        column = {column.name, adInteger, 4, 10, 0, column.baseTable, column.baseColumn};
        break;
    case SQL_SMALLINT:
        column = {column.name, adSmallInt, 2, 5, 0, column.baseTable, column.baseColumn};
        break;
    case SQL_TINYINT:
        column = {column.name, adUnsignedTinyInt, 1, 3, 0, column.baseTable, column.baseColumn};
        break;
    case SQL_BIGINT:
        column = {column.name, adBigInt, 8, 19, 0, column.baseTable, column.baseColumn};
        break;
    case SQL_BIT:
        column = {column.name, adBoolean, 2, 0, 0, column.baseTable, column.baseColumn};
        break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        if (typeName.contains(QLatin1String("money")))
            column = {column.name, adCurrency, 8, 19, 4, column.baseTable, column.baseColumn};
        else
            column = {column.name,      adNumeric,        19, static_cast<int>(size), digits,
                      column.baseTable, column.baseColumn};
        break;
    case SQL_REAL:
        column = {column.name, adSingle, 4, 7, 0, column.baseTable, column.baseColumn};
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        if (typeName.contains(QLatin1String("money")))
            column = {column.name, adCurrency, 8, 19, 4, column.baseTable, column.baseColumn};
        else
            column = {column.name, adDouble, 8, 15, 0, column.baseTable, column.baseColumn};
        break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME:
        column = {column.name, adDBTimeStamp, 16, 23, digits, column.baseTable, column.baseColumn};
        break;
    case SQL_TYPE_DATE:
        column = {column.name, adDBDate, 6, 10, 0, column.baseTable, column.baseColumn};
        break;
    case SQL_TYPE_TIME:
        column = {column.name, adDBTime, 6, 8, 0, column.baseTable, column.baseColumn};
        break;
    case SQL_GUID:
        column = {column.name, adGUID, 16, 0, 0, column.baseTable, column.baseColumn};
        break;
    case SQL_BINARY:
        column = {column.name, adBinary, length, 0, 0, column.baseTable, column.baseColumn};
        break;
    case SQL_VARBINARY:
        column = {column.name, adVarBinary, length, 0, 0, column.baseTable, column.baseColumn};
        break;
    case SQL_LONGVARBINARY:
        column = {column.name, adLongVarBinary, length, 0, 0, column.baseTable, column.baseColumn};
        break;
    default:
        column = {column.name, adVarWChar, length, 0, 0, column.baseTable, column.baseColumn};
        break;
    }
    return column;
}

// Reads one column of the current row as the value kind of its ADO type.
Value readValue(SQLHSTMT statement, SQLUSMALLINT index, int type) {
    SQLLEN indicator = 0;
    auto get = [&](SQLSMALLINT cType, void* buffer, SQLLEN size) {
        const SQLRETURN rc = SQLGetData(statement, index, cType, buffer, size, &indicator);
        if (!ok(rc))
            fail(SQL_HANDLE_STMT, statement, "SQLGetData");
        return indicator != SQL_NULL_DATA;
    };
    switch (type) {
    case adInteger:
    case adSmallInt:
    case adUnsignedTinyInt:
    case adBigInt: {
        SQLBIGINT number = 0;
        if (!get(SQL_C_SBIGINT, &number, sizeof(number)))
            return Value::null();
        if (type == adSmallInt || type == adUnsignedTinyInt)
            return Value::fromInteger(static_cast<std::int16_t>(number));
        if (number >= INT32_MIN && number <= INT32_MAX)
            return Value::fromLong(static_cast<std::int32_t>(number));
        return Value::fromDouble(static_cast<double>(number));
    }
    case adBoolean: {
        unsigned char bit = 0;
        if (!get(SQL_C_BIT, &bit, sizeof(bit)))
            return Value::null();
        return Value::fromBoolean(bit != 0);
    }
    case adDouble:
    case adSingle: {
        double number = 0;
        if (!get(SQL_C_DOUBLE, &number, sizeof(number)))
            return Value::null();
        return Value::fromDouble(number);
    }
    case adNumeric:
    case adCurrency: {
        char text[64] = {};
        if (!get(SQL_C_CHAR, text, sizeof(text)))
            return Value::null();
        bool parsed = false;
        QString digits = QString::fromLatin1(text).trimmed();
        digits.remove(u'$').remove(u',');
        const double number = digits.toDouble(&parsed);
        if (!parsed)
            return Value(QString::fromLatin1(text));
        return type == adCurrency ? Value::fromCurrency(platform::Currency::fromDouble(number))
                                  : Value::fromDecimal(number);
    }
    case adDBTimeStamp:
    case adDBDate:
    case adDBTime: {
        SQL_TIMESTAMP_STRUCT stamp{};
        if (!get(SQL_C_TYPE_TIMESTAMP, &stamp, sizeof(stamp)))
            return Value::null();
        QDate date(stamp.year, stamp.month, stamp.day);
        if (type == adDBTime)
            date = QDate(1899, 12, 30);
        return Value::fromDate(QDateTime(
            date, QTime(stamp.hour, stamp.minute, stamp.second, static_cast<int>(stamp.fraction / 1000000))));
    }
    default: {
        QString text;
        SQLWCHAR buffer[2048];
        for (;;) {
            const SQLRETURN rc =
                SQLGetData(statement, index, SQL_C_WCHAR, buffer, sizeof(buffer), &indicator);
            if (rc == SQL_NO_DATA)
                break;
            if (!ok(rc))
                fail(SQL_HANDLE_STMT, statement, "SQLGetData");
            if (indicator == SQL_NULL_DATA)
                return Value::null();
            const qsizetype capacity = static_cast<qsizetype>(std::size(buffer)) - 1;
            const qsizetype got = indicator == SQL_NO_TOTAL || indicator / 2 > capacity
                                      ? capacity
                                      : static_cast<qsizetype>(indicator / 2);
            text += fromWide(buffer, got);
            if (rc == SQL_SUCCESS)
                break;
        }
        return Value(text);
    }
    }
}

std::vector<Column> describeAll(SQLHSTMT statement) {
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(statement, &count), SQL_HANDLE_STMT, statement, "SQLNumResultCols");
    std::vector<Column> columns;
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i)
        columns.push_back(describe(statement, i));
    return columns;
}

// Reads the next row; false at the end.
bool fetchRow(SQLHSTMT statement, const std::vector<Column>& columns, Row& row) {
    const SQLRETURN rc = SQLFetch(statement);
    if (rc == SQL_NO_DATA)
        return false;
    if (!ok(rc))
        fail(SQL_HANDLE_STMT, statement, "SQLFetch");
    row.clear();
    row.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
        row.push_back(readValue(statement, static_cast<SQLUSMALLINT>(i + 1), columns[i].type));
    return true;
}

// Parameters kept alive until the statement ran.
struct BoundParameters {
    std::vector<QString> texts;
    std::vector<QByteArray> numbers;
    std::vector<SQLBIGINT> integers;
    std::vector<double> doubles;
    std::vector<unsigned char> bits;
    std::vector<SQL_TIMESTAMP_STRUCT> stamps;
    std::vector<SQLLEN> indicators;
};

void bindAll(SQLHSTMT statement, const std::vector<Value>& values, BoundParameters& bound) {
    const std::size_t n = values.size();
    bound.texts.reserve(n);
    bound.numbers.reserve(n);
    bound.integers.reserve(n);
    bound.doubles.reserve(n);
    bound.bits.reserve(n);
    bound.stamps.reserve(n);
    bound.indicators.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Value& value = values[i];
        const auto position = static_cast<SQLUSMALLINT>(i + 1);
        SQLLEN* indicator = &bound.indicators[i];
        SQLRETURN rc = SQL_SUCCESS;
        switch (value.kind()) {
        case Value::Kind::Boolean:
            bound.bits.push_back(value.toBoolean() ? 1 : 0);
            rc = SQLBindParameter(statement, position, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0,
                                  &bound.bits.back(), 0, indicator);
            break;
        case Value::Kind::Integer:
        case Value::Kind::Long:
            bound.integers.push_back(value.toLong());
            rc = SQLBindParameter(statement, position, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_INTEGER, 10, 0,
                                  &bound.integers.back(), 0, indicator);
            break;
        case Value::Kind::Double:
            bound.doubles.push_back(value.toDouble());
            rc = SQLBindParameter(statement, position, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                                  &bound.doubles.back(), 0, indicator);
            break;
        case Value::Kind::Decimal:
        case Value::Kind::Currency: {
            bound.numbers.push_back(QByteArray::number(value.toDouble(), 'f', 4));
            *indicator = bound.numbers.back().size();
            rc = SQLBindParameter(statement, position, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 19, 4,
                                  bound.numbers.back().data(), bound.numbers.back().size(), indicator);
            break;
        }
        case Value::Kind::Date: {
            const QDateTime date = value.toDate();
            SQL_TIMESTAMP_STRUCT stamp{};
            stamp.year = static_cast<SQLSMALLINT>(date.date().year());
            stamp.month = static_cast<SQLUSMALLINT>(date.date().month());
            stamp.day = static_cast<SQLUSMALLINT>(date.date().day());
            stamp.hour = static_cast<SQLUSMALLINT>(date.time().hour());
            stamp.minute = static_cast<SQLUSMALLINT>(date.time().minute());
            stamp.second = static_cast<SQLUSMALLINT>(date.time().second());
            stamp.fraction = static_cast<SQLUINTEGER>(date.time().msec()) * 1000000u;
            bound.stamps.push_back(stamp);
            rc = SQLBindParameter(statement, position, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                                  SQL_TYPE_TIMESTAMP, 23, 3, &bound.stamps.back(), 0, indicator);
            break;
        }
        case Value::Kind::Empty:
        case Value::Kind::Null:
            *indicator = SQL_NULL_DATA;
            bound.texts.push_back(QString());
            rc = SQLBindParameter(statement, position, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0,
                                  nullptr, 0, indicator);
            break;
        case Value::Kind::Text:
            bound.texts.push_back(value.toText());
            *indicator = bound.texts.back().size() * 2;
            rc = SQLBindParameter(statement, position, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                  std::max<SQLULEN>(1, static_cast<SQLULEN>(bound.texts.back().size())), 0,
                                  const_cast<ushort*>(bound.texts.back().utf16()), *indicator, indicator);
            break;
        }
        if (!ok(rc))
            fail(SQL_HANDLE_STMT, statement, "SQLBindParameter");
    }
}

class OdbcSession final : public detail::Session {
public:
    OdbcSession() = default;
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
    }

    QString providerName() const override { return QStringLiteral("ODBC"); }

    detail::ExecuteResult execute(const QString& sql) override {
        auto statement = newStatement();
        const SQLRETURN rc = SQLExecDirectW(statement->handle, const_cast<SQLWCHAR*>(wide(sql)), SQL_NTS);
        if (!ok(rc) && rc != SQL_NO_DATA)
            fail(SQL_HANDLE_STMT, statement->handle, "SQLExecDirect");
        // A result is read whole before the next one is reached: a connection serves one result
        // at a time, and the program runs other statements while its recordsets are open.
        detail::ExecuteResult result;
        for (;;) {
            std::vector<Column> columns = describeAll(statement->handle);
            if (!columns.empty()) {
                std::vector<Row> rows;
                Row row;
                while (fetchRow(statement->handle, columns, row))
                    rows.push_back(std::move(row));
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
        }
        return result;
    }

    long executeWithParameters(const QString& sql, const std::vector<Value>& parameters) override {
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

    void beginTransaction() override {
        if (inTransaction_)
            return;
        check(SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              SQL_HANDLE_DBC, connection_, "SQLSetConnectAttr");
        inTransaction_ = true;
    }

    void commit() override { endTransaction(SQL_COMMIT); }
    void rollback() override { endTransaction(SQL_ROLLBACK); }
    bool inTransaction() const override { return inTransaction_; }

    void setCommandTimeout(long seconds) override { timeout_ = seconds; }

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

    std::vector<detail::SchemaColumn> columns(const QString& table) override {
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

    std::vector<QString> primaryKey(const QString& table) override {
        QString name = QString(table).remove(u'[').remove(u']').remove(u'"');
        name = name.mid(name.lastIndexOf(u'.') + 1);
        for (const QString& candidate : {name, name.toLower(), name.toUpper()}) {
            auto key = primaryKeyOf(candidate);
            if (!key.empty())
                return key;
        }
        return {};
    }

private:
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
        auto set = [&](int type, long definedSize, int precision = 0, int scale = 0) {
            column.type = type;
            column.definedSize = definedSize;
            column.precision = precision;
            column.scale = scale;
        };
        switch (sqlType) {
        case SQL_CHAR:
            set(adChar, size);
            break;
        case SQL_VARCHAR:
            set(adVarChar, size);
            break;
        case SQL_LONGVARCHAR:
            set(adLongVarChar, size);
            break;
        case SQL_WCHAR:
            set(adWChar, size);
            break;
        case SQL_WVARCHAR:
            set(adVarWChar, size);
            break;
        case SQL_WLONGVARCHAR:
            set(adLongVarWChar, size);
            break;
        case SQL_INTEGER:
            set(adInteger, 4, 10);
            break;
        case SQL_SMALLINT:
            set(adSmallInt, 2, 5);
            break;
        case SQL_TINYINT:
            set(adUnsignedTinyInt, 1, 3);
            break;
        case SQL_BIGINT:
            set(adBigInt, 8, 19);
            break;
        case SQL_BIT:
            set(adBoolean, 2);
            break;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            if (typeName.contains(QLatin1String("money")))
                set(adCurrency, 8, 19, 4);
            else
                set(adNumeric, 19, static_cast<int>(size), digits);
            break;
        case SQL_REAL:
            set(adSingle, 4, 7);
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            set(typeName.contains(QLatin1String("money")) ? adCurrency : adDouble, 8, 15);
            break;
        case SQL_TYPE_TIMESTAMP:
        case SQL_DATETIME:
            set(adDBTimeStamp, 16, 23);
            break;
        case SQL_TYPE_DATE:
            set(adDBDate, 6, 10);
            break;
        case SQL_TYPE_TIME:
            set(adDBTime, 6, 8);
            break;
        default:
            set(adVarWChar, size);
            break;
        }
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
};

} // namespace

} // namespace ado::odbc

namespace ado::detail {

std::unique_ptr<Session> openOdbcSession(const QString& connectionString, const QString& userId,
                                         const QString& password) {
    const QString odbcString =
        odbc::toOdbcConnectionString(connectionString, userId, password, odbc::configuredSqlServerDriver(),
                                     odbc::configuredOracleDriver());
    auto session = std::make_unique<odbc::OdbcSession>();
    session->connect(odbcString);
    return session;
}

} // namespace ado::detail
