/*
 * Reads and writes fixed-width records of the query-mask file and finds one by its Origen field.
 * desdeBytes cuts a record at consecutive offsets, aBytes pads each field back to its width, and
 * BuscarMascara scans the records in order, comparing Origen without its fill.
 */
#include "mascara_consulta.h"

#include "commonlib/utilidades.h"
#include "platform/files.h"
#include "platform/text_rules.h"

#include <QFileInfo>

namespace query {

namespace {

QString campo(const QByteArray& bytes, int desde, int largo) {
    return platform::decodeWindows1252(bytes.mid(desde, largo));
}

QByteArray relleno(const QString& texto, int largo) {
    // Cut by encoded bytes before padding, so a longer text loses its end and the width is always
    // exact.
    QByteArray bytes = platform::encodeWindows1252(texto).left(largo);
    bytes.append(QByteArray(largo - bytes.size(), ' '));
    return bytes;
}

} // namespace

// Offsets run 0, 100, 200, 700 and 1200: each field starts where the one before it ends.
MascaraConsulta MascaraConsulta::desdeBytes(const QByteArray& bytes) {
    MascaraConsulta m;
    int desde = 0;
    m.Encabezado = campo(bytes, desde, LargoEncabezado);
    desde += LargoEncabezado;
    m.Origen = campo(bytes, desde, LargoOrigen);
    desde += LargoOrigen;
    m.ListaCampos = campo(bytes, desde, LargoListaCampos);
    desde += LargoListaCampos;
    m.Filtro = campo(bytes, desde, LargoFiltro);
    desde += LargoFiltro;
    m.Marca = campo(bytes, desde, LargoMarca);
    return m;
}

QByteArray MascaraConsulta::aBytes() const {
    // Marca is not written; the two mark bytes are always CR LF.
    return relleno(Encabezado, LargoEncabezado) + relleno(Origen, LargoOrigen) +
           relleno(ListaCampos, LargoListaCampos) + relleno(Filtro, LargoFiltro) + QByteArray("\r\n");
}

QString TextoDeCampo(const QString& campo) {
    static const commonlib::Utilidades util;
    return platform::trimBlanks(util.ExtraerParte(campo, QString(QChar(0)), QString(QChar(255))));
}

std::optional<MascaraConsulta> BuscarMascara(const QString& rutaArchivo, const QString& nombre) {
    const QFileInfo info(rutaArchivo);
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    const platform::RecordFile archivo(rutaArchivo, MascaraConsulta::LargoRegistro);
    const QString buscado = platform::trimBlanks(nombre);
    const qint64 total = archivo.recordCount();
    // Record numbers start at 1, and the scan stops at the first unreadable or short record.
    for (qint64 numero = 1; numero <= total; ++numero) {
        const auto bytes = archivo.read(numero);
        if (!bytes || bytes->size() < MascaraConsulta::LargoRegistro)
            break;
        MascaraConsulta registro = MascaraConsulta::desdeBytes(*bytes);
        // Both sides drop their fill before the comparison, so blanks never decide a match.
        if (platform::equalsNoCase(TextoDeCampo(registro.Origen), buscado))
            return registro;
    }
    return std::nullopt;
}

} // namespace query
