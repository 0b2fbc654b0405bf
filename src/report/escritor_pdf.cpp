/*
 * Writes a PDF 1.4 file straight to a device as it goes, counting bytes in escritos_ and noting
 * each object's offset in posiciones_ for the cross-reference table. The constructor writes the
 * header, the two fonts and the information object. Each page is built in contenido_ between
 * EmpezarPagina and TerminarPagina, then compressed and written as a content object plus a page
 * object. Terminar, called once after the last page, writes the page tree, the catalogue and the
 * table. A short write or a compression failure throws the file error.
 */
#include "escritor_pdf.h"

#include "errores_archivo.h"

#include <QIODevice>

#include <zlib.h>

#include <charconv>
#include <cstdio>

namespace reportes {

namespace {

// Objects written first and known by number: the catalogue and the page tree (written at the
// end, when the pages are known), the two fonts and the document's information.
constexpr std::size_t kCatalogo = 1;
constexpr std::size_t kPaginas = 2;
constexpr std::size_t kNormal = 3;
constexpr std::size_t kNegrita = 4;
constexpr std::size_t kInformacion = 5;
constexpr std::size_t kPrimeraPagina = 6; // then each page's contents and the page itself

// A text for a PDF literal string: parentheses and backslashes escaped, other bytes as they are.
void literal(std::string& salida, std::string_view texto) {
    salida.push_back('(');
    for (const char byte : texto) {
        // Without the backslash, an unbalanced parenthesis in a title or cell would end the string
        // early.
        if (byte == '(' || byte == ')' || byte == '\\')
            salida.push_back('\\');
        salida.push_back(byte);
    }
    salida.push_back(')');
}

std::string entero(std::size_t valor) {
    return std::to_string(valor);
}

// Page p's contents are object 6 + 2p and its page object the next one: page 0 uses 6 and 7, page
// 1 uses 8 and 9.
std::size_t objetoContenido(long pagina) {
    return kPrimeraPagina + 2 * static_cast<std::size_t>(pagina);
}

} // namespace

EscritorPdf::EscritorPdf(QIODevice& destino, QString ruta, const QSizeF& hojaPuntos, const QString& titulo,
                         const QDateTime& creado)
    : destino_(destino), ruta_(std::move(ruta)), hoja_(hojaPuntos), posiciones_(kPrimeraPagina, 0) {
    // The binary comment tells transfer programs the file is not plain text.
    escribir("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    const std::string fuente(" 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont ");
    const std::string codigos(" /Encoding /WinAnsiEncoding >>\nendobj\n");
    // posiciones_ starts with six zero entries, for objects 0 to 5; object 0 stays 0 as the
    // table's free entry, and objects 1 and 2 get their offsets only in Terminar.
    empezarObjeto(kNormal);
    escribir(entero(kNormal) + fuente + "/Helvetica" + codigos);
    empezarObjeto(kNegrita);
    escribir(entero(kNegrita) + fuente + "/Helvetica-Bold" + codigos);
    std::string informacion = entero(kInformacion) + " 0 obj\n<< /Title ";
    literal(informacion, titulo.toLatin1().toStdString());
    informacion += " /Creator (brelkato) /Producer (brelkato) /CreationDate (D:" +
                   creado.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() + ") >>\nendobj\n";
    empezarObjeto(kInformacion);
    escribir(informacion);
}

void EscritorPdf::empezarObjeto(std::size_t numero) {
    if (posiciones_.size() <= numero)
        posiciones_.resize(numero + 1, 0);
    // An object's offset is the byte count before its first byte is written, so this is called
    // just before escribir.
    posiciones_[numero] = escritos_;
}

void EscritorPdf::escribir(std::string_view bytes) {
    const auto tamano = static_cast<qint64>(bytes.size());
    // A partial write counts as a failure, and escritos_ grows only by what was fully written.
    if (destino_.write(bytes.data(), tamano) != tamano)
        throw errorDeArchivo(ruta_, destino_.errorString());
    escritos_ += tamano;
}

void EscritorPdf::numero(std::string& salida, double valor) {
    // Two decimals are a hundredth of a point, finer than any printer; trailing zeros dropped.
    char texto[32];
    // Example: 12.50 is written as 12.5 and 3.00 as 3; zeros are dropped only back to the decimal
    // point, so 10.00 stays 10.
    const auto [fin, error] = std::to_chars(texto, texto + sizeof texto, valor, std::chars_format::fixed, 2);
    char* ultimo = fin;
    while (ultimo > texto && ultimo[-1] == '0')
        --ultimo;
    if (ultimo > texto && ultimo[-1] == '.')
        --ultimo;
    if (ultimo == texto || (ultimo - texto == 1 && texto[0] == '-'))
        salida.push_back('0');
    else
        salida.append(texto, static_cast<std::size_t>(ultimo - texto));
}

EscritorPdf::~EscritorPdf() {
    // compresor_ holds a stream only after a successful deflateInit, so deflateEnd never runs on
    // one that failed.
    if (compresor_)
        deflateEnd(compresor_.get());
}

void EscritorPdf::comprimir() {
    // One compressor for every page: after the first page it allocates nothing. The fastest level
    // already takes a listing's text to about a sixth.
    if (!compresor_) {
        compresor_ = std::make_unique<z_stream>();
        if (deflateInit(compresor_.get(), Z_BEST_SPEED) != Z_OK) {
            compresor_.reset();
            throw errorDeArchivo(ruta_, QStringLiteral("no se pudo comprimir la página"));
        }
    } else {
        deflateReset(compresor_.get());
    }
    z_stream& z = *compresor_;
    // deflateBound is the largest output this input can give, so one deflate call with Z_FINISH
    // must finish the stream.
    comprimido_.resize(deflateBound(&z, static_cast<uLong>(contenido_.size())));
    z.next_in = reinterpret_cast<Bytef*>(contenido_.data());
    z.avail_in = static_cast<uInt>(contenido_.size());
    z.next_out = reinterpret_cast<Bytef*>(comprimido_.data());
    z.avail_out = static_cast<uInt>(comprimido_.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        throw errorDeArchivo(ruta_, QStringLiteral("no se pudo comprimir la página"));
    comprimido_.resize(z.total_out);
}

void EscritorPdf::EmpezarPagina() {
    contenido_.clear();
    enTexto_ = false;
    letra_ = -1;
}

void EscritorPdf::Texto(std::string_view winAnsi, QPointF base, double puntos, bool negrita) {
    if (winAnsi.empty())
        return;
    if (!enTexto_) {
        contenido_.append("BT\n");
        enTexto_ = true;
        letra_ = -1;
    }
    // The font is restated only when its weight or size changes, which keeps repeated lines short.
    if (letra_ != int(negrita) || puntos_ != puntos) {
        contenido_.append(negrita ? "/F2 " : "/F1 ");
        numero(contenido_, puntos);
        contenido_.append(" Tf\n");
        letra_ = int(negrita);
        puntos_ = puntos;
    }
    // An identity text matrix places each string absolutely; y is turned over because PDF measures
    // from the bottom while the caller measures from the top, so on an 842-point sheet y 100
    // becomes 742.
    contenido_.append("1 0 0 1 ");
    numero(contenido_, base.x());
    contenido_.push_back(' ');
    numero(contenido_, hoja_.height() - base.y());
    contenido_.append(" Tm ");
    literal(contenido_, winAnsi);
    contenido_.append(" Tj\n");
}

void EscritorPdf::Linea(QPointF desde, QPointF hasta, double grosor) {
    // Path operators are not allowed inside a text object, so any open BT block is closed first.
    if (enTexto_) {
        contenido_.append("ET\n");
        enTexto_ = false;
    }
    numero(contenido_, grosor);
    contenido_.append(" w ");
    numero(contenido_, desde.x());
    contenido_.push_back(' ');
    numero(contenido_, hoja_.height() - desde.y());
    contenido_.append(" m ");
    numero(contenido_, hasta.x());
    contenido_.push_back(' ');
    numero(contenido_, hoja_.height() - hasta.y());
    contenido_.append(" l S\n");
}

void EscritorPdf::TerminarPagina() {
    if (enTexto_) {
        contenido_.append("ET\n");
        enTexto_ = false;
    }
    const std::size_t contenido = objetoContenido(paginas_);
    comprimir();
    std::string bytes;
    bytes.reserve(comprimido_.size() + 180);
    bytes += entero(contenido) + " 0 obj\n<< /Length " + entero(comprimido_.size()) +
             " /Filter /FlateDecode >>\nstream\n";
    const qint64 inicio = escritos_;
    bytes += comprimido_;
    bytes += "\nendstream\nendobj\n";
    // inicio is the byte count before the content object, so adding that object's whole length
    // gives the page object's offset.
    const qint64 pagina = inicio + bytes.size();
    bytes += entero(contenido + 1) + " 0 obj\n<< /Type /Page /Parent " + entero(kPaginas) +
             " 0 R /Contents " + entero(contenido) + " 0 R >>\nendobj\n";
    empezarObjeto(contenido);
    empezarObjeto(contenido + 1);
    // empezarObjeto records the current count for both objects; the page object then gets its real
    // offset, further on in the same write.
    posiciones_[contenido + 1] = pagina;
    escribir(bytes);
    ++paginas_;
    contenido_.clear();
}

void EscritorPdf::Terminar() {
    // The page tree holds what every page shares: the sheet's size and the fonts.
    std::string arbol = entero(kPaginas) + " 0 obj\n<< /Type /Pages /Count " +
                        entero(static_cast<std::size_t>(paginas_)) + " /MediaBox [0 0 ";
    numero(arbol, hoja_.width());
    arbol.push_back(' ');
    numero(arbol, hoja_.height());
    arbol += "] /Resources << /Font << /F1 " + entero(kNormal) + " 0 R /F2 " + entero(kNegrita) +
             " 0 R >> >>\n/Kids [";
    for (long pagina = 0; pagina < paginas_; ++pagina) {
        arbol += entero(objetoContenido(pagina) + 1) + " 0 R";
        arbol.push_back((pagina % 10 == 9) ? '\n' : ' ');
    }
    arbol += "] >>\nendobj\n";
    empezarObjeto(kPaginas);
    escribir(arbol);
    empezarObjeto(kCatalogo);
    escribir(entero(kCatalogo) + " 0 obj\n<< /Type /Catalog /Pages " + entero(kPaginas) +
             " 0 R >>\nendobj\n");

    // Each entry of the cross-reference table is exactly 20 bytes.
    const qint64 tabla = escritos_;
    // The table covers objects 0 to the highest number used, so /Size counts object 0 too.
    std::string referencias = "xref\n0 " + entero(posiciones_.size()) + "\n0000000000 65535 f \n";
    char entrada[24];
    for (std::size_t objeto = 1; objeto < posiciones_.size(); ++objeto) {
        // Each entry is a ten-digit offset, generation 00000, n and a space and newline: 20
        // characters, copied without snprintf's terminating zero.
        std::snprintf(entrada, sizeof entrada, "%010lld 00000 n \n",
                      static_cast<long long>(posiciones_[objeto]));
        referencias.append(entrada, 20);
    }
    referencias += "trailer\n<< /Size " + entero(posiciones_.size()) + " /Root " + entero(kCatalogo) +
                   " 0 R /Info " + entero(kInformacion) + " 0 R >>\nstartxref\n" +
                   entero(static_cast<std::size_t>(tabla)) + "\n%%EOF\n";
    escribir(referencias);
}

} // namespace reportes
