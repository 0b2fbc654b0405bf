#include "listado_tipos.h"

#include "errores_archivo.h"
#include "platform/text_rules.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace reportes {

namespace {

// Heights and positions in points.
constexpr double kAltoFila = 14.0;
constexpr double kAltoEncabezado = 78.0; // company and date, title, column titles and their rule
constexpr double kAltoPie = 40.0;        // the total line and the page number
constexpr double kColumnaCodigo = 48.0;  // width of the code column (codes right-aligned in it)
constexpr double kSeparacion = 18.0;

// A font of the size given in points for a painter whose units are already points: the painter
// turns point sizes into device pixels by itself, so the size is taken back to a 72-dpi device.
QFont fuente(const QPainter& pintor, double puntos, bool negrita = false) {
    QFont letra(QStringLiteral("DejaVu Sans"));
    letra.setStyleHint(QFont::SansSerif);
    const int dpi = pintor.device() ? pintor.device()->logicalDpiY() : 72;
    letra.setPointSizeF(puntos * 72.0 / (dpi > 0 ? dpi : 72));
    letra.setBold(negrita);
    return letra;
}

QString fechaHora(const QDateTime& momento) {
    return momento.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Draws a row's text as glyphs of the listing's font from `punto` on the baseline (ending there
// when `aDerecha`). The rows are most of a listing: placing glyphs by their advances skips the
// text engine's line breaking and shaping, which the plain Latin text of codes and descriptions
// does not need. A text with a character the font lacks goes through the text engine, which
// finds another font for it.
void dibujarRenglon(QPainter& pintor, const QRawFont& letra, const QString& texto, QPointF punto,
                    bool aDerecha) {
    if (texto.isEmpty())
        return;
    const QList<quint32> glifos = letra.glyphIndexesForString(texto);
    const bool completo =
        std::none_of(glifos.begin(), glifos.end(), [](quint32 glifo) { return glifo == 0; });
    if (!completo || !letra.isValid()) {
        // The font is sized for the device so that its pixels there are points here.
        const double ancho = QFontMetricsF(pintor.font(), pintor.device()).horizontalAdvance(texto);
        pintor.drawText(QPointF(aDerecha ? punto.x() - ancho : punto.x(), punto.y()), texto);
        return;
    }
    const QList<QPointF> avances = letra.advancesForGlyphIndexes(glifos);
    QList<QPointF> posiciones;
    posiciones.reserve(avances.size());
    double x = 0;
    for (const QPointF& avance : avances) {
        posiciones.append(QPointF(x, 0));
        x += avance.x();
    }
    QGlyphRun renglon;
    renglon.setRawFont(letra);
    renglon.setGlyphIndexes(glifos);
    renglon.setPositions(posiciones);
    pintor.drawGlyphRun(QPointF(aDerecha ? punto.x() - x : punto.x(), punto.y()), renglon);
}

} // namespace

const QRawFont& DisenoListado::letraFilas() const {
    if (!letraFilas_) {
        QFont letra(QStringLiteral("DejaVu Sans"));
        letra.setStyleHint(QFont::SansSerif);
        QRawFont cruda = QRawFont::fromFont(letra);
        // The painter's units are points: a pixel of this font is a point.
        cruda.setPixelSize(10);
        letraFilas_ = cruda;
    }
    return *letraFilas_;
}

QPageLayout PaginaListado() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

DisenoListado::DisenoListado(const QSizeF& areaPuntos) : area_(areaPuntos) {
    const double cuerpo = area_.height() - kAltoEncabezado - kAltoPie;
    filasPorPagina_ = std::max(1, static_cast<int>(std::floor(cuerpo / kAltoFila)));
}

DisenoListado DisenoListado::De(const QPagedPaintDevice& dispositivo) {
    return DisenoListado(dispositivo.pageLayout().paintRect(QPageLayout::Point).size());
}

long DisenoListado::Paginas(long filas) const {
    return std::max(1L, (filas + filasPorPagina_ - 1) / filasPorPagina_);
}

void DisenoListado::DibujarPagina(QPainter& pintor, const EncabezadoListado& encabezado, long pagina,
                                  long paginas, const std::vector<FilaTipo>& filas,
                                  std::optional<long> total) const {
    const double ancho = area_.width();
    pintor.save();
    pintor.setPen(Qt::black);

    pintor.setFont(fuente(pintor, 11, true));
    pintor.drawText(QRectF(0, 0, ancho * 0.65, 16), Qt::AlignLeft | Qt::AlignVCenter,
                    platform::trimBlanks(encabezado.empresa));
    pintor.setFont(fuente(pintor, 9));
    pintor.drawText(QRectF(ancho * 0.65, 0, ancho * 0.35, 16), Qt::AlignRight | Qt::AlignVCenter,
                    fechaHora(encabezado.momento));
    pintor.setFont(fuente(pintor, 15, true));
    pintor.drawText(QRectF(0, 22, ancho, 24), Qt::AlignHCenter | Qt::AlignVCenter,
                    QStringLiteral("Tipos de Vehiculos"));

    const double xDescripcion = kColumnaCodigo + kSeparacion;
    pintor.setFont(fuente(pintor, 10, true));
    pintor.drawText(QRectF(0, 54, kColumnaCodigo, kAltoFila), Qt::AlignRight | Qt::AlignVCenter,
                    QStringLiteral("Código"));
    pintor.drawText(QRectF(xDescripcion, 54, ancho - xDescripcion, kAltoFila),
                    Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Descripción"));
    pintor.setPen(QPen(Qt::black, 0.8));
    pintor.drawLine(QPointF(0, 71), QPointF(ancho, 71));

    pintor.setFont(fuente(pintor, 10));
    const QRawFont& letra = letraFilas();
    // The baseline that centres a line of this font in its row.
    const double base = (kAltoFila + letra.ascent() - letra.descent()) / 2;
    double y = kAltoEncabezado;
    for (const FilaTipo& fila : filas) {
        // Codes are shown as stored, right-aligned: a right-justified code keeps its place and a
        // leading zero stays.
        dibujarRenglon(pintor, letra, platform::trimBlanks(fila.codigo), QPointF(kColumnaCodigo, y + base),
                       true);
        dibujarRenglon(pintor, letra, fila.descripcion, QPointF(xDescripcion, y + base), false);
        y += kAltoFila;
    }

    const double pie = area_.height() - kAltoPie;
    if (total) {
        pintor.setPen(QPen(Qt::black, 0.8));
        pintor.drawLine(QPointF(0, y + 3), QPointF(ancho, y + 3));
        pintor.setFont(fuente(pintor, 10, true));
        pintor.drawText(QRectF(0, y + 5, ancho, kAltoFila), Qt::AlignLeft | Qt::AlignVCenter,
                        QStringLiteral("Total de registros: ") +
                            QLocale().toString(static_cast<qlonglong>(*total)));
    }
    pintor.setFont(fuente(pintor, 9));
    pintor.drawText(QRectF(0, pie + 22, ancho, kAltoFila), Qt::AlignHCenter | Qt::AlignVCenter,
                    QStringLiteral("Página %1 de %2").arg(pagina).arg(paginas));
    pintor.restore();
}

Resultado EscribirListado(QPagedPaintDevice& dispositivo, const LectorTipos& lector,
                          const EncabezadoListado& encabezado, long total, const Avance& avance) {
    const DisenoListado diseno = DisenoListado::De(dispositivo);
    QPainter pintor;
    if (!pintor.begin(&dispositivo))
        throw errorDeArchivo(QString(), QStringLiteral("no se pudo empezar a dibujar el listado"));
    // Points over the printable area, whatever the device's resolution.
    const double escala = dispositivo.logicalDpiX() / 72.0;
    pintor.scale(escala, escala);

    const long paginas = diseno.Paginas(total);
    const auto porPagina = static_cast<std::size_t>(diseno.FilasPorPagina());
    std::vector<FilaTipo> filas;
    filas.reserve(porPagina);
    long pagina = 0;
    long leidas = 0;
    auto dibujar = [&](std::optional<long> totalFinal) {
        if (pagina > 0 && !dispositivo.newPage())
            throw errorDeArchivo(QString(), QStringLiteral("no se pudo empezar una página nueva"));
        ++pagina;
        // Rows added meanwhile by another workstation may ask for more pages than counted.
        diseno.DibujarPagina(pintor, encabezado, pagina, std::max(paginas, pagina), filas, totalFinal);
        filas.clear();
    };
    const bool completo = lector.Recorrer([&](const FilaTipo& fila) {
        if (filas.size() == porPagina)
            dibujar(std::nullopt);
        filas.push_back(fila);
        return avance(++leidas);
    });
    if (!completo) {
        pintor.end();
        return Resultado::Cancelado;
    }
    dibujar(leidas);
    if (!pintor.end())
        throw errorDeArchivo(QString(), QStringLiteral("no se pudo terminar el listado"));
    return Resultado::Completo;
}

Resultado GuardarPdf(const QString& ruta, const LectorTipos& lector, const EncabezadoListado& encabezado,
                     long total, const Avance& avance, const QPageLayout& pagina) {
    // QSaveFile writes under a temporary name beside the file and renames it on commit; an
    // uncommitted file is removed.
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly))
        throw errorDeArchivo(ruta, archivo.errorString());
    Resultado resultado = Resultado::Cancelado;
    {
        QPdfWriter pdf(&archivo);
        pdf.setPageLayout(pagina);
        pdf.setResolution(600);
        pdf.setTitle(QStringLiteral("Tipos de Vehiculos"));
        pdf.setCreator(QStringLiteral("brelkato"));
        resultado = EscribirListado(pdf, lector, encabezado, total, avance);
    }
    if (resultado == Resultado::Cancelado) {
        archivo.cancelWriting();
        return resultado;
    }
    if (archivo.error() != QFileDevice::NoError || !archivo.commit())
        throw errorDeArchivo(ruta, archivo.errorString());
    return resultado;
}

} // namespace reportes
