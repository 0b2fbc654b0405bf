/*
 * Converts Qt text to the Windows code page, one byte per character, and measures such bytes in
 * the two standard Helvetica faces. AgregarWinAnsi maps each UTF-16 unit through codigo and
 * appends the byte; WinAnsi wraps it for a fresh string. Ancho sums the width tables below for the
 * bytes and scales the sum by the size, so a caller can convert once and measure as often as it
 * trims the text.
 */
#include "helvetica_winansi.h"

#include <array>
#include <cstdint>

namespace reportes::helvetica {

namespace {

// Widths of the codes 32 to 255 in thousandths of the size. The codes the code page leaves
// undefined (127, 129, 141, 143, 144, 157) are never written and measure nothing.
constexpr std::array<std::uint16_t, 224> kAnchosNormal = {
    278,  278, 355, 556, 556, 889,  667,  191,  333, 333,  389, 584, 278,  333, 278, 278, // 32-47
    556,  556, 556, 556, 556, 556,  556,  556,  556, 556,  278, 278, 584,  584, 584, 556, // 48-63
    1015, 667, 667, 722, 722, 667,  611,  778,  722, 278,  500, 667, 556,  833, 722, 778, // 64-79
    667,  778, 722, 667, 611, 722,  667,  944,  667, 667,  611, 278, 278,  278, 469, 556, // 80-95
    333,  556, 556, 500, 556, 556,  278,  556,  556, 222,  222, 500, 222,  833, 556, 556, // 96-111
    556,  556, 333, 500, 278, 556,  500,  722,  500, 500,  500, 334, 260,  334, 584, 0,   // 112-127
    556,  0,   222, 556, 333, 1000, 556,  556,  333, 1000, 667, 333, 1000, 0,   611, 0,   // 128-143
    0,    222, 222, 333, 333, 350,  556,  1000, 333, 1000, 500, 333, 944,  0,   500, 667, // 144-159
    278,  333, 556, 556, 556, 556,  260,  556,  333, 737,  370, 556, 584,  333, 737, 333, // 160-175
    400,  584, 333, 333, 333, 556,  537,  278,  333, 333,  365, 556, 834,  834, 834, 611, // 176-191
    667,  667, 667, 667, 667, 667,  1000, 722,  667, 667,  667, 667, 278,  278, 278, 278, // 192-207
    722,  722, 778, 778, 778, 778,  778,  584,  778, 722,  722, 722, 722,  667, 667, 611, // 208-223
    556,  556, 556, 556, 556, 556,  889,  500,  556, 556,  556, 556, 278,  278, 278, 278, // 224-239
    556,  556, 556, 556, 556, 556,  556,  584,  611, 556,  556, 556, 556,  500, 556, 500, // 240-255
};
// Laid out like the regular table: the entry for a code is at the code minus 32.
constexpr std::array<std::uint16_t, 224> kAnchosNegrita = {
    278, 333, 474, 556, 556, 889,  722,  238,  333, 333,  389, 584, 278,  333, 278, 278, // 32-47
    556, 556, 556, 556, 556, 556,  556,  556,  556, 556,  333, 333, 584,  584, 584, 611, // 48-63
    975, 722, 722, 722, 722, 667,  611,  778,  722, 278,  556, 722, 611,  833, 722, 778, // 64-79
    667, 778, 722, 667, 611, 722,  667,  944,  667, 667,  611, 333, 278,  333, 584, 556, // 80-95
    333, 556, 611, 556, 611, 556,  333,  611,  611, 278,  278, 556, 278,  889, 611, 611, // 96-111
    611, 611, 389, 556, 333, 611,  556,  778,  556, 556,  500, 389, 280,  389, 584, 0,   // 112-127
    556, 0,   278, 556, 500, 1000, 556,  556,  333, 1000, 667, 333, 1000, 0,   611, 0,   // 128-143
    0,   278, 278, 500, 500, 350,  556,  1000, 333, 1000, 556, 333, 944,  0,   500, 667, // 144-159
    278, 333, 556, 556, 556, 556,  280,  556,  333, 737,  370, 556, 584,  333, 737, 333, // 160-175
    400, 584, 333, 333, 333, 611,  556,  278,  333, 333,  365, 556, 834,  834, 834, 611, // 176-191
    722, 722, 722, 722, 722, 722,  1000, 722,  667, 667,  667, 667, 278,  278, 278, 278, // 192-207
    722, 722, 778, 778, 778, 778,  778,  584,  778, 722,  722, 722, 722,  667, 667, 611, // 208-223
    556, 556, 556, 556, 556, 556,  889,  556,  556, 556,  556, 556, 278,  278, 278, 278, // 224-239
    611, 611, 611, 611, 611, 611,  611,  584,  611, 611,  611, 611, 611,  556, 611, 556, // 240-255
};

// The characters of the codes 128 to 159 (0 where the code page defines none).
constexpr std::array<char16_t, 32> kAltos = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Below 0x20 is a control character and becomes a blank. From 0x20 to 0x7E and from 0xA0 to 0xFF
// the code page gives each character the byte of the same value, so it is cast unchanged. Anything
// else, 0x7F and the C1 controls included, is looked up in kAltos and becomes "?" when absent.
char codigo(char16_t caracter) {
    if (caracter < 0x20)
        return ' ';
    if (caracter < 0x7F || (caracter >= 0xA0 && caracter <= 0xFF))
        return static_cast<char>(caracter);
    // A linear search of the 32 entries; a match at index i gives the byte 0x80 + i, so a match at
    // index 5 gives 0x85.
    for (std::size_t i = 0; i < kAltos.size(); ++i) {
        if (kAltos[i] != 0 && kAltos[i] == caracter)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

void AgregarWinAnsi(QStringView texto, std::string& bytes) {
    for (qsizetype i = 0; i < texto.size(); ++i) {
        // A high surrogate is passed to codigo, which falls to "?" because no table holds a
        // surrogate; a lone low surrogate gives "?" the same way.
        const char16_t caracter = texto[i].unicode();
        // A character beyond the 16-bit range is one "?", not two.
        if (QChar::isHighSurrogate(caracter) && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            ++i;
        bytes.push_back(codigo(caracter));
    }
}

std::string WinAnsi(QStringView texto) {
    std::string bytes;
    AgregarWinAnsi(texto, bytes);
    return bytes;
}

// Bytes below 32, which AgregarWinAnsi never produces, add nothing. For example, two bytes whose
// table entries are 556 each at 10 points sum to 1112 thousandths, giving 11.12 points.
double Ancho(std::string_view winAnsi, bool negrita, double puntos) {
    const auto& anchos = negrita ? kAnchosNegrita : kAnchosNormal;
    long milesimas = 0;
    for (const char byte : winAnsi) {
        // The cast to unsigned char keeps bytes from 128 to 255 from indexing with a negative
        // value.
        const auto codigo = static_cast<unsigned char>(byte);
        if (codigo >= 32)
            milesimas += anchos[codigo - 32];
    }
    return milesimas * puntos / 1000.0;
}

} // namespace reportes::helvetica
