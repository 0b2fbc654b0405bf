/*
 * Converts between ODBC result and parameter data and the program's ADO columns and platform
 * Values. Column metadata comes from SQLDescribeColW and SQLColAttributeW and is mapped to an ADO
 * type, size, precision and scale. Rows are then read either in 512-row blocks of bound column
 * arrays, when every column can be bound, or one value at a time through SQLGetData. Both paths
 * decode through the same helpers, so a value comes out alike either way. Going the other way,
 * Values are bound as input parameters into storage in BoundParameters, which must stay alive
 * until the statement has run.
 */
#include "odbc_values.h"

#include "ado/constants.h"
#include "odbc_diagnostics.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace ado::odbc {

using detail::Column;
using detail::Row;
using platform::Value;

namespace {

// Reads one string attribute of a result column. A failed call gives an empty string rather than
// an error, since these attributes only add detail to a column.
QString columnText(SQLHSTMT statement, SQLUSMALLINT column, SQLUSMALLINT field) {
    SQLWCHAR buffer[512] = {};
    SQLSMALLINT length = 0;
    if (!ok(SQLColAttributeW(statement, column, field, buffer, sizeof(buffer), &length, nullptr)))
        return {};
    // SQLColAttributeW reports the length in bytes, so it is halved to UTF-16 units (20 bytes give
    // 10). A truncated attribute can report more than the buffer holds, so at most 511 units are
    // taken, leaving room for the terminator.
    return fromWide(buffer, std::min<qsizetype>(length / static_cast<SQLSMALLINT>(sizeof(SQLWCHAR)), 511));
}

// SMALLINT and TINYINT come back as a 16-bit Integer, and TINYINT's 0 to 255 fits. Other integers
// that fit 32 bits become Long. Anything larger becomes Double, so 3000000000 gives 3e9.
Value fromInteger(SQLBIGINT number, int type) {
    if (type == adSmallInt || type == adUnsignedTinyInt)
        return Value::fromInteger(static_cast<std::int16_t>(number));
    if (number >= INT32_MIN && number <= INT32_MAX)
        return Value::fromLong(static_cast<std::int32_t>(number));
    return Value::fromDouble(static_cast<double>(number));
}

// Tries a strict parse of the whole text first, with only spaces trimmed: " 12.50 " reads as 12.5.
// The check stop == end rejects trailing characters, and begin != end rejects a blank text.
Value fromNumericText(const char* text, int type) {
    // The drivers give plain C-locale digits: read them without Qt's locale-aware parser.
    const char* begin = text;
    while (*begin == ' ')
        ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && end[-1] == ' ')
        --end;
    double plain = 0;
    const auto [stop, problem] = std::from_chars(begin, end, plain);
    if (problem == std::errc() && stop == end && begin != end)
        return type == adCurrency ? Value::fromCurrency(platform::Currency::fromDouble(plain))
                                  : Value::fromDecimal(plain);
    // Money as some servers write it ("$1,234.50").
    bool parsed = false;
    // The fallback drops dollar signs and thousands separators, so "$1,234.50" becomes "1234.50"
    // and reads as 1234.5.
    QString digits = QString::fromLatin1(text).trimmed();
    digits.remove(u'$').remove(u',');
    const double number = digits.toDouble(&parsed);
    // Text that still does not parse is kept as a text Value, so the server's value is not lost.
    if (!parsed)
        return Value(QString::fromLatin1(text));
    return type == adCurrency ? Value::fromCurrency(platform::Currency::fromDouble(number))
                              : Value::fromDecimal(number);
}

// The ODBC fraction is in nanoseconds and is divided down to milliseconds, so 123456789 gives 123
// ms. For a time-only column the date is replaced by the fixed day 1899-12-30.
Value fromTimestamp(const SQL_TIMESTAMP_STRUCT& stamp, int type) {
    QDate date(stamp.year, stamp.month, stamp.day);
    if (type == adDBTime)
        date = QDate(1899, 12, 30);
    return Value::fromDate(QDateTime(
        date, QTime(stamp.hour, stamp.minute, stamp.second, static_cast<int>(stamp.fraction / 1000000))));
}

