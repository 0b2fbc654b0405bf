/*
 * Carries out the entry-field operations on a window's list of text boxes: filling fields from a
 * row, tagging them with their position, table and connection, clearing them, moving the focus on
 * Enter and filtering typed or pasted text. Fields find their columns through dataField(). The
 * index that PrepararCampos sets is what LimpiarCampos uses to find the code field, so
 * PrepararCampos is expected to run before it. Pasted text goes through FiltrarTecla character by
 * character, so typed and pasted text obey one rule.
 */
#include "campos_ventana.h"

#include "platform/text_rules.h"

#include <QApplication>
#include <QWidget>

namespace commonlib {

// Null entries and fields with no DataField are skipped.
void CamposVentana::CargarCampos(const Campos& campos, const ValorColumna& valorDe) const {
    for (platform::TextBox* campo : campos) {
        if (!campo || campo->dataField().isEmpty())
            continue;
        const auto valor = valorDe(campo->dataField());
        // std::nullopt means the row lacks the column; the field keeps its current text.
        if (!valor)
            continue;
        // A null value empties the field instead of leaving the previous row's text in it.
        campo->setText(valor->isNull() ? QString() : platform::trimBlanks(valor->toText()));
    }
}

void CamposVentana::PrepararCampos(const Campos& campos, const QString& tabla,
                                   const QString& conexion) const {
    // Null entries are skipped but still take up a position, so each index equals the list
    // position: in {a, null, b}, b gets index 2.
    for (int i = 0; i < campos.size(); ++i) {
        if (!campos.at(i))
            continue;
        campos.at(i)->setIndex(i);
        campos.at(i)->setProperty("Tabla", tabla);
        campos.at(i)->setProperty("Conexion", conexion);
    }
}

void CamposVentana::LimpiarCampos(QWidget& ventana, std::optional<int> conservarCodigo) const {
    const auto campos = ventana.findChildren<platform::TextBox*>();
    const platform::TextBox* codigo = nullptr;
    // Only the value 1 keeps the code field; std::nullopt or any other number clears every field.
    if (conservarCodigo == 1) {
        for (platform::TextBox* campo : campos) {
            // The last field with index 0 wins if several have it.
            if (campo->index() == 0)
                codigo = campo;
        }
        // When no field has index 0 (PrepararCampos not run), the first child in findChildren
        // order is kept instead.
        if (!codigo && !campos.isEmpty())
            codigo = campos.first();
    }
    // With no code field chosen, every text box of the window is cleared.
    for (platform::TextBox* campo : campos) {
        if (campo != codigo)
            campo->clear();
    }
}

bool CamposVentana::EsTeclaAvance(int tecla) const {
    return tecla == platform::keycode::Return;
}

// The key code is not used; with no focused widget nothing happens.
void CamposVentana::AvanzarFoco(int) const {
    if (QWidget* current = QApplication::focusWidget())
        AvanzarFocoDesde(*current);
}

void CamposVentana::AvanzarFocoDesde(QWidget& campo) const {
    QWidget* current = &campo;
    QWidget* window = current->window();
    // The walk stops when it comes back to the starting field, so a window with no other eligible
    // widget leaves the focus where it is.
    for (QWidget* next = current->nextInFocusChain(); next && next != current;
         next = next->nextInFocusChain()) {
        // Only widgets of the same top-level window that are enabled, visible and accept tab focus
        // can take the focus.
        if (next->window() == window && next->isEnabled() && next->isVisible() &&
            (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void CamposVentana::FiltrarTecla(platform::TextBox&, int& caracter) const {
    if (caracter == platform::keycode::Return)
        caracter = 0;
}

QString CamposVentana::FiltrarTexto(platform::TextBox& campo, const QString& texto) const {
    QString filtrado;
    filtrado.reserve(texto.size());
    for (const QChar c : texto) {
        // Carriage return is itself a control character, so it is already dropped here before
        // FiltrarTecla sees it.
        if (c.category() == QChar::Other_Control)
            continue;
        int caracter = c.unicode();
        FiltrarTecla(campo, caracter);
        // Zero is the signal from FiltrarTecla to drop the character.
        if (caracter != 0)
            filtrado += QChar(static_cast<char16_t>(caracter));
    }
    return filtrado;
}

int CamposVentana::IndiceCampo(const QString& columna, const Campos& campos) const {
    // The first matching field wins; null entries are skipped.
    for (int i = 0; i < campos.size(); ++i) {
        if (campos.at(i) && platform::equalsNoCase(campos.at(i)->dataField(), columna))
            return i;
    }
    return -1;
}

} // namespace commonlib
