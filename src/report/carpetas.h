#pragma once

#include <QString>

namespace reportes {

// The user's documents folder, ending in the separator (the home folder when there is none).
QString CarpetaDocumentos();

// The path with the extension given when its file name has none ("Tipos" -> "Tipos.xlsx").
QString ConExtension(const QString& ruta, const QString& extension);

} // namespace reportes