// Only the four fixed- and variable-length character types count as text. The long text types do
// not, so binding never binds them.
bool isText(int type) {
    return type == adChar || type == adVarChar || type == adWChar || type == adVarWChar;
}

// The C type and the bytes of one value of a column bound for block reading; 0 bytes when the
// column cannot be bound (long texts and binaries, texts of no declared size).
std::pair<SQLSMALLINT, SQLLEN> binding(const Column& column) {
    // Texts declared longer than 4000 characters are not bound. They are read in pieces through
    // SQLGetData instead.
    constexpr long longestBoundText = 4000;
    switch (column.type) {
    case adInteger:
    case adSmallInt:
    case adUnsignedTinyInt:
    case adBigInt:
        return {SQL_C_SBIGINT, sizeof(SQLBIGINT)};
    case adBoolean:
        return {SQL_C_BIT, sizeof(unsigned char)};
    case adDouble:
    case adSingle:
        return {SQL_C_DOUBLE, sizeof(double)};
    case adNumeric:
    case adCurrency:
        // 64 bytes of text, the same size as readValue's buffer, so both paths see the same
        // digits.
        return {SQL_C_CHAR, 64};
    case adDBTimeStamp:
    case adDBDate:
    case adDBTime:
        return {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)};
    default:
        // A width of 0 marks the column as unbindable: binaries, GUIDs, long texts, and texts of
        // unknown or large size. A single such column makes readAllRows fall back to row-by-row
        // reading.
        if (!isText(column.type) || column.definedSize <= 0 || column.definedSize > longestBoundText)
            return {SQL_C_WCHAR, 0};
        // A character beyond the 16-bit range takes two units.
        return {SQL_C_WCHAR, static_cast<SQLLEN>((column.definedSize * 2 + 1) * sizeof(SQLWCHAR))};
    }
}

// Rows in blocks of bound column arrays.
class BlockReader {
public:
    // Each SQLFetch fills up to this many rows. Each column's buffer therefore holds width × 512
    // bytes.
    static constexpr SQLULEN BlockRows = 512;

