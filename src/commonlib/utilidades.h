#pragma once

#include "platform/runtime_error.h"
#include "platform/value.h"

#include <QString>

#include <optional>

class QWidget;

namespace commonlib {

// Text, number and cipher operations of the suite's common-services library, and the error
// dialog and per-window set-up that the windows use. Stateless: each window or class may keep
// its own instance, the program keeps one shared instance.
class Utilidades {
public:
    // A null becomes empty text; every other value is returned unchanged.
    platform::Value ValorNoNulo(const platform::Value& valor) const;

    // The number a text holds, with four decimals (halves to even). Blanks around it are ignored;
    // the decimal separator may be "," or "." (when both appear, the last one is the decimal
    // separator and the other groups thousands). A blank text, or one that starts with no number,
    // gives 0; reading stops at the first character that is not part of the number. The text is
    // read in decimal, never through a binary fraction, so the whole currency range
    // (-922337203685477.5808 to 922337203685477.5807) comes back digit for digit; beyond it the
    // overflow error (6) is raised.
    platform::Currency TextoANumero(const QString& texto) const;

    // The integer a text of decimal digits holds (sign and blanks allowed, reading stops at the
    // first other character); no digits give 0; a value beyond 32 bits raises overflow (6).
    std::int32_t TextoAEntero(const QString& texto) const;

    // At most `maximo` characters from the start of the text.
    QString LimitarTexto(const QString& texto, int maximo) const;

    // Words are runs of characters other than blanks, tabs and line breaks.
    int ContarPalabras(const QString& texto) const;

    // One part of a text split at `separador`. When `terminador` is given, the text ends at its
    // first occurrence (a fixed-width field cut at its fill). `parte` counts from 1; without it the
    // first part holding something other than blanks is given, so "=X" split at "=" gives "X" and a
    // NUL-filled field split at NUL gives its text. A part that does not exist gives empty text.
    QString ExtraerParte(const QString& texto, const QString& separador,
                         const std::optional<QString>& terminador = std::nullopt,
                         std::optional<int> parte = std::nullopt) const;

    // Every occurrence of `viejo` replaced by `nuevo`, letter case respected.
    QString Reemplazar(const QString& texto, const QString& viejo, const QString& nuevo) const;
    // Every occurrence of `viejo` replaced by `nuevo`, found without regard to letter case.
    QString ReemplazarTexto(const QString& texto, const QString& viejo, const QString& nuevo) const;

    // With a width: blanks added on the left up to the width (a longer text is returned whole).
    // Without one: the text without its trailing blanks.
    QString AjustarDerecha(const QString& texto, std::optional<int> ancho = std::nullopt) const;

    // The folder ending in the native separator (an empty text stays empty).
    QString CarpetaConBarra(const QString& carpeta) const;

    // The library's reversible cipher; see utilidades_cifrado.cpp for the rule.
    QString Encriptar(const QString& texto) const;
    QString Desencriptar(const QString& texto) const;

    // Window operations (they need a QApplication).
    // Prepares a window for use: centred on its screen, key events seen by the window first.
    void ConfigurarVentana(QWidget& ventana, bool flag) const;
    // The wait cursor on (true) or off (false).
    void IndicadorEspera(bool activo) const;
    // Shows a run-time error with abort, retry and ignore and gives the answer code: 3 abort,
    // 4 retry the step, 5 go on with the next step.
    int DialogoError(const platform::RuntimeError& error, const QString& rutina) const;
};

// The program's shared instance, created on first use.
const Utilidades& utilidades();

} // namespace commonlib
