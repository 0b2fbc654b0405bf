#pragma once

#include <QString>

namespace commonlib {

// The file-open dialog object of the common-services library: set the title and the filter,
// show it, then read the chosen path or whether it was cancelled.
class DialogoArchivo {
public:
    // Title of the dialog.
    QString TituloDialogo;
    // Filter: a description, a vertical bar and a file pattern ("Base de datos|*.mdb").
    QString FiltroDialogo;
    // Folder the dialog opens in (empty: the current folder).
    QString CarpetaInicial;

    // Shows the modal open-file dialog through the operator dialogs.
    void MostrarAbrir();
    const QString& ArchivoElegido() const { return archivo_; }
    bool DialogoCancelado() const { return cancelado_; }

private:
    QString archivo_;
    bool cancelado_ = true;
};

} // namespace commonlib