    // Sets column-wise binding, the row array size, and where the driver writes each row's status
    // and the fetched count, then binds every column. The driver keeps pointers to status_,
    // fetched_ and the buffers, which is why the object is neither copied nor assigned.
    BlockReader(SQLHSTMT statement, const std::vector<Column>& columns)
        : statement_(statement), columns_(columns), buffers_(columns.size()), indicators_(columns.size()),
          status_(BlockRows) {
        check(SQLSetStmtAttr(statement_, SQL_ATTR_ROW_BIND_TYPE,
                             reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
              SQL_HANDLE_STMT, statement_, "SQLSetStmtAttr");
        check(SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(BlockRows), 0),
              SQL_HANDLE_STMT, statement_, "SQLSetStmtAttr");
        check(SQLSetStmtAttr(statement_, SQL_ATTR_ROW_STATUS_PTR, status_.data(), 0), SQL_HANDLE_STMT,
              statement_, "SQLSetStmtAttr");
        check(SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0), SQL_HANDLE_STMT,
              statement_, "SQLSetStmtAttr");
        // widths_ is filled here, in column order, because valueAt uses it to find each row's
        // slot.
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const auto [cType, width] = binding(columns_[i]);
            widths_.push_back(width);
            // A column's values lie back to back, each width bytes long. Row r of column i starts
            // at byte width × r, the offset valueAt computes.
            buffers_[i].resize(static_cast<std::size_t>(width) * BlockRows);
            indicators_[i].resize(BlockRows);
            check(SQLBindCol(statement_, static_cast<SQLUSMALLINT>(i + 1), cType, buffers_[i].data(), width,
                             indicators_[i].data()),
                  SQL_HANDLE_STMT, statement_, "SQLBindCol");
        }
    }

    // Sets the array size back to 1 and clears the status and count pointers, so later single-row
    // fetches on this statement neither read many rows nor write into this object's freed members.
    // Return codes are ignored here.
    ~BlockReader() {
        SQLFreeStmt(statement_, SQL_UNBIND);
        SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
        SQLSetStmtAttr(statement_, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
        SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    }

    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    void readInto(std::vector<Row>& rows) {
        for (;;) {
            // Reset before each fetch, so a count left from the previous block is never reused if
            // the driver does not set it.
            fetched_ = 0;
            const SQLRETURN rc = SQLFetch(statement_);
            if (rc == SQL_NO_DATA)
                return;
            if (!ok(rc))
                fail(SQL_HANDLE_STMT, statement_, "SQLFetch");
            // Only fetched_ rows of the block are valid. A row flagged as an error goes to fail,
            // while rows marked as missing or deleted are skipped.
            for (SQLULEN r = 0; r < fetched_; ++r) {
                if (status_[r] == SQL_ROW_ERROR)
                    fail(SQL_HANDLE_STMT, statement_, "SQLFetch");
                if (status_[r] == SQL_ROW_NOROW || status_[r] == SQL_ROW_DELETED)
                    continue;
                Row row;
                row.reserve(columns_.size());
                for (std::size_t c = 0; c < columns_.size(); ++c)
                    row.push_back(valueAt(c, r));
                rows.push_back(std::move(row));
            }
        }
    }

private:
    // Decodes one bound slot exactly as readValue decodes a SQLGetData result, using the same
    // helpers. A null indicator gives a null Value whatever the type.
    Value valueAt(std::size_t column, SQLULEN row) const {
        const SQLLEN indicator = indicators_[column][row];
        if (indicator == SQL_NULL_DATA)
            return Value::null();
        const char* data = buffers_[column].data() + static_cast<std::size_t>(widths_[column]) * row;
        const int type = columns_[column].type;
        switch (type) {
        case adInteger:
        case adSmallInt:
        case adUnsignedTinyInt:
        case adBigInt: {
            SQLBIGINT number = 0;
            std::memcpy(&number, data, sizeof(number));
            return fromInteger(number, type);
        }
        case adBoolean:
            return Value::fromBoolean(*data != 0);
        case adDouble:
        case adSingle: {
            double number = 0;
            std::memcpy(&number, data, sizeof(number));
            return Value::fromDouble(number);
        }
        case adNumeric:
        case adCurrency:
            return fromNumericText(data, type);
        case adDBTimeStamp:
        case adDBDate:
        case adDBTime: {
            SQL_TIMESTAMP_STRUCT stamp{};
            std::memcpy(&stamp, data, sizeof(stamp));
            return fromTimestamp(stamp, type);
        }
        default: {
            // The slot's capacity in units is less one for the terminator: 42 bytes give 20. The
            // indicator is the full value's byte length, so 12 bytes give 6 units. SQL_NO_TOTAL,
            // or a length past the capacity, takes the whole slot.
            const qsizetype capacity = widths_[column] / static_cast<SQLLEN>(sizeof(SQLWCHAR)) - 1;
            const qsizetype units =
                indicator == SQL_NO_TOTAL
                    ? capacity
                    : std::min<qsizetype>(indicator / static_cast<SQLLEN>(sizeof(SQLWCHAR)), capacity);
            return Value(fromWide(reinterpret_cast<const SQLWCHAR*>(data), units));
        }
        }
    }

    SQLHSTMT statement_;
    // A reference to the caller's columns, so that vector must outlive the reader. readAllRows
    // keeps it alive for the reader's whole scope.
    const std::vector<Column>& columns_;
    std::vector<std::vector<char>> buffers_;
    std::vector<std::vector<SQLLEN>> indicators_;
    std::vector<SQLLEN> widths_;
    std::vector<SQLUSMALLINT> status_;
    SQLULEN fetched_ = 0;
};

} // namespace

