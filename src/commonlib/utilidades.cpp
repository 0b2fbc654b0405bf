/*
 * Carries out the text and number helpers of Utilidades. Reading a number has two stages:
 * leadingNumberText reduces the text's leading number to a sign, digits and at most one ".", then
 * exactCurrency turns that into ten-thousandths with unsigned 64-bit arithmetic, checking for
 * overflow at every digit. The shared instance is a function-local static, built on the first
 * call.
 */
#include "utilidades.h"

#include "platform/process.h"
#include "platform/text_rules.h"

#include <cstdint>

namespace commonlib {

using platform::Currency;
using platform::Value;

const Utilidades& utilidades() {
    static const Utilidades compartida;
    return compartida;
}

Value Utilidades::ValorNoNulo(const Value& valor) const {
    // A null becomes a Value holding an empty QString.
    return valor.isNull() ? Value(QString()) : valor;
}

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The leading number of a text with "," or "." as decimal separator, as plain text for the
// platform's reader ("-1234.5"); empty when the text starts with no number.
QString leadingNumberText(const QString& texto) {
    const QString text = platform::trimBlanks(texto);
    qsizetype i = 0;
    QString sign;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        sign = text.at(i++);
    // The run of digits and separators the number is made of.
    qsizetype end = i;
    // The run stops at the first character that is neither a digit nor a separator: "12,5 kg"
    // gives the run "12,5".
    while (end < text.size() && (isDigit(text.at(end)) || text.at(end) == u',' || text.at(end) == u'.'))
        ++end;
    const QString run = text.mid(i, end - i);
    const qsizetype lastComma = run.lastIndexOf(u',');
    const qsizetype lastPoint = run.lastIndexOf(u'.');
    qsizetype decimal = -1;
    // "1.234,56": both separators appear, the comma comes last, so the text becomes "1234.56".
    // "1.234.567" has two points and no comma, so no separator is decimal and the text becomes
    // "1234567". "12,345" has a single comma, so it is read as the decimal separator and becomes
    // "12.345".
    if (lastComma >= 0 && lastPoint >= 0)
        decimal = std::max(lastComma, lastPoint);
    else if (lastComma >= 0 && run.count(u',') == 1)
        decimal = lastComma;
    else if (lastPoint >= 0 && run.count(u'.') == 1)
        decimal = lastPoint;
    QString digits;
    for (qsizetype k = 0; k < run.size(); ++k) {
        if (isDigit(run.at(k)))
            digits += run.at(k);
        else if (k == decimal)
            digits += u'.';
    }
    // A sign or separators with no digit, such as "-" or ",", count as no number.
    if (!std::any_of(digits.cbegin(), digits.cend(), isDigit))
        return {};
    return sign + digits;
}

// The plain number text of leadingNumberText ("-1234.56789") as ten-thousandths, worked out in
// decimal so that every amount of the currency range keeps its last digit: the fifth decimal and
// those after it round the fourth, halves to even. Beyond the range: the overflow error (6).
Currency exactCurrency(const QString& number) {
    // The magnitude of the most negative amount; the positive ones end one below it.
    constexpr std::uint64_t limit = std::uint64_t{1} << 63;
    // 2^63 is allowed as a magnitude because the negative side reaches -2^63; the positive side is
    // checked separately at the end.
    const auto overflow = [] {
        return platform::RuntimeError(platform::errors::Overflow, QStringLiteral("Overflow"));
    };
    // scaled * 10 + digit, never past the limit.
    const auto push = [&](std::uint64_t& scaled, unsigned digit) {
        // scaled * 10 + digit <= limit holds exactly when scaled <= floor((limit - digit) / 10),
        // so the test never multiplies past 64 bits.
        if (scaled > (limit - digit) / 10)
            throw overflow();
        scaled = scaled * 10 + digit;
    };
    qsizetype i = 0;
    const bool negative = number.startsWith(u'-');
    if (negative || number.startsWith(u'+'))
        ++i;
    std::uint64_t scaled = 0;
    int decimals = 0;
    bool inFraction = false;
    int roundingDigit = -1;  // the fifth decimal, once read
    bool beyondHalf = false; // a digit after it is not zero
    for (; i < number.size(); ++i) {
        const QChar c = number.at(i);
        if (c == u'.') {
            inFraction = true;
            continue;
        }
        const auto digit = static_cast<unsigned>(c.unicode() - u'0');
        // After four decimals, the first further digit is kept as the rounding digit; for the
        // later ones it only matters whether any of them is non-zero.
        if (inFraction && decimals == 4) {
            if (roundingDigit < 0)
                roundingDigit = static_cast<int>(digit);
            else if (digit != 0)
                beyondHalf = true;
            continue;
        }
        push(scaled, digit);
        if (inFraction)
            ++decimals;
    }
    // Short fractions are padded to four decimals: "12.5" gives 125 and then 125000.
    for (; decimals < 4; ++decimals)
        push(scaled, 0);
    // Halves go to even: "0.00005" stays 0, "0.00015" becomes 2 and "0.000051" becomes 1.
    if (roundingDigit > 5 || (roundingDigit == 5 && (beyondHalf || scaled % 2 != 0))) {
        // Rounding up from the largest magnitude would leave the range even for a negative amount.
        if (scaled == limit)
            throw overflow();
        ++scaled;
    }
    if (negative)
        return Currency{static_cast<std::int64_t>(0 - scaled)};
    if (scaled == limit)
        throw overflow();
    return Currency{static_cast<std::int64_t>(scaled)};
}

} // namespace

