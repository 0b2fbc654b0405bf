#pragma once

#include "platform/runtime_error.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace services {

// The common error handler of the program's trapping routines. Shows the error to the operator
// ("... Aviso al operador!!! - 2 "), appends one line to "DVERR.LOG" in the temporary folder and
// gives the answer code (3 abort, 4 retry the step, 5 go on with the next one). Botones are the
// message-box style flags (18, Abort/Retry/Ignore with the critical icon, when absent); Rutina is
// the trapping routine's label. An error numbered 0 shows and writes nothing and gives 0. Never
// raises.
std::int16_t GestionErrores(const platform::RuntimeError& Error, std::optional<int> Botones = std::nullopt,
                            const std::optional<QString>& Rutina = std::nullopt);

// The handler a trapped routine hands to platform::runTrapped: GestionErrores with the default
// buttons and the routine's label.
std::function<int(const platform::RuntimeError&)> TrampaGestionErrores(const QString& Rutina);

// The folder of the handler's log: the "tmp" variable when "temp" is set, else the platform's
// temporary folder (platform::temporaryFolder()), apart from the data-access layer's DVERR.LOG in the
// data folder; it ends in the separator.
QString CarpetaLogErrores();

// Whether a provider's native error number reports a duplicate key: SQL Server sends 2627 for a
// primary key or unique constraint and 2601 for a unique index; both mean the same to the operator.
bool EsClaveDuplicada(long NativeError);

// Explains the database errors of a save to the operator: conversion errors (3421, native 1010),
// a null where none is allowed (515) and a duplicate key (EsClaveDuplicada: 2627 or 2601, the
// message naming the number the server sent) get their own message and give 0,
// the provider's error records cleared. Anything else goes to GestionErrores with the label
// "Actualizar Datos"; its answer 3, 4 or 5 is given back, any other as 0. Campo names the field
// being saved.
std::int16_t ErrorActualizarDatos(const platform::RuntimeError& Error, const QString& Campo);

// Records a failed statement as a row of AUX_ERR on the main connection. The Proceso column always
// receives the program's executable name. Failures are ignored.
void GrabaErrorAux(const QString& Sentencia, const QString& Proceso, std::int32_t NumeroError,
                   const QString& Descripcion);

} // namespace services
