// The library's cipher for stored passwords (user table, connection file).
//
// Rule: the text is taken one 16-bit character at a time, at positions i = 0, 1, 2...
//  - a character of the alphabet below (digits, letters, "-", "_", ".") is replaced by the
//    alphabet character that stands (7 * i + 11) places further on, wrapping around;
//  - any other character (blank, accent, comma, quote, line break...) is written as "~" followed
//    by four capital hexadecimal digits of its code mixed (exclusive or) with 0x5A3C + 131 * i.
// The result therefore holds only alphabet characters, "~" and hexadecimal digits: never a
// comma, a quote, an apostrophe, a semicolon, a blank or a line break, so it can be stored in
// comma-separated files and in SQL text as it is. Deciphering undoes both steps; a character that
// no enciphering could have produced is kept as it stands. This keeps passwords out of plain
// sight; it is not meant to resist an attacker.
#include "utilidades.h"

namespace commonlib {

namespace {

constexpr char16_t kAlphabet[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_.";
constexpr int kAlphabetSize = static_cast<int>(sizeof(kAlphabet) / sizeof(kAlphabet[0])) - 1;
constexpr char16_t kEscape = u'~';

int alphabetIndex(QChar c) {
    for (int i = 0; i < kAlphabetSize; ++i) {
        if (kAlphabet[i] == c.unicode())
            return i;
    }
    return -1;
}

int shiftAt(qsizetype position) {
    return static_cast<int>((7 * position + 11) % kAlphabetSize);
}
char16_t maskAt(qsizetype position) {
    return static_cast<char16_t>((0x5A3C + 131 * position) & 0xFFFF);
}

bool isHexQuad(const QString& text) {
    if (text.size() != 4)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

} // namespace

QString Utilidades::Encriptar(const QString& texto) const {
    QString cifrado;
    cifrado.reserve(texto.size() * 2);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        const int index = alphabetIndex(c);
        if (index >= 0) {
            cifrado += QChar(kAlphabet[(index + shiftAt(i)) % kAlphabetSize]);
        } else {
            const char16_t mixed = c.unicode() ^ maskAt(i);
            cifrado += QChar(kEscape) + QStringLiteral("%1").arg(mixed, 4, 16, QChar(u'0')).toUpper();
        }
    }
    return cifrado;
}

QString Utilidades::Desencriptar(const QString& texto) const {
    QString claro;
    claro.reserve(texto.size());
    qsizetype position = 0; // position in the plain text
    for (qsizetype i = 0; i < texto.size(); ++position) {
        const QChar c = texto.at(i);
        if (c == QChar(kEscape) && isHexQuad(texto.mid(i + 1, 4))) {
            const uint mixed = texto.mid(i + 1, 4).toUInt(nullptr, 16);
            {
                claro += QChar(static_cast<char16_t>(mixed ^ maskAt(position)));
                i += 5;
                continue;
            }
        }
        const int index = alphabetIndex(c);
        if (index >= 0)
            claro += QChar(kAlphabet[(index - shiftAt(position) + kAlphabetSize) % kAlphabetSize]);
        else
            claro += c;
        ++i;
    }
    return claro;
}

} // namespace commonlib