Currency Utilidades::TextoANumero(const QString& texto) const {
    const QString number = leadingNumberText(texto);
    // Text with no leading number gives a default-constructed Currency.
    if (number.isEmpty())
        return Currency{};
    return exactCurrency(number);
}

std::int32_t Utilidades::TextoAEntero(const QString& texto) const {
    const QString text = platform::trimBlanks(texto);
    qsizetype i = 0;
    QString digits;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        digits += text.at(i++);
    while (i < text.size() && isDigit(text.at(i)))
        digits += text.at(i++);
    // A lone sign or an empty text gives 0.
    if (digits.isEmpty() || !isDigit(digits.back()))
        return 0;
    // The digits go through a double, and platform::toInteger32 makes the 32-bit result.
    return platform::toInteger32(digits.toDouble());
}

QString Utilidades::LimitarTexto(const QString& texto, int maximo) const {
    // A negative maximum gives empty text.
    return texto.left(std::max(0, maximo));
}

int Utilidades::ContarPalabras(const QString& texto) const {
    int palabras = 0;
    bool dentro = false;
    for (const QChar c : texto) {
        // Only these four characters separate words; any other character, a non-breaking space
        // included, belongs to a word.
        const bool separa = c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
        // A word is counted where a non-separator follows a separator or the start: "  a b\n"
        // gives 2.
        if (!separa && !dentro)
            ++palabras;
        dentro = !separa;
    }
    return palabras;
}

QString Utilidades::ExtraerParte(const QString& texto, const QString& separador,
                                 const std::optional<QString>& terminador, std::optional<int> parte) const {
    QString text = texto;
    // The text is cut at the terminator before it is split, so parts after the terminator never
    // show.
    if (terminador && !terminador->isEmpty()) {
        const qsizetype end = text.indexOf(*terminador);
        if (end >= 0)
            text.truncate(end);
    }
    // An empty separator leaves the whole text as the single part.
    const QStringList parts = separador.isEmpty() ? QStringList{text} : text.split(separador);
    if (parte) {
        const int index = *parte - 1;
        // A part number of 0 or less, or one past the last part, gives empty text.
        return index >= 0 && index < parts.size() ? parts.at(index) : QString();
    }
    for (const QString& part : parts) {
        // The part is returned untrimmed: "= X" split at "=" gives " X".
        if (!platform::trimBlanks(part).isEmpty())
            return part;
    }
    return {};
}

QString Utilidades::Reemplazar(const QString& texto, const QString& viejo, const QString& nuevo) const {
    // An empty pattern is never passed to QString::replace; the text comes back as it was.
    if (viejo.isEmpty())
        return texto;
    return QString(texto).replace(viejo, nuevo, Qt::CaseSensitive);
}

QString Utilidades::ReemplazarTexto(const QString& texto, const QString& viejo, const QString& nuevo) const {
    if (viejo.isEmpty())
        return texto;
    return QString(texto).replace(viejo, nuevo, Qt::CaseInsensitive);
}

QString Utilidades::AjustarDerecha(const QString& texto, std::optional<int> ancho) const {
    // With no width the trailing blanks are removed; a width given pads instead: "42" with width 5
    // gives "   42".
    if (!ancho)
        return platform::trimRightBlanks(texto);
    // A negative or short width returns the text unchanged.
    if (texto.size() >= *ancho)
        return texto;
    return QString(*ancho - texto.size(), u' ') + texto;
}

QString Utilidades::CarpetaConBarra(const QString& carpeta) const {
    return platform::withTrailingSeparator(carpeta);
}

} // namespace commonlib
