/*
 * Builds the file-write error, adding the path in native separators and the reason each only when
 * it is not empty; with an empty path the text is "No se pudo escribir el archivo: " and the
 * reason.
 */
#include "errores_archivo.h"

#include <QDir>

namespace reportes {

platform::RuntimeError errorDeArchivo(const QString& ruta, const QString& motivo) {
    QString descripcion = QStringLiteral("No se pudo escribir el archivo");
    if (!ruta.isEmpty())
        descripcion += QStringLiteral(" ") + QDir::toNativeSeparators(ruta);
    if (!motivo.isEmpty())
        descripcion += QStringLiteral(": ") + motivo;
    return platform::RuntimeError(platform::errors::PathFileAccessError, descripcion,
                                  QStringLiteral("Reportes"));
}

} // namespace reportes
