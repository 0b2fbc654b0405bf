#include "text_order.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ado::sqlite {

namespace {

// The comparison key of a text, from a given character on: one primary weight per letter (its
// base letter without accents, case folded; "ñ" its own letter after "n") and one secondary
// weight per letter (its accents, 0 for none). Keys compare primary weights first, then the
// secondary ones, so "a" < "á" < "b" and two texts are equal only when both agree.
struct Key {
    std::vector<std::uint32_t> primary;
    std::vector<std::uint32_t> secondary;
};

bool isCombiningMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// Canonical decomposition, all the way down ("ǖ" -> "u", diaeresis, macron).
void decompose(char32_t c, std::u32string& out) {
    const QString text = QString::fromUcs4(&c, 1);
    if (QChar::requiresSurrogates(c) || QChar(text[0]).decompositionTag() != QChar::Canonical) {
        out.push_back(c);
        return;
    }
    const QString parts = QChar(text[0]).decomposition();
    for (const uint part : parts.toUcs4())
        decompose(part, out);
}

std::uint32_t folded(char32_t c) {
    return QChar::toCaseFolded(static_cast<char32_t>(c));
}

void appendKey(const QString& text, Key& key) {
    std::u32string parts;
    const QList<uint> codes = text.toUcs4();
    for (const uint code : codes) {
        parts.clear();
        decompose(static_cast<char32_t>(folded(code)), parts);
        const std::uint32_t base = folded(parts[0]);
        std::size_t mark = 1;
        if (base == u'n' && parts.size() > 1 && parts[1] == 0x0303) {
            key.primary.push_back(2 * u'n' + 1); // ñ: a letter of its own, between n and o
            mark = 2;
        } else if (isCombiningMark(base)) {
            // A mark standing alone weighs as an accent of the letter before it.
            mark = 0;
        } else {
            key.primary.push_back(2 * base);
        }
        std::uint32_t accents = 0;
        for (; mark < parts.size(); ++mark)
            accents = accents * 0x401 + parts[mark];
        key.secondary.push_back(accents);
    }
}

int compareKeys(const Key& left, const Key& right) {
    const auto primary = std::lexicographical_compare_three_way(left.primary.begin(), left.primary.end(),
                                                                right.primary.begin(), right.primary.end());
    if (primary != 0)
        return primary < 0 ? -1 : 1;
    const auto secondary = std::lexicographical_compare_three_way(
        left.secondary.begin(), left.secondary.end(), right.secondary.begin(), right.secondary.end());
    return secondary < 0 ? -1 : (secondary > 0 ? 1 : 0);
}

int foldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

} // namespace

int compareUtf8Text(int lengthA, const unsigned char* a, int lengthB, const unsigned char* b) {
    // Trailing blanks do not count.
    while (lengthA > 0 && a[lengthA - 1] == ' ')
        --lengthA;
    while (lengthB > 0 && b[lengthB - 1] == ' ')
        --lengthB;
    // ASCII text, the common case, is compared here; the first other character hands the rest
    // (both texts from the same position, everything before it being equal) to the full key.
    const int common = std::min(lengthA, lengthB);
    int i = 0;
    for (; i < common; ++i) {
        if (a[i] >= 0x80 || b[i] >= 0x80)
            break;
        const int l = foldAscii(a[i]);
        const int r = foldAscii(b[i]);
        if (l != r) {
            // Only when the rest holds no other character does the ASCII order decide.
            bool ascii = true;
            for (int j = i; j < lengthA && ascii; ++j)
                ascii = a[j] < 0x80;
            for (int j = i; j < lengthB && ascii; ++j)
                ascii = b[j] < 0x80;
            if (ascii)
                return l < r ? -1 : 1;
            break;
        }
    }
    if (i == common && (i == lengthA || a[i] < 0x80) && (i == lengthB || b[i] < 0x80)) {
        bool ascii = true;
        for (int j = i; j < lengthA && ascii; ++j)
            ascii = a[j] < 0x80;
        for (int j = i; j < lengthB && ascii; ++j)
            ascii = b[j] < 0x80;
        if (ascii)
            return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
    }
    Key left;
    Key right;
    appendKey(QString::fromUtf8(reinterpret_cast<const char*>(a + i), lengthA - i), left);
    appendKey(QString::fromUtf8(reinterpret_cast<const char*>(b + i), lengthB - i), right);
    return compareKeys(left, right);
}

int compareText(const QString& left, const QString& right) {
    const QByteArray a = left.toUtf8();
    const QByteArray b = right.toUtf8();
    return compareUtf8Text(static_cast<int>(a.size()), reinterpret_cast<const unsigned char*>(a.constData()),
                           static_cast<int>(b.size()), reinterpret_cast<const unsigned char*>(b.constData()));
}

} // namespace ado::sqlite
