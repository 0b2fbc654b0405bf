#include "sqlite_values.h"

#include "ado/constants.h"
#include "declared_type.h"

#include <QDateTime>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace ado::sqlite {

using detail::Column;
using platform::Value;

namespace {

std::optional<QDateTime> parseStoredDate(const QString& text) {
    static const char* const formats[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                                          "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                                          "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
                                          // Day first, as statements that write regional dates leave them.
                                          "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy"};
    for (const char* format : formats) {
        const QDateTime parsed = QDateTime::fromString(text, QString::fromLatin1(format));
        if (parsed.isValid())
            return parsed;
    }
    return std::nullopt;
}

Value integerValue(sqlite3_int64 number) {
    if (number >= std::numeric_limits<std::int32_t>::min() &&
        number <= std::numeric_limits<std::int32_t>::max())
        return Value::fromLong(static_cast<std::int32_t>(number));
    return Value::fromDouble(static_cast<double>(number));
}

} // namespace

QString columnText(sqlite3_stmt* statement, int index) {
    // The file's own UTF-8, decoded once here (asking SQLite for UTF-16 converts it twice).
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(statement, index)) : QString();
}

namespace {
bool isAscii(const unsigned char* data, int size) {
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < size; ++i)
        if (data[i] & 0x80)
            return false;
    return true;
}
} // namespace

QString TextBuffers::text(const unsigned char* data, int size, int index) {
    if (!data || size == 0)
        return data ? QString::fromUtf8(reinterpret_cast<const char*>(data), 0) : QString();
    QString& buffer = buffers_[static_cast<std::size_t>(index)];
    const qsizetype room = utf8_.requiredSpace(size);
    if (!buffer.isDetached() || buffer.capacity() < room) {
        buffer = QString(room, Qt::Uninitialized);
        buffer.resize(size); // the capacity stays, for the texts of the rows to come
    } else if (buffer.size() != size) {
        buffer.resize(size);
    }
    if (isAscii(data, size)) {
        // Most codes and descriptions: widened here, byte by byte.
        auto* out = reinterpret_cast<char16_t*>(buffer.data());
        for (int i = 0; i < size; ++i)
            out[i] = data[i];
    } else {
        buffer.resize(room);
        const QChar* end =
            utf8_.appendToBuffer(buffer.data(), QByteArrayView(reinterpret_cast<const char*>(data), size));
        buffer.resize(end - buffer.constData());
    }
    return buffer;
}

Value readValue(sqlite3_stmt* statement, int index, int adoType, TextBuffers* buffers) {
    switch (adoType) {
    case adChar:
    case adWChar:
    case adVarChar:
    case adVarWChar:
    case adLongVarChar:
    case adLongVarWChar:
    case adGUID:
        // Whatever the storage, a text column reads as text; SQLite gives no text for NULL.
        if (buffers) {
            const unsigned char* data = sqlite3_column_text(statement, index);
            if (!data && sqlite3_column_type(statement, index) == SQLITE_NULL)
                return Value::null();
            return Value(buffers->text(data, sqlite3_column_bytes(statement, index), index));
        }
        if (sqlite3_column_type(statement, index) == SQLITE_NULL)
            return Value::null();
        return Value(columnText(statement, index));
    default:
        break;
    }
    const int storage = sqlite3_column_type(statement, index);
    if (storage == SQLITE_NULL)
        return Value::null();
    switch (adoType) {
    case adBoolean:
        if (storage == SQLITE_TEXT) {
            const QString text = columnText(statement, index);
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return Value::fromBoolean(true);
            if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return Value::fromBoolean(false);
        }
        return Value::fromBoolean(sqlite3_column_int64(statement, index) != 0);
    case adSmallInt:
    case adUnsignedTinyInt:
    case adTinyInt:
        if (storage == SQLITE_INTEGER) {
            const auto number = sqlite3_column_int64(statement, index);
            if (number >= -32768 && number <= 32767)
                return Value::fromInteger(static_cast<std::int16_t>(number));
            return integerValue(number);
        }
        break;
    case adInteger:
    case adBigInt:
        if (storage == SQLITE_INTEGER)
            return integerValue(sqlite3_column_int64(statement, index));
        if (storage == SQLITE_FLOAT)
            return Value::fromDouble(sqlite3_column_double(statement, index));
        break;
    case adCurrency:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return Value::fromCurrency(
                platform::Currency::fromDouble(sqlite3_column_double(statement, index)));
        break;
    case adNumeric:
    case adDecimal:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return Value::fromDecimal(sqlite3_column_double(statement, index));
        break;
    case adDouble:
    case adSingle:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return Value::fromDouble(sqlite3_column_double(statement, index));
        break;
    case adDBTimeStamp:
    case adDBDate:
    case adDBTime:
        if (storage == SQLITE_TEXT) {
            if (auto date = parseStoredDate(columnText(statement, index)))
                return Value::fromDate(*date);
        }
        break;
    default:
        break;
    }
    // A value whose storage does not fit the declared type, or a column without one.
    switch (storage) {
    case SQLITE_INTEGER:
        return integerValue(sqlite3_column_int64(statement, index));
    case SQLITE_FLOAT:
        return Value::fromDouble(sqlite3_column_double(statement, index));
    default:
        return Value(columnText(statement, index));
    }
}

