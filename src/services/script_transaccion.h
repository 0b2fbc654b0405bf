#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace services {

// Runs the statements as one batch inside one transaction on the main connection (blank entries
// skipped), then commits, or rolls back when the provider reported errors. A failure is recorded
// in AUX_ERR and, with MostrarMensaje, its provider messages ("native : description" lines) are
// shown to the operator. AceptaDuplicado / AceptaReferencia: a failure on a duplicate key (2627 or 2601) /
// a reference (547) is only reported through MensajeError. NumeroError is the native number of the
// first provider error (0 without errors); a list without statements runs nothing and leaves it
// untouched.
void GActualizarDatoScript(const QStringList& Sentencias, bool& Fallo, std::int32_t& NumeroError,
                           bool AceptaDuplicado, bool AceptaReferencia, QString& ScriptEjecutado,
                           QString& MensajeError, bool MostrarMensaje);

} // namespace services
