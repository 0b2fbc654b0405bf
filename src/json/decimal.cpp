/*
 * Decimal::parse reads a sign, digits with at most one point and an optional exponent into a
 * 128-bit mantissa and a power of ten. It then brings the mantissa below 2^96 and the scale down
 * to at most 28, rounding halves to even. The result goes into low_, high_, scale_ and negative_.
 * toString rebuilds the 96-bit value from those fields and writes it in plain notation.
 */
#include "decimal.h"

#include "platform/runtime_error.h"

#include <QLocale>

#include <algorithm>

namespace json {

namespace {

__extension__ typedef unsigned __int128 Uint128;

// 2^96: every stored mantissa stays below it.
constexpr Uint128 kLimit = Uint128(1) << 96;
// Significant digits kept while reading; 10^36 still fits 128 bits. Later digits only round.
constexpr int kKeptDigits = 36;
// Exponents are read up to this size; anything larger overflows or rounds to zero anyway.
constexpr long kExponentCap = 1000000;

[[noreturn]] void raiseTypeMismatch() {
    throw platform::RuntimeError(platform::errors::TypeMismatch, QStringLiteral("Type mismatch"));
}
[[noreturn]] void raiseOverflow() {
    throw platform::RuntimeError(platform::errors::Overflow, QStringLiteral("Overflow"));
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

Decimal Decimal::parse(QStringView text) {
    const qsizetype size = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < size && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    Uint128 mantissa = 0;
    int kept = 0;
    long exponent = 0;   // power of ten that multiplies the mantissa
    int roundDigit = 0;  // the first digit not kept
    bool sticky = false; // a non-zero digit after it
    bool dropped = false;
    bool anyDigit = false;
    bool point = false;
    for (; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (isDigit(c)) {
            anyDigit = true;
            const int digit = c - u'0';
            if (kept < kKeptDigits) {
                // Leading zeros are not kept digits but still move the exponent after the point.
                // For "0.00012" the mantissa is 12 and the exponent is -5.
                if (mantissa != 0 || digit != 0) {
                    mantissa = mantissa * 10 + static_cast<unsigned>(digit);
                    ++kept;
                }
                if (point)
                    --exponent;
            } else {
                if (!dropped)
                    roundDigit = digit;
                else
                    sticky = sticky || digit != 0;
                dropped = true;
                if (!point)
                    ++exponent;
            }
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            // Any other character ends the number. Only an exponent may follow, otherwise it is a
            // type mismatch.
            break;
        }
    }
    if (!anyDigit)
        raiseTypeMismatch();
    if (i < size) {
        if (text[i] != u'e' && text[i] != u'E')
            raiseTypeMismatch();
        ++i;
        bool negativeExponent = false;
        if (i < size && (text[i] == u'+' || text[i] == u'-')) {
            negativeExponent = text[i] == u'-';
            ++i;
        }
        if (i == size)
            raiseTypeMismatch();
        long written = 0;
        for (; i < size; ++i) {
            if (!isDigit(text[i].unicode()))
                raiseTypeMismatch();
            // The cap keeps a very long exponent from overflowing written.
            written = std::min(written * 10 + (text[i].unicode() - u'0'), kExponentCap);
        }
        exponent += negativeExponent ? -written : written;
    }

    Decimal result;
    // A zero mantissa, as in "0.000" or "0e999", returns the default positive zero with scale 0.
    if (mantissa == 0)
        return result;
    long scale = 0;
    if (exponent >= 0) {
        // Nothing was dropped here: a mantissa of all kept digits is already beyond the range.
        for (long k = 0; k < exponent && mantissa < kLimit; ++k)
            mantissa *= 10;
        if (mantissa >= kLimit)
            raiseOverflow();
    } else {
        scale = -exponent;
        // Drops one digit per pass. For "1." followed by 28 zeros and a 5, the last 5 goes:
        // mantissa 10^28, scale 28, and the half rounds to even, giving 1.
        while (scale > MaxScale || mantissa >= kLimit) {
            // With no decimals left to drop, the integer part itself does not fit 96 bits.
            if (scale == 0)
                raiseOverflow();
            // For "1e-40" the only digit is dropped, the scale is clamped to 28 and the result
            // rounds to zero.
            if (mantissa == 0) {
                // Everything left is below the smallest step: the number rounds to zero.
                sticky = sticky || roundDigit != 0;
                roundDigit = 0;
                scale = std::min<long>(scale, MaxScale);
                break;
            }
            sticky = sticky || roundDigit != 0;
            roundDigit = static_cast<int>(mantissa % 10);
            mantissa /= 10;
            --scale;
        }
        // Rounds up above a half, or at exactly a half only when the mantissa is odd.
        if (roundDigit > 5 || (roundDigit == 5 && (sticky || (mantissa & 1) != 0)))
            ++mantissa;
        // Rounding up can carry to exactly 2^96, so one more digit is dropped with rounding.
        if (mantissa >= kLimit) {
            if (scale == 0)
                raiseOverflow();
            mantissa = (mantissa + 5) / 10;
            --scale;
        }
        // A mantissa rounded away to zero gets scale 0, the same zero as any other.
        if (mantissa == 0)
            scale = 0;
    }
    result.low_ = static_cast<std::uint64_t>(mantissa);
    result.high_ = static_cast<std::uint32_t>(mantissa >> 64);
    result.scale_ = static_cast<std::uint8_t>(scale);
    // No negative zero is stored.
    result.negative_ = negative && mantissa != 0;
    return result;
}

QString Decimal::toString(QStringView decimalPoint, QStringView minusSign) const {
    if (isZero())
        return QStringLiteral("0");
    Uint128 mantissa = (Uint128(high_) << 64) | low_;
    // 2^96 - 1 has 29 digits, and the padding reaches at most scale + 1, which is 29, so 40 slots
    // suffice.
    char16_t digits[40];
    int count = 0;
    while (mantissa != 0) {
        digits[count++] = static_cast<char16_t>(u'0' + static_cast<int>(mantissa % 10));
        mantissa /= 10;
    }
    // digits[] holds the digits from the last one; make sure there is one before the point.
    while (count <= scale_)
        digits[count++] = u'0';
    // For mantissa 1500 with scale 3, digits[] is 0,0,5,1 and firstKept ends at 2, so the text is
    // "1.5".
    int firstKept = 0; // trailing zeros of the fraction are not written
    while (firstKept < scale_ && digits[firstKept] == u'0')
        ++firstKept;

    QString text;
    text.reserve(count + 2);
    if (negative_)
        text += minusSign;
    for (int k = count - 1; k >= scale_; --k)
        text += QChar(digits[k]);
    // The point is written only when a non-zero fraction digit remains: 1000 with scale 3 gives
    // "1".
    if (firstKept < scale_) {
        text += decimalPoint;
        for (int k = scale_ - 1; k >= firstKept; --k)
            text += QChar(digits[k]);
    }
    return text;
}

QString Decimal::toRegionalString() const {
    // A default-constructed QLocale is the application's default locale.
    const QLocale locale;
    return toString(locale.decimalPoint(), locale.negativeSign());
}

} // namespace json
