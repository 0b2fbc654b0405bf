#include "sqlite_values.h"

#include "ado/constants.h"
#include "declared_type.h"
#include "sqlite_errors.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>

#include <sqlite3.h>

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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
// Widens plain ASCII text into out (room for size letters); false, with out partly written, when
// a byte is not ASCII. Sixteen or eight bytes at a time where the processor has SSE2, the last
// block overlapping the one before rather than finishing letter by letter.
bool widenAscii(const unsigned char* data, int size, char16_t* out) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const auto widenSixteen = [&](int at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        if (_mm_movemask_epi8(bytes) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8), _mm_unpackhi_epi8(bytes, zero));
        return true;
    };
    const auto widenEight = [&](int at) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + at));
        if (_mm_movemask_epi8(bytes) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(bytes, zero));
        return true;
    };
    if (size >= 16) {
        int at = 0;
        for (; at + 16 <= size; at += 16)
            if (!widenSixteen(at))
                return false;
        return at == size || widenSixteen(size - 16);
    }
    if (size >= 8)
        return widenEight(0) && widenEight(size - 8);
#endif
    unsigned char seen = 0;
    for (int i = 0; i < size; ++i) {
        seen |= data[i];
        out[i] = data[i];
    }
    return (seen & 0x80) == 0;
}

bool isTextType(int adoType) {
    switch (adoType) {
    case adChar:
    case adWChar:
    case adVarChar:
    case adVarWChar:
    case adLongVarChar:
    case adLongVarWChar:
    case adGUID:
        return true;
    default:
        return false;
    }
}

// The UTF-8 text (size bytes) decoded into `text`, whose storage nobody else shares.
void decodeInto(const unsigned char* data, int size, QString& text) {
    if (text.size() != size)
        text.resize(size); // a shorter text keeps the capacity, for the texts of the rows to come
    // Most codes and descriptions are plain ASCII: widened directly.
    if (widenAscii(data, size, reinterpret_cast<char16_t*>(text.data())))
        return;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text.resize(utf8.requiredSpace(size));
    const QChar* end =
        utf8.appendToBuffer(text.data(), QByteArrayView(reinterpret_cast<const char*>(data), size));
    text.resize(end - text.constData());
}

// A value of a column whose ADO type is not text, as the kind that type holds (a declared int reads
// as a 32-bit integer, bit as a boolean, money as currency, datetime text as a date ...); a value
// whose storage does not fit its declared type is read as it is stored.
Value readNonTextValue(sqlite3_stmt* statement, int index, int adoType) {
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

void readValueInto(sqlite3_stmt* statement, int index, int adoType, Value& into) {
    if (!isTextType(adoType)) {
        into = readNonTextValue(statement, index, adoType);
        return;
    }
    // The column's value is looked up once for its type, its text and its length: each
    // sqlite3_column_* call repeats the statement's own checks. (A connection of this provider is
    // used by one thread at a time, so the value needs no protection of its own.)
    sqlite3_value* stored = sqlite3_column_value(statement, index);
    if (sqlite3_value_type(stored) == SQLITE_NULL) {
        into = Value::null();
        return;
    }
    // Whatever the storage, a text column reads as text.
    const unsigned char* data = sqlite3_value_text(stored);
    if (!data) // a number could not be turned into text
        throw failureOf(nullptr, SQLITE_NOMEM);
    const int size = sqlite3_value_bytes(stored);
    QString* text = into.textIf();
    if (!text || !text->isDetached()) {
        into = Value(QString());
        text = into.textIf();
    }
    decodeInto(data, size, *text);
}

} // namespace

void readRowInto(sqlite3_stmt* statement, std::vector<Column>& columns, detail::Row& row) {
    row.resize(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int index = static_cast<int>(i);
        if (columns[i].type == 0)
            settleType(columns[i], statement, index);
        readValueInto(statement, index, columns[i].type, row[i]);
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
