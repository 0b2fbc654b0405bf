#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

// Text rules of the original platform, which the program's procedures are written against.

// Blanks (spaces) removed at both ends; tabs, line breaks and NULs are kept.
QString trimBlanks(const QString& text);
QString trimLeftBlanks(const QString& text);
QString trimRightBlanks(const QString& text);

// Comparisons and searches without regard to letter case (accented letters included).
bool equalsNoCase(const QString& a, const QString& b);
bool containsNoCase(const QString& text, const QString& part);
// 1-based position of part in text at or after start (1-based), 0 when absent.
qsizetype positionNoCase(const QString& text, const QString& part, qsizetype start = 1);

// A value to be put between apostrophes in a statement: its own apostrophes doubled, so that no
// value typed by an operator or read from a file can break or change the statement.
QString doubleApostrophes(const QString& value);
// The value between apostrophes, its own apostrophes doubled.
QString quoted(const QString& value);

// The leading number of a text: optional blanks, a sign, digits and one decimal point, read from
// the start and stopped at the first other character. Nothing readable gives 0.
double leadingNumber(const QString& text);

// Rounding to the nearest integer with halves to even, as the platform's conversions round.
double roundHalfEven(double value);

// Rounded to a 16-bit or 32-bit integer, halves to even; a value out of range raises the
// overflow error (6).
std::int16_t toInteger16(double value);
std::int32_t toInteger32(double value);

} // namespace platform
