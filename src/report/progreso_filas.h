#pragma once

#include "display/dll_display.h"
#include "display/lbf_ctrl_display.h"

#include <QElapsedTimer>
#include <QString>

class QWidget;

#include <functional>

namespace reportes {

// What a writer reports after each row: the rows done so far; the answer is false when the
// operator asked to stop.
using Avance = std::function<bool(long hechas)>;

// The progress banner of a listing or a workbook: shown with its Cancelar button only when the
// table is large, refreshed with the rows done at most every tenth of a second.
class ProgresoFilas {
public:
    // Tables of at least this many rows show the banner.
    static constexpr long FilasGrandes = 2000;

    // The banner stands over `sobre`'s window (the one that started the work, a modal preview
    // included), where it can be seen and its Cancelar pressed.
    ProgresoFilas(const QString& titulo, const QString& accion, long total, QWidget* sobre = nullptr);
    ~ProgresoFilas();
    ProgresoFilas(const ProgresoFilas&) = delete;
    ProgresoFilas& operator=(const ProgresoFilas&) = delete;

    // The rows done; false once the operator pressed Cancelar. The same count again (work that
    // follows the rows, such as compressing a workbook) keeps the banner answering.
    bool Avanzar(long hechas);
    // This object as the writers' Avance.
    Avance avance() {
        return [this](long hechas) { return Avanzar(hechas); };
    }
    // The banner, when it is shown.
    display::Dll_Display& cartel() { return cartel_; }

private:
    display::Dll_Display cartel_;
    QString accion_;
    long total_;
    long ultimas_ = -1;
    bool visible_ = false;
    bool cancelado_ = false;
    QElapsedTimer reloj_;
};

} // namespace reportes
