/*
 * Dll_Display keeps at most one banner window, created on first use by Cartel and reached through
 * a QPointer that turns null if the window is destroyed. CartelInicio titles and shows it,
 * CartelMostrar updates its lines and reads the cancel request from the button's caption, and
 * CartelCerrar hides and deletes it, so the next call starts a new window.
 */
#include "dll_display.h"

#include "lbf_ctrl_display.h"

#include "platform/error_styles.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace display {

Dll_Display::~Dll_Display() {
    // Deleting through data() on a null QPointer is a no-op, so this is harmless once CartelCerrar
    // has run.
    delete ventana_.data();
}

// The banner is built on first access, so every operation can be called first.
Lbf_CtrlDisplay& Dll_Display::Cartel() {
    if (!ventana_)
        ventana_ = new Lbf_CtrlDisplay;
    return *ventana_;
}

void Dll_Display::CartelInicio(const QString& Titulo, bool PermiteCancelar) {
    platform::runIgnoringErrors({
        [this, &Titulo] { Cartel().setWindowTitle(Titulo); },
        [this, PermiteCancelar] { Cartel().CmdDisplayCancelar()->setVisible(PermiteCancelar); },
        [this] { Cartel().show(); },
    });
}

void Dll_Display::CartelMostrar(bool& Cancelado, const std::optional<platform::Value>& L1,
                                const std::optional<platform::Value>& l2,
                                const std::optional<platform::Value>& l3) {
    Lbf_CtrlDisplay& cartel = Cartel();
    const std::optional<platform::Value>* lineas[] = {&L1, &l2, &l3};
    for (int i = 0; i < 3; ++i) {
        const std::optional<platform::Value>& linea = *lineas[i];
        if (linea)
            cartel.LblCtrol(i)->setText(linea->isNull() ? QString() : linea->toText());
    }
    cartel.repaint();
    // The click handler only renames the button to "Abortado". That caption stays until the window
    // is released, so every later call also reports Cancelado.
    Cancelado = cartel.CmdDisplayCancelar()->text() == QStringLiteral("Abortado");
    // Lets the Cancelar click and the animation timer run between the caller's steps.
    QCoreApplication::processEvents();
}

void Dll_Display::CartelCerrar() {
    platform::runIgnoringErrors({
        [this] {
            if (ventana_)
                ventana_->hide();
        },
        [this] {
            delete ventana_.data();
            ventana_ = nullptr;
        },
    });
}

} // namespace display
