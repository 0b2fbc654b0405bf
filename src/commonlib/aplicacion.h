#pragma once

#include <QString>

namespace commonlib {

// The application object of the common-services library: it is told the program's folder at
// start-up.
class Aplicacion {
public:
    void FijarCarpetaAplicacion(const QString& carpeta) { carpeta_ = carpeta; }
    const QString& CarpetaAplicacion() const { return carpeta_; }

private:
    QString carpeta_;
};

} // namespace commonlib
