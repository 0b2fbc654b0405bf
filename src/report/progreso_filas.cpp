#include "progreso_filas.h"

#include <QLocale>
#include <QWidget>

namespace reportes {

ProgresoFilas::ProgresoFilas(const QString& titulo, const QString& accion, long total, QWidget* sobre)
    : accion_(accion), total_(total) {
    if (total_ < FilasGrandes)
        return;
    visible_ = true;
    // The banner is made with its lines, put over the window that started the work, then shown.
    cartel_.CartelMostrar(
        cancelado_, platform::Value(accion_),
        platform::Value(
            QStringLiteral("0 de %1 filas").arg(QLocale().toString(static_cast<qlonglong>(total_)))),
        platform::Value(QStringLiteral("Espere por favor")));
    if (sobre && cartel_.ventana())
        cartel_.ventana()->setParent(sobre->window(), cartel_.ventana()->windowFlags());
    cartel_.CartelInicio(titulo, true);
    reloj_.start();
}

ProgresoFilas::~ProgresoFilas() {
    if (visible_)
        cartel_.CartelCerrar();
}

bool ProgresoFilas::Avanzar(long hechas) {
    if (!visible_ || cancelado_)
        return !cancelado_;
    // Looking at the clock costs little; the banner is redrawn ten times a second at most.
    const bool repetida = hechas == ultimas_;
    ultimas_ = hechas;
    if ((hechas & 0xFF) != 0 && hechas != total_ && !repetida)
        return true;
    if (reloj_.elapsed() < 100 && (hechas != total_ || repetida))
        return true;
    reloj_.restart();
    const QLocale regional;
    cartel_.CartelMostrar(cancelado_, std::nullopt,
                          platform::Value(QStringLiteral("%1 de %2 filas")
                                              .arg(regional.toString(static_cast<qlonglong>(hechas)),
                                                   regional.toString(static_cast<qlonglong>(total_)))));
    return !cancelado_;
}

} // namespace reportes
