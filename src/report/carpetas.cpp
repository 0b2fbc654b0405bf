/*
 * Builds report file paths: the documents folder, falling back to the home folder when the system
 * gives none or it is not a directory, and a path given a default extension.
 */
#include "carpetas.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace reportes {

QString CarpetaDocumentos() {
    QString carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir())
        carpeta = QDir::homePath();
    return QDir::toNativeSeparators(QDir(carpeta).absolutePath() + u'/');
}

QString ConExtension(const QString& ruta, const QString& extension) {
    if (!QFileInfo(ruta).suffix().isEmpty())
        return ruta;
    return ruta + u'.' + extension;
}

} // namespace reportes
