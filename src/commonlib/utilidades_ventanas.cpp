// The window operations of Utilidades and Equipo: they need Qt Widgets, so they live in the
// window half of the library.
#include "equipo.h"
#include "utilidades.h"

#include "platform/operator_dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace commonlib {

// Only a top-level window is moved: one with a parent keeps its place. The screen used is the
// window's own, else the primary one, and with neither nothing happens. The bool argument is not
// used.
void Utilidades::ConfigurarVentana(QWidget& ventana, bool) const {
    QScreen* screen = ventana.screen() ? ventana.screen() : QGuiApplication::primaryScreen();
    if (!screen || ventana.parentWidget())
        return;
    QRect frame = ventana.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    ventana.move(frame.topLeft());
}

// On true this pushes one wait cursor per call. On false it pops every override cursor on the
// application's stack, so one call with false undoes any number of calls with true.
void Utilidades::IndicadorEspera(bool activo) const {
    if (activo) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

int Utilidades::DialogoError(const platform::RuntimeError& error, const QString& rutina) const {
    // The wait cursor is cleared first so the operator answers the message with a normal cursor.
    // The source line is added only when the error has a source, and the answer from the
    // abort/retry/ignore box is returned to the caller.
    IndicadorEspera(false);
    QString texto = QStringLiteral("Se produjo el error %1 en %2:\r\n%3")
                        .arg(error.Number)
                        .arg(rutina, error.Description);
    if (!error.Source.isEmpty())
        texto += QStringLiteral("\r\nOrigen: ") + error.Source;
    return platform::MsgBox(texto, platform::Buttons::AbortRetryIgnore, platform::Icon::Critical,
                            QStringLiteral("Atencion"), 2);
}

void Equipo::PrepararVentana(QWidget& ventana) const {
    // A null application icon leaves the window's own icon in place.
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        ventana.setWindowIcon(icon);
}

} // namespace commonlib
