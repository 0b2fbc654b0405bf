#pragma once

#include <QStringView>

#include <string>
#include <string_view>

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
// Appended to `destino`.
void AgregarWinAnsi(QStringView texto, std::string& destino);
std::string WinAnsi(QStringView texto);

// The width in points of text already in the code page, at `puntos` points.
double Ancho(std::string_view winAnsi, bool negrita, double puntos);

} // namespace helvetica
} // namespace reportes