// Each case sets type, defined size, precision and scale together through the lambda. Any SQL type
// not listed falls to adVarWChar, so readValue reads it as text.
void setAdoType(Column& column, int sqlType, const QString& typeName, long length, int digits) {
    const auto as = [&column](int type, long definedSize, int precision, int scale) {
        column.type = type;
        column.definedSize = definedSize;
        column.precision = precision;
        column.scale = scale;
    };
    switch (sqlType) {
    case SQL_CHAR:
        as(adChar, length, 0, 0);
        break;
    case SQL_VARCHAR:
        as(adVarChar, length, 0, 0);
        break;
    case SQL_LONGVARCHAR:
        as(adLongVarChar, length, 0, 0);
        break;
    case SQL_WCHAR:
        as(adWChar, length, 0, 0);
        break;
    case SQL_WVARCHAR:
        as(adVarWChar, length, 0, 0);
        break;
    case SQL_WLONGVARCHAR:
        as(adLongVarWChar, length, 0, 0);
        break;
    case SQL_INTEGER:
        as(adInteger, 4, 10, 0);
        break;
    case SQL_SMALLINT:
        as(adSmallInt, 2, 5, 0);
        break;
    case SQL_TINYINT:
        as(adUnsignedTinyInt, 1, 3, 0);
        break;
    case SQL_BIGINT:
        as(adBigInt, 8, 19, 0);
        break;
    case SQL_BIT:
        as(adBoolean, 2, 0, 0);
        break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        // contains is case-sensitive, so typeName must be lowercase. describe lowercases it before
        // calling.
        if (typeName.contains(QLatin1String("money")))
            as(adCurrency, 8, 19, 4);
        else
            as(adNumeric, 19, static_cast<int>(length), digits);
        break;
    case SQL_REAL:
        as(adSingle, 4, 7, 0);
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        if (typeName.contains(QLatin1String("money")))
            as(adCurrency, 8, 19, 4);
        else
            as(adDouble, 8, 15, 0);
        break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME:
        as(adDBTimeStamp, 16, 23, digits);
        break;
    case SQL_TYPE_DATE:
        as(adDBDate, 6, 10, 0);
        break;
    case SQL_TYPE_TIME:
        as(adDBTime, 6, 8, 0);
        break;
    case SQL_GUID:
        as(adGUID, 16, 0, 0);
        break;
    case SQL_BINARY:
        as(adBinary, length, 0, 0);
        break;
    case SQL_VARBINARY:
        as(adVarBinary, length, 0, 0);
        break;
    case SQL_LONGVARBINARY:
        as(adLongVarBinary, length, 0, 0);
        break;
    default:
        as(adVarWChar, length, 0, 0);
        break;
    }
}

Column describe(SQLHSTMT statement, SQLUSMALLINT index) {
    SQLWCHAR name[512] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    // SQLDescribeColW takes the name buffer's length in characters, hence std::size.
    // SQLColAttributeW in columnText takes bytes, hence sizeof there.
    if (!ok(SQLDescribeColW(statement, index, name, static_cast<SQLSMALLINT>(std::size(name)), &nameLength,
                            &sqlType, &size, &digits, &nullable)))
        fail(SQL_HANDLE_STMT, statement, "SQLDescribeCol");
    Column column;
    column.name = fromWide(name, std::min<qsizetype>(nameLength, 511));
    // Lowercased so that setAdoType's money test matches whatever case the driver reports.
    const QString typeName = columnText(statement, index, SQL_DESC_TYPE_NAME).toLower();
    column.baseTable = columnText(statement, index, SQL_DESC_BASE_TABLE_NAME);
    column.baseColumn = columnText(statement, index, SQL_DESC_BASE_COLUMN_NAME);
    // The reported size is clamped so it fits a 32-bit long: a size of 4294967295 becomes
    // 2147483647.
    const long length = static_cast<long>(std::min<SQLULEN>(size, 2147483647));
    setAdoType(column, sqlType, typeName, length, digits);
    return column;
}

