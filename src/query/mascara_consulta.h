#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace query {

// One record of the query-mask file "CONSULTAS.DVN": 1202 bytes of Windows-1252 text, each field
// at a fixed offset and filled with blanks (or ended by a NUL) up to its width.
struct MascaraConsulta {
    static constexpr int LargoEncabezado = 100;
    static constexpr int LargoOrigen = 100;
    static constexpr int LargoListaCampos = 500;
    static constexpr int LargoFiltro = 500;
    static constexpr int LargoMarca = 2;
    static constexpr int LargoRegistro =
        LargoEncabezado + LargoOrigen + LargoListaCampos + LargoFiltro + LargoMarca;

    QString Encabezado;
    QString Origen;
    QString ListaCampos;
    QString Filtro;
    QString Marca;

    // The record read from its bytes (a shorter buffer gives shorter or empty fields).
    static MascaraConsulta desdeBytes(const QByteArray& bytes);
    // The record as stored: each field left-aligned and filled with blanks, CR LF as the mark.
    QByteArray aBytes() const;
};

// A fixed-width text field without its fill: the text before the first NUL, blanks trimmed.
QString TextoDeCampo(const QString& campo);

// The first record of the mask file whose Origen, without its fill, equals the trimmed name
// (letter case ignored). Nothing when the file is missing or holds no such record; a short last
// record never matches.
std::optional<MascaraConsulta> BuscarMascara(const QString& rutaArchivo, const QString& nombre);

} // namespace query
