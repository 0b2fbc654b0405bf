/*
 * Provides the platform's text rules: trimming spaces only, case-blind comparison and 1-based
 * search, apostrophe doubling for statements, reading a leading number, and half-to-even rounding.
 * The integer conversions round first and then check the range, throwing RuntimeError with the
 * overflow number when the value does not fit.
 */
#include "text_rules.h"

#include "runtime_error.h"

#include <cmath>
#include <limits>

namespace platform {

QString trimLeftBlanks(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == u' ')
        ++start;
    return text.mid(start);
}

QString trimRightBlanks(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    return text.left(end);
}

QString trimBlanks(const QString& text) {
    // Trims the right end first and then the left; the result is the same either way.
    return trimLeftBlanks(trimRightBlanks(text));
}

bool equalsNoCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool containsNoCase(const QString& text, const QString& part) {
    return text.contains(part, Qt::CaseInsensitive);
}

qsizetype positionNoCase(const QString& text, const QString& part, qsizetype start) {
    if (start < 1)
        start = 1;
    // Converts between 1-based and 0-based positions: "abcabc", "C", start 4 searches from index
    // 3, finds 5 and returns 6. A start below 1 counts as 1.
    const qsizetype found = text.indexOf(part, start - 1, Qt::CaseInsensitive);
    return found < 0 ? 0 : found + 1;
}

QString doubleApostrophes(const QString& value) {
    // "O'Brien" becomes "O''Brien", and quoted() then gives "'O''Brien'".
    return QString(value).replace(u'\'', QStringLiteral("''"));
}

QString quoted(const QString& value) {
    return u'\'' + doubleApostrophes(value) + u'\'';
}

double leadingNumber(const QString& text) {
    QString digits;
    qsizetype i = 0;
    // Leading spaces and tabs are skipped before the sign.
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        digits += text.at(i++);
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9') {
            digits += c;
            seenDigit = true;
        } else if (c == u'.' && !seenPoint) {
            digits += c;
            seenPoint = true;
        } else {
            // Reading stops at a second point or an exponent: " -12.5kg" gives -12.5, "1.2.3"
            // gives 1.2 and "1e3" gives 1.
            break;
        }
    }
    // A sign or point without any digit, such as "-" or ".", gives 0.
    if (!seenDigit)
        return 0.0;
    return digits.toDouble();
}

double roundHalfEven(double value) {
    // std::nearbyint rounds by the current floating-point mode, which is half to even by default:
    // 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(value);
}

namespace {
template <typename Int> Int roundedInto(double value) {
    const double rounded = roundHalfEven(value);
    // The range is checked after rounding: for 16 bits, 32767.4 fits as 32767, but 32767.5 rounds
    // to 32768 and overflows. NaN also overflows.
    if (std::isnan(rounded) || rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Int>::max()))
        throw RuntimeError(errors::Overflow, QStringLiteral("Overflow"));
    return static_cast<Int>(rounded);
}
} // namespace

std::int16_t toInteger16(double value) {
    return roundedInto<std::int16_t>(value);
}
std::int32_t toInteger32(double value) {
    return roundedInto<std::int32_t>(value);
}

} // namespace platform