Value readValue(SQLHSTMT statement, SQLUSMALLINT index, int type) {
    SQLLEN indicator = 0;
    // Makes one SQLGetData call into a fixed-size buffer and hands any failure to fail. It returns
    // false when the value is NULL, which each case turns into a null Value.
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
        return fromInteger(number, type);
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
        return fromNumericText(text, type);
    }
    case adDBTimeStamp:
    case adDBDate:
    case adDBTime: {
        SQL_TIMESTAMP_STRUCT stamp{};
        if (!get(SQL_C_TYPE_TIMESTAMP, &stamp, sizeof(stamp)))
            return Value::null();
        return fromTimestamp(stamp, type);
    }
    default: {
        QString text;
        // Every type not handled above, texts included, is read as wide text in pieces of up to
        // 2047 units.
        SQLWCHAR buffer[2048];
        for (;;) {
            const SQLRETURN rc =
                SQLGetData(statement, index, SQL_C_WCHAR, buffer, sizeof(buffer), &indicator);
            // SQL_NO_DATA on a later call means the previous piece ended the value. On the first
            // call it leaves an empty text.
            if (rc == SQL_NO_DATA)
                break;
            if (!ok(rc))
                fail(SQL_HANDLE_STMT, statement, "SQLGetData");
            if (indicator == SQL_NULL_DATA)
                return Value::null();
            const qsizetype capacity = static_cast<qsizetype>(std::size(buffer)) - 1;
            // The indicator gives the bytes still left, halved to units. When more remains than
            // the buffer holds, the buffer is full less its terminator. A value of 5000 units
            // arrives as 2047, 2047 and then 906 units.
            const qsizetype got = indicator == SQL_NO_TOTAL || indicator / 2 > capacity
                                      ? capacity
                                      : static_cast<qsizetype>(indicator / 2);
            text += fromWide(buffer, got);
            // SQL_SUCCESS means this piece held the rest. A truncated piece returns
            // SQL_SUCCESS_WITH_INFO, and the loop asks again.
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
    // ODBC numbers columns from 1. A statement with no result columns gives an empty vector.
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i)
        columns.push_back(describe(statement, i));
    return columns;
}

bool fetchRow(SQLHSTMT statement, const std::vector<Column>& columns, Row& row) {
    const SQLRETURN rc = SQLFetch(statement);
    if (rc == SQL_NO_DATA)
        return false;
    if (!ok(rc))
        fail(SQL_HANDLE_STMT, statement, "SQLFetch");
    // The row is cleared and refilled, so the caller can reuse one Row across calls. Columns are
    // read in ascending order, the order SQLGetData requires of many drivers.
    row.clear();
    row.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
        row.push_back(readValue(statement, static_cast<SQLUSMALLINT>(i + 1), columns[i].type));
    return true;
}

std::vector<Row> readAllRows(SQLHSTMT statement, const std::vector<Column>& columns) {
    std::vector<Row> rows;
    // Drivers that hold the whole result (PostgreSQL's, by default) know its size already.
    SQLLEN expected = -1;
    // A failed call or a count of 0 or less leaves nothing reserved. The reservation is capped at
    // 1 << 20 (1048576) rows, so a huge count does not allocate everything up front.
    if (ok(SQLRowCount(statement, &expected)) && expected > 0)
        rows.reserve(static_cast<std::size_t>(std::min<SQLLEN>(expected, 1 << 20)));
    const bool bindable = std::all_of(columns.begin(), columns.end(),
                                      [](const Column& column) { return binding(column).second > 0; });
    if (bindable) {
        // The reader's destructor undoes the bindings when this scope ends, after the rows are
        // read.
        BlockReader reader(statement, columns);
        reader.readInto(rows);
        return rows;
    }
    Row row;
    // The moved-from row is reused safely because fetchRow clears it before refilling it.
    while (fetchRow(statement, columns, row))
        rows.push_back(std::move(row));
    return rows;
}

void bindAll(SQLHSTMT statement, const std::vector<Value>& values, BoundParameters& bound) {
    const std::size_t n = values.size();
    // Each vector is reserved to the parameter count so that push_back never reallocates. The
    // driver keeps the address of every element bound below until the statement runs, and this
    // holds only when bound starts empty.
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
            // Integer and Long values are both sent as 64-bit C integers, declared as SQL_INTEGER.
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
            // Decimal and Currency values go as text with four decimals, declared as
            // DECIMAL(19,4): 1234.5 becomes "1234.5000" with an indicator of 9.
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
            // Milliseconds become ODBC nanoseconds, so 123 ms gives 123000000, matching the
            // declared scale of 3.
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

} // namespace ado::odbc
