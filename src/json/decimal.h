#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

namespace json {

// A decimal number as JSON values hold them: a 96-bit unsigned integer with a sign, divided by a
// power of ten from 0 to 28 (the scale). Every number of at most 28 decimals whose digits fit the
// 96 bits (up to 79228162514264337593543950335) is held exactly.
class Decimal {
public:
    static constexpr int MaxScale = 28;

    Decimal() = default;

    // Reads a number written with "." as decimal separator, whatever the regional settings: an
    // optional sign, digits with at most one point, and an optional exponent ("-12.5", "3E-2",
    // "+1e+3"). Digits beyond what 96 bits and 28 decimals hold are rounded, halves to even.
    // Text that is no such number raises type mismatch (13); a number whose integer part does not
    // fit the 96 bits raises overflow (6).
    static Decimal parse(QStringView text);

    bool isZero() const { return low_ == 0 && high_ == 0; }
    bool isNegative() const { return negative_ && !isZero(); }
    int scale() const { return scale_; }

    // Plain notation, no exponent and no group separators, trailing zeros of the fraction
    // dropped: "-1.5", "0.001", "42".
    QString toString(QStringView decimalPoint = u".", QStringView minusSign = u"-") const;
    // The same with the decimal separator and minus sign of the regional settings.
    QString toRegionalString() const;

private:
    std::uint64_t low_ = 0;
    std::uint32_t high_ = 0;
    std::uint8_t scale_ = 0;
    bool negative_ = false;
};

} // namespace json
