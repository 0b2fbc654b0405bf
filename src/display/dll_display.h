#pragma once

#include "platform/value.h"

#include <QPointer>
#include <QString>

#include <optional>

namespace display {

class Lbf_CtrlDisplay;

// The progress banner callers use while something takes a while. It owns one banner window,
// created the first time any operation touches it and released by CartelCerrar (a later call
// creates a fresh one). The banner is modeless: the caller keeps working and updates it between
// steps.
class Dll_Display {
public:
    Dll_Display() = default;
    ~Dll_Display();
    Dll_Display(const Dll_Display&) = delete;
    Dll_Display& operator=(const Dll_Display&) = delete;

    // Shows the banner with the title given, with the Cancelar button only when PermiteCancelar.
    // Never fails.
    void CartelInicio(const QString& Titulo, bool PermiteCancelar);
    // Sets the lines passed (a null as empty text; omitted lines keep their text), repaints, lets
    // pending window events run once and sets Cancelado when the operator pressed Cancelar.
    // Failures reach the caller.
    void CartelMostrar(bool& Cancelado, const std::optional<platform::Value>& L1 = std::nullopt,
                       const std::optional<platform::Value>& l2 = std::nullopt,
                       const std::optional<platform::Value>& l3 = std::nullopt);
    // Hides and releases the banner window. Never fails.
    void CartelCerrar();

    // The banner window, when one is loaded.
    Lbf_CtrlDisplay* ventana() const { return ventana_; }

private:
    Lbf_CtrlDisplay& Cartel();

    QPointer<Lbf_CtrlDisplay> ventana_;
};

} // namespace display
