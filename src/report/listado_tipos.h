#pragma once

#include "lector_tipos.h"
#include "progreso_filas.h"

#include <QDateTime>
#include <QPageLayout>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace reportes {

// The listing of the vehicle types: a header with the company's name, the title "Tipos de
// Vehiculos", the date and time and "Página x de y"; the columns Código and Descripción in code
// order; the total of records at the end.
struct EncabezadoListado {
    QString empresa;
    QDateTime momento;
};

enum class Resultado { Completo, Cancelado };

// A text of a page other than its rows, in its box (points over the printable area), aligned in it.
struct TextoPagina {
    QString texto;
    QRectF caja;
    Qt::Alignment alineacion;
    double puntos;
    bool negrita;
};

// A rule of a page, in points over the printable area.
struct LineaPagina {
    QPointF desde;
    QPointF hasta;
    double grosor;
};

// The page the listing is laid out on unless a printer says otherwise: A4 upright, 15 mm margins.
QPageLayout PaginaListado();

// Where everything goes on a page. Measured in points over the printable area, so a page holds
// the same rows on the screen, in a PDF and on paper of the same size.
class DisenoListado {
public:
    // areaPuntos: the printable area (inside the margins) in points.
    explicit DisenoListado(const QSizeF& areaPuntos);
    // The printable area of a paint device.
    static DisenoListado De(const QPagedPaintDevice& dispositivo);

    int FilasPorPagina() const { return filasPorPagina_; }
    // Pages for a number of rows: at least one (an empty table still shows its total of 0).
    long Paginas(long filas) const;

    // The size of the rows' text, in points.
    static constexpr double PuntosFilas = 10;

    QSizeF Area() const { return area_; }

    // What a page holds besides its rows: the header, the column titles, the page number, and
    // the total after `filas` rows when `total` is given (the last page); and its rules.
    std::vector<TextoPagina> Textos(const EncabezadoListado& encabezado, long pagina, long paginas,
                                    std::size_t filas, std::optional<long> total) const;
    std::vector<LineaPagina> Lineas(std::size_t filas, bool conTotal) const;
    // The boxes of the row `fila` of a page (from 0): its code goes right-aligned in the first,
    // its description left-aligned in the second, both centred vertically.
    QRectF CajaCodigo(std::size_t fila) const;
    QRectF CajaDescripcion(std::size_t fila) const;
    // A code as listed: shown as stored, but for the blanks at its ends.
    static QString TextoCodigo(const FilaTipo& fila);

    // Draws one page; the painter's units are points from the printable area's top left corner.
    // The total line is drawn when `total` is given (the last page).
    void DibujarPagina(QPainter& pintor, const EncabezadoListado& encabezado, long pagina, long paginas,
                       const std::vector<FilaTipo>& filas, std::optional<long> total) const;

private:
    // The font of the rows, 10 points, made once.
    const QRawFont& letraFilas() const;

    QSizeF area_;
    mutable std::optional<QRawFont> letraFilas_;
    int filasPorPagina_ = 1;
};

// Paints the whole listing onto a paged device (a printer or a PDF writer), page after page,
// holding one page of rows at a time. `total` is the table's row count, for "Página x de y".
Resultado EscribirListado(QPagedPaintDevice& dispositivo, const LectorTipos& lector,
                          const EncabezadoListado& encabezado, long total, const Avance& avance);

// Writes the listing as a PDF file, page by page as the rows are read, laid out as on the
// screen and on paper (the same rows on each page, in the same places) in the PDF's standard
// Helvetica: under a temporary name in the same folder, renamed to `ruta`
// once complete; a failure or a cancel leaves no file behind. A file that cannot be written
// raises run-time error 75 naming it.
Resultado GuardarPdf(const QString& ruta, const LectorTipos& lector, const EncabezadoListado& encabezado,
                     long total, const Avance& avance, const QPageLayout& pagina = PaginaListado());

} // namespace reportes
