#include "listado_tipos.h"

#include "errores_archivo.h"
#include "escritor_pdf.h"
#include "helvetica_winansi.h"
#include "platform/text_rules.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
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

// Draws a row's text as glyphs of the listing's font in its box, on the baseline `base`, left- or
// right-aligned. The rows are most of a listing: placing glyphs by their advances skips the text
// engine's line breaking and shaping, which the plain Latin text of codes and descriptions does
// not need. A text wider than its box is cut at the last character that fits whole, so a long
// description stays in its column. A text with a character the font lacks goes through the text
// engine, which finds another font for it, clipped to the box.
void dibujarRenglon(QPainter& pintor, const QRawFont& letra, const QString& texto, const QRectF& caja,
                    double base, bool aDerecha) {
    if (texto.isEmpty())
        return;
    QList<quint32> glifos = letra.glyphIndexesForString(texto);
    const bool completo =
        std::none_of(glifos.begin(), glifos.end(), [](quint32 glifo) { return glifo == 0; });
    if (!completo || !letra.isValid()) {
        // The font is sized for the device so that its pixels there are points here.
        const double ancho = QFontMetricsF(pintor.font(), pintor.device()).horizontalAdvance(texto);
        pintor.save();
        pintor.setClipRect(caja, Qt::IntersectClip);
        pintor.drawText(QPointF(aDerecha ? caja.right() - ancho : caja.left(), base), texto);
        pintor.restore();
        return;
    }
    const QList<QPointF> avances = letra.advancesForGlyphIndexes(glifos);
    QList<QPointF> posiciones;
    posiciones.reserve(avances.size());
    double x = 0;
    for (const QPointF& avance : avances) {
        if (x + avance.x() > caja.width() + 0.01)
            break;
        posiciones.append(QPointF(x, 0));
        x += avance.x();
    }
    glifos.resize(posiciones.size());
    QGlyphRun renglon;
    renglon.setRawFont(letra);
    renglon.setGlyphIndexes(glifos);
    renglon.setPositions(posiciones);
    pintor.drawGlyphRun(QPointF(aDerecha ? caja.right() - x : caja.left(), base), renglon);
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

std::vector<TextoPagina> DisenoListado::Textos(const EncabezadoListado& encabezado, long pagina, long paginas,
                                               std::size_t filas, std::optional<long> total) const {
    const double ancho = area_.width();
    const double xDescripcion = kColumnaCodigo + kSeparacion;
    std::vector<TextoPagina> textos{
        {platform::trimBlanks(encabezado.empresa), QRectF(0, 0, ancho * 0.65, 16),
         Qt::AlignLeft | Qt::AlignVCenter, 11, true},
        {fechaHora(encabezado.momento), QRectF(ancho * 0.65, 0, ancho * 0.35, 16),
         Qt::AlignRight | Qt::AlignVCenter, 9, false},
        {QStringLiteral("Tipos de Vehiculos"), QRectF(0, 22, ancho, 24), Qt::AlignHCenter | Qt::AlignVCenter,
         15, true},
        {QStringLiteral("Código"), QRectF(0, 54, kColumnaCodigo, kAltoFila),
         Qt::AlignRight | Qt::AlignVCenter, 10, true},
        {QStringLiteral("Descripción"), QRectF(xDescripcion, 54, ancho - xDescripcion, kAltoFila),
         Qt::AlignLeft | Qt::AlignVCenter, 10, true},
    };
    if (total) {
        const double y = kAltoEncabezado + static_cast<double>(filas) * kAltoFila;
        textos.push_back(
            {QStringLiteral("Total de registros: ") + QLocale().toString(static_cast<qlonglong>(*total)),
             QRectF(0, y + 5, ancho, kAltoFila), Qt::AlignLeft | Qt::AlignVCenter, 10, true});
    }
    const double pie = area_.height() - kAltoPie;
    textos.push_back({QStringLiteral("Página %1 de %2").arg(pagina).arg(paginas),
                      QRectF(0, pie + 22, ancho, kAltoFila), Qt::AlignHCenter | Qt::AlignVCenter, 9, false});
    return textos;
}

std::vector<LineaPagina> DisenoListado::Lineas(std::size_t filas, bool conTotal) const {
    const double ancho = area_.width();
    std::vector<LineaPagina> lineas{{QPointF(0, 71), QPointF(ancho, 71), 0.8}};
    if (conTotal) {
        const double y = kAltoEncabezado + static_cast<double>(filas) * kAltoFila;
        lineas.push_back({QPointF(0, y + 3), QPointF(ancho, y + 3), 0.8});
    }
    return lineas;
}

QRectF DisenoListado::CajaCodigo(std::size_t fila) const {
    return QRectF(0, kAltoEncabezado + static_cast<double>(fila) * kAltoFila, kColumnaCodigo, kAltoFila);
}

QRectF DisenoListado::CajaDescripcion(std::size_t fila) const {
    const double x = kColumnaCodigo + kSeparacion;
    return QRectF(x, kAltoEncabezado + static_cast<double>(fila) * kAltoFila, area_.width() - x, kAltoFila);
}

QString DisenoListado::TextoCodigo(const FilaTipo& fila) {
    // Right-aligned, a right-justified code keeps its place and a leading zero stays.
    return platform::trimBlanks(fila.codigo);
}

void DisenoListado::DibujarPagina(QPainter& pintor, const EncabezadoListado& encabezado, long pagina,
                                  long paginas, const std::vector<FilaTipo>& filas,
                                  std::optional<long> total) const {
    pintor.save();
    pintor.setPen(Qt::black);
    for (const TextoPagina& texto : Textos(encabezado, pagina, paginas, filas.size(), total)) {
        pintor.setFont(fuente(pintor, texto.puntos, texto.negrita));
        pintor.drawText(texto.caja, static_cast<int>(texto.alineacion), texto.texto);
    }
    for (const LineaPagina& linea : Lineas(filas.size(), total.has_value())) {
        pintor.setPen(QPen(Qt::black, linea.grosor));
        pintor.drawLine(linea.desde, linea.hasta);
    }

    pintor.setFont(fuente(pintor, PuntosFilas));
    const QRawFont& letra = letraFilas();
    // The baseline that centres a line of this font in its row.
    const double base = (kAltoFila + letra.ascent() - letra.descent()) / 2;
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const QRectF codigo = CajaCodigo(i);
        const QRectF descripcion = CajaDescripcion(i);
        dibujarRenglon(pintor, letra, TextoCodigo(filas[i]), codigo, codigo.top() + base, true);
        dibujarRenglon(pintor, letra, filas[i].descripcion, descripcion, descripcion.top() + base, false);
    }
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

namespace {

// The baseline of a line of Helvetica of `puntos` points centred vertically in `caja`.
double baseHelvetica(const QRectF& caja, double puntos) {
    return caja.top() +
           (caja.height() + (helvetica::kAscendente - helvetica::kDescendente) * puntos / 1000) / 2;
}

// Text in Helvetica in its box, aligned as the painter aligns it; a text wider than its box is cut
// at the last character that fits whole, as on the screen. `bytes` is scratch space kept from one
// text to the next, so the rows allocate nothing.
void escribirEnCaja(EscritorPdf& pdf, QPointF origen, QStringView texto, const QRectF& caja,
                    Qt::Alignment alineacion, double puntos, bool negrita, std::string& bytes) {
    bytes.clear();
    helvetica::AgregarWinAnsi(texto, bytes);
    double ancho = helvetica::Ancho(bytes, negrita, puntos);
    while (ancho > caja.width() + 0.01 && !bytes.empty()) {
        bytes.pop_back();
        ancho = helvetica::Ancho(bytes, negrita, puntos);
    }
    double x = caja.left();
    if (alineacion & (Qt::AlignRight | Qt::AlignHCenter))
        x = (alineacion & Qt::AlignRight) ? caja.right() - ancho : caja.center().x() - ancho / 2;
    pdf.Texto(bytes, origen + QPointF(x, baseHelvetica(caja, puntos)), puntos, negrita);
}

// A code without the blanks at its ends, as TextoCodigo gives it, without a copy.
QStringView sinBlancos(QStringView texto) {
    while (!texto.isEmpty() && texto.front() == u' ')
        texto = texto.sliced(1);
    while (!texto.isEmpty() && texto.back() == u' ')
        texto.chop(1);
    return texto;
}

} // namespace

Resultado GuardarPdf(const QString& ruta, const LectorTipos& lector, const EncabezadoListado& encabezado,
                     long total, const Avance& avance, const QPageLayout& pagina) {
    // QSaveFile writes under a temporary name beside the file and renames it on commit; an
    // uncommitted file is removed.
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly))
        throw errorDeArchivo(ruta, archivo.errorString());
    const DisenoListado diseno(pagina.paintRect(QPageLayout::Point).size());
    // Points over the printable area.
    const QPointF origen = pagina.paintRect(QPageLayout::Point).topLeft();
    EscritorPdf pdf(archivo, ruta, pagina.fullRect(QPageLayout::Point).size(),
                    QStringLiteral("Tipos de Vehiculos"), QDateTime::currentDateTime());

    const long paginas = diseno.Paginas(total);
    const auto porPagina = static_cast<std::size_t>(diseno.FilasPorPagina());
    std::size_t enPagina = 0;
    std::string bytes;
    auto terminarPagina = [&](std::optional<long> totalFinal) {
        // Rows added meanwhile by another workstation may ask for more pages than counted.
        const long numero = pdf.Paginas() + 1;
        for (const TextoPagina& texto :
             diseno.Textos(encabezado, numero, std::max(paginas, numero), enPagina, totalFinal))
            escribirEnCaja(pdf, origen, texto.texto, texto.caja, texto.alineacion, texto.puntos,
                           texto.negrita, bytes);
        for (const LineaPagina& linea : diseno.Lineas(enPagina, totalFinal.has_value()))
            pdf.Linea(origen + linea.desde, origen + linea.hasta, linea.grosor);
        pdf.TerminarPagina();
        enPagina = 0;
    };
    pdf.EmpezarPagina();
    long leidas = 0;
    const bool completo = lector.Recorrer([&](const FilaTipo& fila) {
        if (enPagina == porPagina) {
            terminarPagina(std::nullopt);
            pdf.EmpezarPagina();
        }
        escribirEnCaja(pdf, origen, sinBlancos(fila.codigo), diseno.CajaCodigo(enPagina), Qt::AlignRight,
                       DisenoListado::PuntosFilas, false, bytes);
        escribirEnCaja(pdf, origen, fila.descripcion, diseno.CajaDescripcion(enPagina), Qt::AlignLeft,
                       DisenoListado::PuntosFilas, false, bytes);
        ++enPagina;
        return avance(++leidas);
    });
    if (!completo) {
        archivo.cancelWriting();
        return Resultado::Cancelado;
    }
    terminarPagina(leidas);
    pdf.Terminar();
    if (archivo.error() != QFileDevice::NoError || !archivo.commit())
        throw errorDeArchivo(ruta, archivo.errorString());
    return Resultado::Completo;
}

} // namespace reportes
