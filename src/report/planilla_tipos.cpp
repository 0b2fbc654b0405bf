#include "planilla_tipos.h"

#include "errores_archivo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace reportes {

namespace {

// The largest number of rows of a worksheet, the header included.
constexpr long kFilasHoja = 1048576;

struct CerrarLibro {
    void operator()(lxw_workbook* libro) const { lxw_workbook_free(libro); }
};

void comprobar(lxw_error resultado, const QString& ruta) {
    if (resultado != LXW_NO_ERROR)
        throw errorDeArchivo(ruta, QString::fromUtf8(lxw_strerror(resultado)));
}

void escribirTexto(lxw_worksheet* hoja, long fila, int columna, const QString& texto, lxw_format* formato,
                   const QString& ruta) {
    const QByteArray utf8 = texto.toUtf8();
    comprobar(worksheet_write_string(hoja, static_cast<lxw_row_t>(fila), static_cast<lxw_col_t>(columna),
                                     utf8.constData(), formato),
              ruta);
}

} // namespace

Resultado EscribirPlanilla(const QString& ruta, const LectorTipos& lector, long total, const Avance& avance) {
    const QFileInfo destino(ruta);
    if (!destino.dir().exists())
        throw errorDeArchivo(ruta, QStringLiteral("la carpeta no existe"));
    if (total >= kFilasHoja)
        throw errorDeArchivo(
            ruta, QStringLiteral("la tabla tiene más filas de las que admite una hoja de cálculo"));

    // The temporary name reserves the file in the destination folder, so the final rename stays
    // on one file system.
    QTemporaryFile temporal(
        destino.absoluteDir().filePath(QStringLiteral(".%1-XXXXXX.tmp").arg(destino.completeBaseName())));
    if (!temporal.open())
        throw errorDeArchivo(ruta, temporal.errorString());
    const QString rutaTemporal = temporal.fileName();
    temporal.close();
    const QByteArray nombreTemporal = QFile::encodeName(rutaTemporal);

    lxw_workbook_options opciones{};
    opciones.constant_memory = LXW_TRUE;
    opciones.use_zip64 = LXW_TRUE;
    std::unique_ptr<lxw_workbook, CerrarLibro> libro(workbook_new_opt(nombreTemporal.constData(), &opciones));
    if (!libro)
        throw errorDeArchivo(ruta, QStringLiteral("no se pudo crear el libro"));

    lxw_format* texto = workbook_add_format(libro.get());
    format_set_num_format_index(texto, 49); // the built-in text format, "@"
    lxw_format* encabezado = workbook_add_format(libro.get());
    format_set_num_format_index(encabezado, 49);
    format_set_bold(encabezado);
    format_set_bottom(encabezado, LXW_BORDER_THIN);

    lxw_worksheet* hoja = workbook_add_worksheet(libro.get(), "Tipos de Vehiculos");
    if (!hoja)
        throw errorDeArchivo(ruta, QStringLiteral("no se pudo crear la hoja"));
    comprobar(worksheet_set_column(hoja, 0, 0, 10, texto), ruta);
    comprobar(worksheet_set_column(hoja, 1, 1, 55, texto), ruta);
    worksheet_freeze_panes(hoja, 1, 0);
    escribirTexto(hoja, 0, 0, QStringLiteral("Código"), encabezado, ruta);
    escribirTexto(hoja, 0, 1, QStringLiteral("Descripción"), encabezado, ruta);

    long fila = 0;
    const bool completo = lector.Recorrer([&](const FilaTipo& tipo) {
        ++fila;
        if (fila >= kFilasHoja)
            throw errorDeArchivo(
                ruta, QStringLiteral("la tabla tiene más filas de las que admite una hoja de cálculo"));
        escribirTexto(hoja, fila, 0, tipo.codigo, texto, ruta);
        if (!tipo.descripcion.isEmpty())
            escribirTexto(hoja, fila, 1, tipo.descripcion, texto, ruta);
        return avance(fila);
    });
    if (!completo)
        return Resultado::Cancelado; // the temporary file goes with `temporal`
    comprobar(worksheet_autofilter(hoja, 0, 0, static_cast<lxw_row_t>(fila), 1), ruta);

    const lxw_error cierre = workbook_close(libro.release());
    comprobar(cierre, ruta);

    // Renaming over an existing file replaces it in one step.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(rutaTemporal.toStdWString()),
                            std::filesystem::path(destino.absoluteFilePath().toStdWString()), error);
    if (error)
        throw errorDeArchivo(ruta, QString::fromLocal8Bit(error.message().c_str()));
    temporal.setAutoRemove(false);
    return Resultado::Completo;
}

} // namespace reportes
