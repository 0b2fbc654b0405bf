#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace ado {
class Connection;
}

namespace reportes {

// One vehicle type as stored: the code with its blanks and leading zeros, the description (a
// null description reads as empty text).
struct FilaTipo {
    QString codigo;
    QString descripcion;
};

// Reads the vehicle types in code order through the ADO layer, on any provider. The rows come in
// batches, each a forward-only recordset that starts after the last code of the batch before, so
// a table of any size is read holding one batch at a time.
class LectorTipos {
public:
    static constexpr long FilasPorTanda = 5000;

    explicit LectorTipos(ado::Connection& conexion, long filasPorTanda = FilasPorTanda);

    // The number of rows of the table.
    long Contar() const;

    // Hands every row, in code order, to `cada` (from the first code after `despuesDe`, or from
    // the first code when none is given); `cada` answers false to stop. True when every row was
    // read, false when `cada` stopped it. Failures of the provider reach the caller.
    bool Recorrer(const std::function<bool(const FilaTipo&)>& cada,
                  const std::optional<QString>& despuesDe = std::nullopt) const;

private:
    ado::Connection& conexion_;
    long filasPorTanda_;
};

} // namespace reportes
