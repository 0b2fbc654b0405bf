#pragma once

#include <QString>

namespace ado::sqlite {

// The order of text the suite's server keeps: case-insensitive, accent-sensitive Spanish order.
// Letters compare without regard to case for every letter ("Ñ" = "ñ", "Ó" = "ó"), accents count
// ("a" <> "á"), trailing blanks are ignored ("B" = "B   "). Accented letters sort right after
// their base letter and "ñ" between "n" and "o".

// -1, 0 or 1 as the order puts two texts given in UTF-8.
int compareUtf8Text(int lengthA, const unsigned char* a, int lengthB, const unsigned char* b);

// -1, 0 or 1 as the order puts two texts.
int compareText(const QString& left, const QString& right);

} // namespace ado::sqlite
