#pragma once

#include <QString>

class QWidget;

namespace commonlib {

// Workstation operations of the common-services library.
class Equipo {
public:
    // The workstation's name on the network.
    QString NombreEquipo() const;
    // The name the workstation's user signed on with.
    QString NombreUsuarioEquipo() const;
    // A folder the user can write to (the user's home folder), ending in the native separator.
    QString CarpetaPorDefecto() const;
    // Opens a file or an address with the program the desktop associates with it. `verbo`,
    // `parametros` and `carpeta` are accepted for the callers' sake; `mostrar` 0 asks for no
    // window, which a desktop opener cannot promise. True when the opener started.
    bool AbrirConShell(long ventana, const QString& verbo, const QString& archivo, const QString& parametros,
                       const QString& carpeta, int mostrar) const;

    // Per-window preparation: the window takes the program's icon.
    void PrepararVentana(QWidget& ventana) const;
};

} // namespace commonlib
