#pragma once

#include "platform/text_box.h"
#include "platform/value.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace commonlib {

// The entry-field operations of the common-services library: the program's windows keep their
// fields as a list of text boxes, each bound to a column through its DataField.
class CamposVentana {
public:
    using Campos = QList<platform::TextBox*>;
    // The value of a column of the current row, or std::nullopt when the row has no such column.
    using ValorColumna = std::function<std::optional<platform::Value>(const QString& columna)>;

    // Each field shows the value of the column its DataField names (nulls as empty text, blanks
    // around the value removed); a field whose column the row lacks is left as it is.
    void CargarCampos(const Campos& campos, const ValorColumna& valorDe) const;
    // Numbers the fields in list order and records on each the table and connection it edits.
    void PrepararCampos(const Campos& campos, const QString& tabla, const QString& conexion) const;
    // Empties every field of the window; with `conservarCodigo` 1 the code field (index 0, the
    // first of the list) keeps its text.
    void LimpiarCampos(QWidget& ventana, std::optional<int> conservarCodigo = std::nullopt) const;
    // True for the key that moves on to the next field: Enter (13).
    bool EsTeclaAvance(int tecla) const;
    // Moves the focus from the focused field to the next one in the window's tab order.
    void AvanzarFoco(int tecla) const;
    // The same from a given field, whether or not its window is active now: a modal window that
    // has just closed leaves the activation of the one below to the window manager, which gives
    // it a moment later; the next field then takes the focus when it does.
    void AvanzarFocoDesde(QWidget& campo) const;
    // Filters a typed character: Enter becomes 0 (the key-down handler already moved on) so the
    // field does not beep; every other character passes unchanged.
    void FiltrarTecla(platform::TextBox& campo, int& caracter) const;
    // A text pasted or dropped into a field, filtered as typed keys are: each character goes
    // through FiltrarTecla, and control characters (tab, line feed, escape, bell...), which no
    // typed key puts into a field, are left out.
    QString FiltrarTexto(platform::TextBox& campo, const QString& texto) const;
    // The position in the list of the field bound to the column (letter case ignored), or -1.
    int IndiceCampo(const QString& columna, const Campos& campos) const;
};

} // namespace commonlib
