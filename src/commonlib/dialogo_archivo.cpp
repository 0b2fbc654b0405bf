/*
 * Shows the open-file dialog and records the answer; an empty or absent path counts as cancelled.
 */
#include "dialogo_archivo.h"

#include "platform/operator_dialogs.h"

namespace commonlib {

void DialogoArchivo::MostrarAbrir() {
    const auto chosen = platform::dialogs().openFileDialog({TituloDialogo, FiltroDialogo, CarpetaInicial});
    cancelado_ = !chosen || chosen->isEmpty();
    archivo_ = cancelado_ ? QString() : *chosen;
}

} // namespace commonlib
