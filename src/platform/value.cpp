#include "value.h"

#include "runtime_error.h"
#include "text_rules.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace platform {

namespace {

[[noreturn]] void raiseTypeMismatch() {
    throw RuntimeError(errors::TypeMismatch, QStringLiteral("Type mismatch"));
}
[[noreturn]] void raiseInvalidNull() {
    throw RuntimeError(errors::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
}

// Day zero of the platform's dates, where a date counted as a number is 0.
const QDateTime& dateZero() {
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

double dateToNumber(const QDateTime& date) {
    // One day is 86,400,000 ms: 31/12/1899 12:00 gives 1.5, and dates before day zero give
    // negative numbers.
    return static_cast<double>(dateZero().msecsTo(date)) / 86400000.0;
}

QDateTime numberToDate(double days) {
    // The days are rounded to whole milliseconds, so numberToDate(1.5) gives 31/12/1899 12:00.
    return dateZero().addMSecs(static_cast<qint64>(std::llround(days * 86400000.0)));
}

QString formatDate(const QDateTime& date) {
    const QLocale locale;
    const bool hasTime = date.time() != QTime(0, 0);
    const bool hasDate = date.date() != dateZero().date();
    QString text;
    // Day zero with a time shows only the time ("12:30:00"). Midnight shows only the date, so day
    // zero at midnight gives "30/12/1899".
    if (hasDate || !hasTime)
        text = date.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (hasTime) {
        if (!text.isEmpty())
            text += u' ';
        text += locale.toString(date.time(), QStringLiteral("HH:mm:ss"));
    }
    return text;
}

std::optional<QDateTime> parseDate(const QString& text) {
    const QString t = trimBlanks(text);
    static const char* const formats[] = {
        "d/M/yyyy H:m:s",      "d/M/yyyy H:m", "d/M/yyyy", "d/M/yy", "yyyy-MM-dd HH:mm:ss",
        "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd",   "d-M-yyyy", "H:m:s",  "H:m"};
    // The first format that parses the whole text wins, so the longer forms with seconds are tried
    // before the shorter ones.
    for (const char* format : formats) {
        const QString f = QString::fromLatin1(format);
        const QDateTime parsed = QDateTime::fromString(t, f);
        if (parsed.isValid()) {
            // Time-only formats are placed on day zero, so "12:00" reads back as the number 0.5.
            if (f.startsWith(u'H'))
                return QDateTime(dateZero().date(), parsed.time());
            if (parsed.date().year() < 1930 && f.endsWith(QStringLiteral("yy")))
                return parsed.addYears(100);
            return parsed;
        }
    }
    return std::nullopt;
}

} // namespace

Currency Currency::fromDouble(double value) {
    // A half that binary floating point cannot hold exactly (0.00015 is 1.4999... ten-thousandths)
    // still counts as a half.
    double scaled = value * 10000.0;
    const double below = std::floor(scaled);
    if (std::fabs(scaled - below - 0.5) < 1e-7)
        scaled = below + 0.5;
    // After the half is snapped, ties go to even: 0.00025 scales to 2.5 and becomes 2, stored as
    // 0.0002.
    scaled = roundHalfEven(scaled);
    // The bound lies just under the std::int64_t maximum (about 9.22e18), so the cast cannot
    // overflow.
    if (std::isnan(scaled) || std::fabs(scaled) >= 9.2e18)
        throw RuntimeError(errors::Overflow, QStringLiteral("Overflow"));
    return Currency{static_cast<std::int64_t>(scaled)};
}

std::optional<double> parseRegionalNumber(const QString& text) {
    const QString t = trimBlanks(text);
    // Blank text is not a number, so Value::isNumeric() is false for a text of spaces but true for
    // the Empty kind.
    if (t.isEmpty())
        return std::nullopt;
    const QLocale locale;
    bool ok = false;
    double value = locale.toDouble(t, &ok);
    if (ok)
        return value;
    // When the system locale rejects the text, the C locale is tried, so a point-decimal text like
    // "1.5" can still be read.
    value = QLocale::c().toDouble(t, &ok);
    if (ok)
        return value;
    return std::nullopt;
}

QString formatRegionalNumber(double value) {
    // This also catches -0.0, which compares equal to 0.0, so negative zero is never shown as
    // "-0".
    if (value == 0.0)
        return QStringLiteral("0");
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Up to 15 significant digits and no grouping: in a comma-decimal locale, 1234.5 gives
    // "1234,5".
    return locale.toString(value, 'g', 15);
}

Value Value::null() {
    return Value(Data(NullTag{}));
}
Value Value::fromBoolean(bool value) {
    return Value(Data(value));
}
Value Value::fromInteger(std::int16_t value) {
    return Value(Data(value));
}
Value Value::fromLong(std::int32_t value) {
    return Value(Data(value));
}
Value Value::fromDouble(double value) {
    return Value(Data(value));
}
Value Value::fromCurrency(Currency value) {
    return Value(Data(value));
}
Value Value::fromDecimal(double value) {
    // Wrapping the double in DecimalNumber gives it its own Decimal alternative, separate from
    // Double.
    return Value(Data(DecimalNumber{value}));
}
Value Value::fromDate(const QDateTime& value) {
    return Value(Data(value));
}

Value::Kind Value::kind() const {
    // The enumerators of Kind must stay in the same order as the alternatives of Data, because the
    // variant's index is cast directly to Kind.
    return static_cast<Kind>(data_.index());
}

bool Value::isNumericKind() const {
    switch (kind()) {
    case Kind::Boolean:
    case Kind::Integer:
    case Kind::Long:
    case Kind::Double:
    case Kind::Currency:
    case Kind::Decimal:
        return true;
    default:
        return false;
    }
}

bool Value::isNumeric() const {
    // Empty counts as numeric, since it converts to 0.
    if (isNumericKind() || isEmpty())
        return true;
    if (const auto* text = std::get_if<QString>(&data_))
        return parseRegionalNumber(*text).has_value();
    return false;
}

QString Value::otherToText() const {
    switch (kind()) {
    case Kind::Empty:
        return {};
    case Kind::Null:
        raiseInvalidNull();
    case Kind::Boolean:
        // Booleans are written as "True" or "False" whatever the locale. Integer and Long use
        // plain digits; Double, Currency and Decimal use the regional format.
        return std::get<bool>(data_) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Integer:
        return QString::number(std::get<std::int16_t>(data_));
    case Kind::Long:
        return QString::number(std::get<std::int32_t>(data_));
    case Kind::Double:
        return formatRegionalNumber(std::get<double>(data_));
    case Kind::Currency:
        return formatRegionalNumber(std::get<Currency>(data_).toDouble());
    case Kind::Decimal:
        return formatRegionalNumber(std::get<DecimalNumber>(data_).value);
    case Kind::Date:
        return formatDate(std::get<QDateTime>(data_));
    case Kind::Text:
        return std::get<QString>(data_);
    }
    return {};
}

double Value::toDouble() const {
    switch (kind()) {
    case Kind::Empty:
        return 0.0;
    case Kind::Null:
        raiseInvalidNull();
    case Kind::Boolean:
        // True counts as -1, so that toBoolean() of the number gives true again.
        return std::get<bool>(data_) ? -1.0 : 0.0;
    case Kind::Integer:
        return std::get<std::int16_t>(data_);
    case Kind::Long:
        return std::get<std::int32_t>(data_);
    case Kind::Double:
        return std::get<double>(data_);
    case Kind::Currency:
        return std::get<Currency>(data_).toDouble();
    case Kind::Decimal:
        return std::get<DecimalNumber>(data_).value;
    case Kind::Date:
        return dateToNumber(std::get<QDateTime>(data_));
    case Kind::Text: {
        const QString& text = std::get<QString>(data_);
        // A regional number is tried first, then the words True and False in any letter case; any
        // other text raises the type mismatch.
        if (const auto number = parseRegionalNumber(text))
            return *number;
        if (equalsNoCase(trimBlanks(text), QStringLiteral("True")))
            return -1.0;
        if (equalsNoCase(trimBlanks(text), QStringLiteral("False")))
            return 0.0;
        raiseTypeMismatch();
    }
    }
    return 0.0;
}

std::int16_t Value::toInteger() const {
    // Rounds half to even: 2.5 gives 2, and 40000 raises overflow.
    return toInteger16(toDouble());
}
std::int32_t Value::toLong() const {
    return toInteger32(toDouble());
}

Currency Value::toCurrency() const {
    // A Currency is returned as it is, avoiding a round trip through double.
    if (const auto* currency = std::get_if<Currency>(&data_))
        return *currency;
    return Currency::fromDouble(toDouble());
}

bool Value::toBoolean() const {
    if (const auto* flag = std::get_if<bool>(&data_))
        return *flag;
    return toDouble() != 0.0;
}

QDateTime Value::toDate() const {
    switch (kind()) {
    case Kind::Null:
        raiseInvalidNull();
    case Kind::Date:
        return std::get<QDateTime>(data_);
    case Kind::Text:
        // For text, the date formats are tried before a plain number, so "1/2/2000" is read as a
        // date, not as a division.
        if (const auto date = parseDate(std::get<QString>(data_)))
            return *date;
        if (const auto number = parseRegionalNumber(std::get<QString>(data_)))
            return numberToDate(*number);
        raiseTypeMismatch();
    default:
        // Other kinds are converted as day numbers: Empty gives day zero, and Boolean true gives
        // 29/12/1899.
        return numberToDate(toDouble());
    }
}

bool operator==(const Value& a, const Value& b) {
    // Values of different kinds are never equal, even with the same number: Integer 1 is not equal
    // to Long 1.
    return a.data_ == b.data_;
}

} // namespace platform
