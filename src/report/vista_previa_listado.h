#pragma once

#include "listado_tipos.h"

#include <QDialog>
#include <QImage>

#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace reportes {

// The print preview of the vehicle-types listing: one page at a time as it will be printed, with
// page navigation, "Imprimir..." (any printer, or a PDF file when none is installed) and
// "Guardar PDF...". Pages are drawn when shown, from the rows of that page only, so a table of
// any size is previewed in little memory: the preparation keeps just the last code of each page.
class VistaPreviaListado : public QDialog {
    Q_OBJECT

public:
    VistaPreviaListado(const LectorTipos& lector, EncabezadoListado encabezado, QWidget* padre = nullptr);

    // Reads the table once to find where each page starts, with the progress banner on a large
    // table. False when the operator cancelled. Failures of the provider reach the caller.
    bool Preparar();

    long Paginas() const { return paginas_; }
    long Filas() const { return filas_; }
    long PaginaActual() const { return pagina_; }
    void MostrarPagina(long pagina);
    // The page shown, as drawn.
    const QImage& Imagen() const { return imagen_; }

    // The buttons' actions.
    void Imprimir();
    void GuardarComoPdf();

    QPushButton* botonImprimir() const { return imprimir_; }
    QPushButton* botonGuardarPdf() const { return guardarPdf_; }

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // PageDown, PageUp, Home and End without modifiers turn the pages.
    static bool TeclaDePagina(const QKeyEvent& evento);
    void PasarPagina(int tecla);
    std::vector<FilaTipo> FilasDePagina(long pagina) const;
    void Actualizar();

    const LectorTipos& lector_;
    EncabezadoListado encabezado_;
    DisenoListado diseno_;
    std::vector<QString> ultimosCodigos_; // the last code of each page but the last
    long filas_ = 0;
    long paginas_ = 1;
    long pagina_ = 1;
    QImage imagen_;

    QScrollArea* desplazamiento_;
    QLabel* hoja_;
    QSpinBox* numero_;
    QLabel* dePaginas_;
    QPushButton* primera_;
    QPushButton* anterior_;
    QPushButton* siguiente_;
    QPushButton* ultima_;
    QPushButton* imprimir_;
    QPushButton* guardarPdf_;
};

} // namespace reportes
