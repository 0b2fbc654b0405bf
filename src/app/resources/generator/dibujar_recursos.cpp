// Draws the program's images: the five toolbar strips (eight 32x32 images each, in button order:
// Nuevo, Borrar, Reporte, Consultar, Planilla, Cancelar, Grabar, Cerrar; magenta marks the parts
// that are not painted) and the window icon (a PNG built into the program and the file
// "dorvane.ico" placed next to it). The images are committed; run this after changing a drawing:
//
//     cmake --build <build> --target brelkato_regenerate_resources
//
// Usage: brelkato_draw_resources <output folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cstdio>
#include <functional>

namespace {

// Side of one image in pixels. A strip is kLado * kCantidad wide, 32 * 8 = 256 by 32.
constexpr int kLado = 32;
constexpr int kCantidad = 8;
// Key colour written where the drawing left almost no coverage. A button never shows it as a
// painted colour.
constexpr QRgb kTransparente = qRgb(255, 0, 255);
// The grey that partly covered edge pixels are blended onto, so antialiased edges match a light
// toolbar.
constexpr QRgb kFondo = qRgb(240, 240, 240);

// Colours of one set of images.
struct Paleta {
    QColor principal;  // the main surface
    QColor secundario; // details
    QColor trazo;      // outlines
    QColor alerta;     // delete and cancel marks
};

using Dibujo = std::function<void(QPainter&, const Paleta&)>;

// Round caps and joins, with a default width of 1.6 units on the 32-unit grid.
QPen trazo(const Paleta& p, qreal ancho = 1.6) {
    return QPen(p.trazo, ancho, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet with a 7-unit folded corner at top right. The fold triangle is filled after the white
// body, so it is painted over it.
void hoja(QPainter& g, const Paleta& p, QRectF r) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 7, r.top());
    path.lineTo(r.right(), r.top() + 7);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    g.setPen(trazo(p));
    g.setBrush(Qt::white);
    g.drawPath(path);
    g.setBrush(p.secundario);
    g.drawPolygon(QPolygonF({QPointF(r.right() - 7, r.top()), QPointF(r.right() - 7, r.top() + 7),
                             QPointF(r.right(), r.top() + 7)}));
}

void nuevo(QPainter& g, const Paleta& p) {
    // The badge circle, centred at 23,23 with radius 7, reaches x and y = 30, overlapping the
    // sheet's lower right corner.
    hoja(g, p, QRectF(6, 3, 18, 24));
    g.setPen(Qt::NoPen);
    g.setBrush(p.principal);
    g.drawEllipse(QPointF(23, 23), 7, 7);
    g.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(23, 19), QPointF(23, 27));
    g.drawLine(QPointF(19, 23), QPointF(27, 23));
}

