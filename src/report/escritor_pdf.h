#pragma once

#include <QDateTime>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;
struct z_stream_s;

namespace reportes {

// A small PDF 1.4 writer for listings: text in the standard Helvetica and Helvetica-Bold (not
// embedded, Windows code page) and straight lines, page after page. Each page goes to the device
// as soon as it is complete, and only the position of each object is kept until the end, where
// the page tree, the cross-reference table and the trailer are written: a listing of any length
// takes little memory. Page contents are compressed (FlateDecode). Positions are in points from the page's
// top left corner.
class EscritorPdf {
public:
    // `ruta` names the file in errors: a failed write raises run-time error 75.
    EscritorPdf(QIODevice& destino, QString ruta, const QSizeF& hojaPuntos, const QString& titulo,
                const QDateTime& creado);
    ~EscritorPdf();
    EscritorPdf(const EscritorPdf&) = delete;
    EscritorPdf& operator=(const EscritorPdf&) = delete;

    void EmpezarPagina();
    // Text already in the code page (helvetica::WinAnsi) starting on the baseline at `base`.
    void Texto(std::string_view winAnsi, QPointF base, double puntos, bool negrita);
    void Linea(QPointF desde, QPointF hasta, double grosor);
    void TerminarPagina();
    // Writes what ties the pages together; the document is complete once it returns.
    void Terminar();

    long Paginas() const { return paginas_; }

private:
    void empezarObjeto(std::size_t numero);
    void escribir(std::string_view bytes);
    static void numero(std::string& salida, double valor);
    // The page's contents into `comprimido_` (zlib, the PDF's FlateDecode).
    void comprimir();

    QIODevice& destino_;
    QString ruta_;
    QSizeF hoja_;
    std::vector<qint64> posiciones_; // of each object by number; object 0 is the free list's head
    qint64 escritos_ = 0;
    long paginas_ = 0;
    std::string contenido_; // the page being drawn
    std::string comprimido_;
    std::unique_ptr<z_stream_s> compresor_;
    bool enTexto_ = false;
    int letra_ = -1; // the font selected in the page's text: 0 regular, 1 bold
    double puntos_ = 0;
};

} // namespace reportes
