#pragma once

#include <QByteArray>
#include <QStringView>

namespace reportes {

// The PDF's standard Helvetica and Helvetica-Bold with the Windows code page (WinAnsiEncoding):
// every PDF reader has them, so a listing needs no embedded font, and the code page holds every
// letter of Spanish text. Widths are the fonts' published metrics, in thousandths of the size.
namespace helvetica {

// The font's height above and below the baseline, in thousandths of the size.
constexpr double kAscendente = 718;
constexpr double kDescendente = 207;

// The text in the Windows code page: a character it cannot hold becomes "?", a control
// character a blank (it would draw nothing and break no line in a listing anyway).
QByteArray WinAnsi(QStringView texto);

// The width in points of text already in the code page, at `puntos` points.
double Ancho(const QByteArray& winAnsi, bool negrita, double puntos);

} // namespace helvetica
} // namespace reportes