void borrar(QPainter& g, const Paleta& p) {
    g.setPen(trazo(p));
    g.setBrush(p.principal);
    g.drawRoundedRect(QRectF(8, 10, 16, 19), 2, 2);
    g.setBrush(p.secundario);
    g.drawRect(QRectF(5, 6, 22, 4));
    g.drawRect(QRectF(12, 3, 8, 3));
    g.setPen(QPen(p.alerta, 2.6, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(12, 14), QPointF(20, 25));
    g.drawLine(QPointF(20, 14), QPointF(12, 25));
}

void reporte(QPainter& g, const Paleta& p) {
    // The sheet is drawn first so that the printer body, starting at y 12, covers its lower part
    // and the paper seems to come out of the top.
    hoja(g, p, QRectF(9, 2, 14, 12));
    g.setPen(trazo(p));
    g.setBrush(p.principal);
    g.drawRoundedRect(QRectF(3, 12, 26, 12), 3, 3);
    g.setBrush(Qt::white);
    g.drawRect(QRectF(9, 20, 14, 9));
    g.setPen(QPen(p.secundario, 1.2));
    g.drawLine(QPointF(11, 23), QPointF(21, 23));
    g.drawLine(QPointF(11, 26), QPointF(19, 26));
    g.setPen(Qt::NoPen);
    g.setBrush(p.alerta);
    g.drawEllipse(QPointF(25, 16), 1.5, 1.5);
}

void consultar(QPainter& g, const Paleta& p) {
    // The handle is drawn before the lens, so the lens covers its inner end. The last line
    // repaints the outer part of the handle in the main colour.
    g.setPen(QPen(p.trazo, 4.5, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(19, 19), QPointF(28, 28));
    g.setPen(trazo(p, 2.2));
    g.setBrush(p.secundario);
    g.drawEllipse(QPointF(13, 13), 9, 9);
    g.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in sixteenths of a degree: a highlight arc starting at 100 degrees and
    // spanning 70 degrees.
    g.drawArc(QRectF(8, 8, 10, 10), 100 * 16, 70 * 16);
    g.setPen(QPen(p.principal, 4.5, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(22, 22), QPointF(27, 27));
}

void planilla(QPainter& g, const Paleta& p) {
    g.setPen(trazo(p));
    g.setBrush(Qt::white);
    g.drawRect(QRectF(3, 5, 26, 22));
    g.setPen(Qt::NoPen);
    g.setBrush(p.principal);
    g.drawRect(QRectF(3.8, 5.8, 24.4, 5));
    g.setPen(QPen(p.secundario, 1.2));
    for (qreal y : {16.0, 21.0})
        g.drawLine(QPointF(4, y), QPointF(28, y));
    for (qreal x : {11.0, 20.0})
        g.drawLine(QPointF(x, 11), QPointF(x, 26));
}

void cancelar(QPainter& g, const Paleta& p) {
    g.setPen(QPen(p.alerta, 3.4));
    g.setBrush(Qt::white);
    g.drawEllipse(QPointF(16, 16), 12, 12);
    g.drawLine(QPointF(8, 24), QPointF(24, 8));
    g.setPen(trazo(p, 1));
    g.setBrush(Qt::NoBrush);
    // The outer outline has radius 14; with its 1-unit pen it reaches 30.5, still inside the
    // 32-unit cell.
    g.drawEllipse(QPointF(16, 16), 14, 14);
}

void grabar(QPainter& g, const Paleta& p) {
    // A floppy disk outline, with the top right corner cut from (24,4) to (28,8).
    QPainterPath disco;
    disco.moveTo(4, 4);
    disco.lineTo(24, 4);
    disco.lineTo(28, 8);
    disco.lineTo(28, 28);
    disco.lineTo(4, 28);
    disco.closeSubpath();
    g.setPen(trazo(p));
    g.setBrush(p.principal);
    g.drawPath(disco);
    g.setBrush(Qt::white);
    g.drawRect(QRectF(8, 4, 14, 9));
    g.setBrush(p.secundario);
    g.drawRect(QRectF(17, 5.5, 3, 6));
    g.setBrush(Qt::white);
    g.drawRect(QRectF(8, 18, 16, 10));
}

void cerrar(QPainter& g, const Paleta& p) {
    g.setPen(trazo(p));
    g.setBrush(p.secundario);
    g.drawRect(QRectF(4, 3, 16, 26));
    g.setBrush(p.principal);
    g.drawPolygon(QPolygonF({QPointF(4, 3), QPointF(14, 7), QPointF(14, 30), QPointF(4, 29)}));
    g.setPen(QPen(p.alerta, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.drawLine(QPointF(17, 16), QPointF(29, 16));
    g.drawPolyline(QPolygonF({QPointF(25, 11), QPointF(29.5, 16), QPointF(25, 21)}));
}

// Antialiased edges are laid on the usual toolbar colour; untouched pixels become magenta.
QImage sobreFondo(const QImage& dibujo) {
    // RGB32 has no alpha channel, so transparency survives only as the magenta key.
    QImage resultado(dibujo.size(), QImage::Format_RGB32);
    const QColor fondo(kFondo);
    for (int y = 0; y < dibujo.height(); ++y) {
        for (int x = 0; x < dibujo.width(); ++x) {
            const QColor c = dibujo.pixelColor(x, y);
            // A coverage below 48 of 255 (about 19%) counts as unpainted. Faint edge pixels become
            // magenta rather than a near-background grey.
            if (c.alpha() < 48) {
                resultado.setPixel(x, y, kTransparente);
                continue;
            }
            // tira converts the image to non-premultiplied ARGB32 first, so the channels read here
            // are plain colours. For a half-covered black pixel, a = 0.5 gives 0.5 * 240 = 120 in
            // each channel.
            const qreal a = c.alphaF();
            resultado.setPixelColor(x, y,
                                    QColor::fromRgbF(c.redF() * a + fondo.redF() * (1 - a),
                                                     c.greenF() * a + fondo.greenF() * (1 - a),
                                                     c.blueF() * a + fondo.blueF() * (1 - a)));
        }
    }
    return resultado;
}

QImage tira(const Paleta& paleta) {
    // The array order sets the button order in the strip: image i takes x = i * 32.
    const std::array<Dibujo, kCantidad> dibujos{nuevo,    borrar,   reporte, consultar,
                                                planilla, cancelar, grabar,  cerrar};
    QImage imagen(kLado * kCantidad, kLado, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::transparent);
    QPainter g(&imagen);
    g.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kCantidad; ++i) {
        // save and restore undo each translate, so every drawing works in its own 0..32
        // coordinates. With i = 3, consultar lands at x 96..128. Nothing clips a drawing, so a
        // stroke past 32 would enter the next image.
        g.save();
        g.translate(i * kLado, 0);
        dibujos[static_cast<std::size_t>(i)](g, paleta);
        g.restore();
    }
    // The painter is ended before the image is converted and read.
    g.end();
    return sobreFondo(imagen.convertToFormat(QImage::Format_ARGB32));
}

// The program's icon: a small lorry on a rounded tile.
QImage icono(int lado) {
    // Drawn on a 64-unit grid and scaled, so icono(32) halves every measure. The icon skips
    // sobreFondo and keeps its real alpha channel.
    QImage imagen(lado, lado, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::transparent);
    QPainter g(&imagen);
    g.setRenderHint(QPainter::Antialiasing);
    g.scale(lado / 64.0, lado / 64.0);
    QLinearGradient degradado(0, 0, 0, 64);
    degradado.setColorAt(0, QColor(38, 110, 190));
    degradado.setColorAt(1, QColor(16, 56, 112));
    g.setPen(Qt::NoPen);
    g.setBrush(degradado);
    g.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    g.setBrush(QColor(250, 196, 40));
    g.drawRoundedRect(QRectF(8, 20, 30, 22), 3, 3);
    g.setBrush(QColor(235, 235, 240));
    QPainterPath cabina;
    cabina.moveTo(40, 42);
    cabina.lineTo(40, 24);
    cabina.lineTo(50, 24);
    cabina.lineTo(57, 33);
    cabina.lineTo(57, 42);
    cabina.closeSubpath();
    g.drawPath(cabina);
    g.setBrush(QColor(120, 180, 230));
    g.drawPolygon(QPolygonF({QPointF(43, 27), QPointF(49, 27), QPointF(53, 33), QPointF(43, 33)}));
    for (qreal x : {17.0, 47.0}) {
        g.setBrush(QColor(30, 30, 34));
        g.drawEllipse(QPointF(x, 45), 6.5, 6.5);
        g.setBrush(QColor(190, 190, 198));
        g.drawEllipse(QPointF(x, 45), 2.5, 2.5);
    }
    g.end();
    return imagen.convertToFormat(QImage::Format_ARGB32);
}

bool guardar(const QImage& imagen, const QString& ruta, const char* formato) {
    // A failure is reported on stderr, and the caller goes on to write the remaining files.
    if (imagen.save(ruta, formato))
        return true;
    std::fprintf(stderr, "could not write %s\n", qPrintable(ruta));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the generator run without a display. It must be set before the
    // QGuiApplication is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication aplicacion(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        // A usage error exits with 2; a failed write exits with 1.
        return 2;
    }
    const QDir salida(QString::fromLocal8Bit(argv[1]));
    const QColor negro(40, 40, 48);
    const QColor rojo(200, 40, 40);
    struct Tira {
        const char* archivo;
        Paleta paleta;
    };
    const std::array<Tira, 5> tiras{{
        {"ABM2021B.bmp", {QColor(52, 120, 210), QColor(170, 205, 245), QColor(20, 50, 110), rojo}},
        {"ABM2021M.bmp",
         {QColor(150, 40, 70), QColor(240, 180, 120), QColor(80, 20, 30), QColor(230, 90, 0)}},
        {"ABM2021V.bmp", {QColor(40, 150, 70), QColor(180, 230, 150), QColor(20, 80, 30), rojo}},
        {"ABM2021i.bmp", {QColor(120, 124, 132), QColor(210, 214, 220), negro, QColor(60, 130, 220)}},
        {"ABM2021.bmp", {QColor(230, 170, 30), QColor(120, 180, 230), negro, rojo}},
    }};
    bool bien = true;
    for (const Tira& t : tiras)
        bien = guardar(tira(t.paleta), salida.filePath(QString::fromLatin1(t.archivo)), "BMP") && bien;
    bien = guardar(icono(64), salida.filePath(QStringLiteral("ICONDORVANE.png")), "PNG") && bien;
    bien = guardar(icono(32), salida.filePath(QStringLiteral("dorvane.ico")), "ICO") && bien;
    return bien ? 0 : 1;
}
