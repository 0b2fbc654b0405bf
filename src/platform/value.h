#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <variant>

namespace platform {

// A currency amount: a 64-bit integer count of ten-thousandths, so four decimals are exact.
struct Currency {
    std::int64_t tenThousandths = 0;

    // Rounded to four decimals, halves to even; out of range raises the overflow error (6).
    static Currency fromDouble(double value);
    double toDouble() const { return static_cast<double>(tenThousandths) / 10000.0; }
    friend bool operator==(Currency, Currency) = default;
};

// The tagged value the program's procedures pass around and read from recordset fields: empty,
// null, boolean, 16- and 32-bit integers, double, currency, decimal, date or text.
//
// Conversions follow the original platform: numbers become text in the regional format (the
// default QLocale), text becomes a number in the regional format, integers round halves to even,
// a value out of range raises the overflow error (6), a text that is no number raises the type
// mismatch error (13) and a null used as a value raises error 94.
class Value {
public:
    enum class Kind { Empty, Null, Boolean, Integer, Long, Double, Currency, Decimal, Date, Text };

    Value() = default;
    Value(const QString& text) : data_(text) {}
    Value(QString&& text) : data_(std::move(text)) {}
    Value(const char16_t* text) : data_(QString::fromUtf16(text)) {}
    Value(QLatin1StringView text) : data_(QString(text)) {}

    static Value null();
    static Value fromBoolean(bool value);
    static Value fromInteger(std::int16_t value);
    static Value fromLong(std::int32_t value);
    static Value fromDouble(double value);
    static Value fromCurrency(Currency value);
    static Value fromDecimal(double value);
    static Value fromDate(const QDateTime& value);

    Kind kind() const;
    bool isEmpty() const { return kind() == Kind::Empty; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumericKind() const;
    // True when the value is a number, or a text (or empty) that converts to one.
    bool isNumeric() const;

    QString toText() const& {
        if (const auto* text = std::get_if<QString>(&data_))
            return *text;
        return otherToText();
    }
    // The text a text value holds, without copying it; null for any other kind.
    const QString* textIf() const { return std::get_if<QString>(&data_); }
    // The same for the value's owner, which may rewrite the text in place (a reader reusing the
    // storage of the row it has passed).
    QString* textIf() { return std::get_if<QString>(&data_); }
    // A value about to go (a field's value read for its text) gives its text up instead of sharing it.
    QString toText() && {
        if (auto* text = std::get_if<QString>(&data_))
            return std::move(*text);
        return otherToText();
    }
    double toDouble() const;
    std::int16_t toInteger() const;
    std::int32_t toLong() const;
    Currency toCurrency() const;
    bool toBoolean() const;
    QDateTime toDate() const;

    friend bool operator==(const Value& a, const Value& b);

private:
    struct EmptyTag {
        friend bool operator==(EmptyTag, EmptyTag) = default;
    };
    struct NullTag {
        friend bool operator==(NullTag, NullTag) = default;
    };
    struct DecimalNumber {
        double value;
        friend bool operator==(DecimalNumber, DecimalNumber) = default;
    };
    using Data = std::variant<EmptyTag, NullTag, bool, std::int16_t, std::int32_t, double, Currency,
                              DecimalNumber, QDateTime, QString>;
    explicit Value(Data data) : data_(std::move(data)) {}
    QString otherToText() const;

    Data data_{EmptyTag{}};
};

// Text to number in the regional format; std::nullopt when the text is no number.
std::optional<double> parseRegionalNumber(const QString& text);
// A number as regional text, with up to 15 significant digits and no group separators.
QString formatRegionalNumber(double value);

} // namespace platform
