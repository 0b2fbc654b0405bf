#pragma once

class QWidget;

namespace startup {

// Gives a window the suite's look: the program's icon and the library's per-window preparation.
// A window whose class is named "FRMMDI" (any letter case) gets the icon only. Failures inside are
// passed over step by step.
void DecorarVentana(QWidget& Ventana);

// Applies one of the five skins to the window, chosen by the INI file "qm731xa.ini": section = the
// workstation user in capitals, "_", the database name in capitals (gDB().gDBName), "Styles"; key
// "Styles"; "4" when missing. The value's leading number rounded to a 16-bit integer (halves to
// even) selects the skin: 1 "Vista", 2 "WinXP.Luna", 3 "WinXP.Royale", 4 "iTunes", anything else
// "Office2007". A skin is a style sheet under the application folder's "Styles" folder; when that
// file is missing the copy built into the program is used. Failures inside are passed over step by
// step.
void AplicarEstilo(QWidget& Ventana);

} // namespace startup
