/*
 * Reads the vehicle types table in code-ordered batches through the ADO layer, and counts its
 * rows. Recorrer reopens a forward-only query per batch, starting after the last code handed out,
 * and keeps only that code between batches.
 */
#include "lector_tipos.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "platform/text_rules.h"

namespace reportes {

namespace {

const QString kTabla = QStringLiteral("BRELKATO");

QString texto(const platform::Value& valor) {
    return valor.isNull() ? QString() : valor.toText();
}

} // namespace

// A batch size of zero or less falls back to FilasPorTanda.
LectorTipos::LectorTipos(ado::Connection& conexion, long filasPorTanda)
    : conexion_(conexion), filasPorTanda_(filasPorTanda > 0 ? filasPorTanda : FilasPorTanda) {}

long LectorTipos::Contar() const {
    ado::Recordset cuenta = conexion_.Execute(QStringLiteral("SELECT COUNT(*) FROM ") + kTabla);
    // Read as a double and truncated, so any numeric type the provider returns for COUNT(*) gives
    // the count.
    const long filas = static_cast<long>(cuenta.Fields(0).Value().toDouble());
    cuenta.closeQuietly();
    return filas;
}

bool LectorTipos::Recorrer(const std::function<bool(const FilaTipo&)>& cada,
                           const std::optional<QString>& despuesDe) const {
    std::optional<QString> ultimo = despuesDe;
    for (;;) {
        // The code is the table's key: each batch starts right after the last code read, as
        // stored (blanks included), so no row is read twice or passed over.
        QString sentencia = QStringLiteral("SELECT codigo, descripcion FROM ") + kTabla;
        // Apostrophes in the code are doubled so the code stays one SQL string literal.
        if (ultimo)
            sentencia += QStringLiteral(" WHERE codigo > '") + platform::doubleApostrophes(*ultimo) + u'\'';
        sentencia += QStringLiteral(" ORDER BY codigo");
        ado::Recordset filas;
        filas.Open(sentencia, conexion_, ado::adOpenForwardOnly, ado::adLockReadOnly);
        const ado::Field codigo = filas.Fields(0);
        const ado::Field descripcion = filas.Fields(1);
        long leidas = 0;
        while (leidas < filasPorTanda_ && !filas.EOF_()) {
            FilaTipo fila{texto(codigo.Value()), texto(descripcion.Value())};
            ++leidas;
            if (!cada(fila)) {
                filas.closeQuietly();
                return false;
            }
            ultimo = std::move(fila.codigo);
            filas.MoveNext();
        }
        // More rows remain only when the batch filled up and the recordset had not ended; with
        // exactly 5000 rows and batches of 5000, EOF is reached and no empty batch is opened.
        const bool quedan = leidas == filasPorTanda_ && !filas.EOF_();
        filas.closeQuietly();
        if (!quedan)
            return true;
    }
}

} // namespace reportes
