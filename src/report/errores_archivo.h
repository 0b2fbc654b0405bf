#pragma once

#include "platform/runtime_error.h"

#include <QString>

namespace reportes {

// The run-time error of a listing or a workbook that could not be written (75, path or file
// access error), naming the file and the reason.
platform::RuntimeError errorDeArchivo(const QString& ruta, const QString& motivo);

} // namespace reportes
