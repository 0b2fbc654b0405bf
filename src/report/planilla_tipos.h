#pragma once

#include "lector_tipos.h"
#include "listado_tipos.h"
#include "progreso_filas.h"

#include <QString>

namespace reportes {

// Writes the vehicle types as an Excel workbook (.xlsx) through libxlsxwriter: one sheet "Tipos de
// Vehiculos", a bold header row Código, Descripción that stays in view (frozen) and carries an
// autofilter, and every row in code order with both columns as text, so codes keep their blanks
// and leading zeros. Rows go to disk as they are written (the library's constant-memory mode).
// The workbook is written under a temporary name in the destination folder and renamed to `ruta`
// once complete: a failure or a cancel leaves no file. A file that cannot be written raises
// run-time error 75 naming it. `total` is the row count, for the progress.
Resultado EscribirPlanilla(const QString& ruta, const LectorTipos& lector, long total, const Avance& avance);

} // namespace reportes
