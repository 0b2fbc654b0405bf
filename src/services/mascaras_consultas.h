#pragma once

#include <QString>

namespace services {

// Writes the default query masks (eleven records of the query-mask file's 1202-byte layout) at
// the end of the file RutaMascaraConsultas, creating it when missing: display columns for the
// suite's most common tables from the first run on. The query engine's mask path is passed in.
// The file is written whole under a temporary name and renamed into place, so it is never left
// partly written. Traps nothing: a failure raises the path/file access error (75).
void CrearMascarasConsultas(const QString& RutaMascaraConsultas);

} // namespace services