void bindValue(sqlite3_stmt* statement, int index, const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null:
        sqlite3_bind_null(statement, index);
        break;
    case Value::Kind::Boolean:
        sqlite3_bind_int(statement, index, value.toBoolean() ? 1 : 0);
        break;
    case Value::Kind::Integer:
    case Value::Kind::Long:
        sqlite3_bind_int64(statement, index, value.toLong());
        break;
    case Value::Kind::Double:
    case Value::Kind::Decimal:
    case Value::Kind::Currency:
        sqlite3_bind_double(statement, index, value.toDouble());
        break;
    case Value::Kind::Date: {
        const QDateTime date = value.toDate();
        const QString format = date.time().msec() != 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                       : QStringLiteral("yyyy-MM-dd HH:mm:ss");
        const QString text = date.toString(format);
        sqlite3_bind_text16(statement, index, text.utf16(), static_cast<int>(text.size() * 2),
                            SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::Text: {
        const QString text = value.toText();
        sqlite3_bind_text16(statement, index, text.utf16(), static_cast<int>(text.size() * 2),
                            SQLITE_TRANSIENT);
        break;
    }
    }
}

Column describeColumn(sqlite3_stmt* statement, int index) {
    const auto* name = static_cast<const char16_t*>(sqlite3_column_name16(statement, index));
    const char* declared = sqlite3_column_decltype(statement, index);
    Column column = columnForDeclaredType(name ? QString::fromUtf16(name) : QString(),
                                          declared ? QString::fromUtf8(declared) : QString());
    if (const char* table = sqlite3_column_table_name(statement, index))
        column.baseTable = QString::fromUtf8(table);
    if (const char* origin = sqlite3_column_origin_name(statement, index))
        column.baseColumn = QString::fromUtf8(origin);
    return column;
}

void settleType(Column& column, sqlite3_stmt* statement, int index) {
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER: {
        const auto number = sqlite3_column_int64(statement, index);
        const bool fits = number >= std::numeric_limits<std::int32_t>::min() &&
                          number <= std::numeric_limits<std::int32_t>::max();
        column.type = fits ? adInteger : adBigInt;
        column.definedSize = fits ? 4 : 8;
        column.precision = fits ? 10 : 19;
        break;
    }
    case SQLITE_FLOAT:
        column.type = adDouble;
        column.definedSize = 8;
        column.precision = 15;
        break;
    case SQLITE_TEXT: {
        // A date as the file keeps dates (GETDATE(), CONVERT(datetime, ...), MAX of a date
        // column) is a date field, as SQL Server types it.
        static const QRegularExpression storedDate(
            QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d(\.\d{1,3})?$)"));
        if (storedDate.match(columnText(statement, index)).hasMatch()) {
            column.type = adDBTimeStamp;
            column.definedSize = 16;
            column.precision = 23;
            break;
        }
        column.type = adVarChar;
        column.definedSize = 8000;
        break;
    }
    default:
        break;
    }
}

} // namespace ado::sqlite
