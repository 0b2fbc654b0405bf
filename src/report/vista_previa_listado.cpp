/*
 * Shows the vehicle-type listing as a dialog that renders one page at a time into an image, and
 * prints it or saves it as PDF. Preparar walks every row once, counting them and recording, at
 * each page break, the code of the last row before it. FilasDePagina then reads a single page by
 * passing that code to the reader. MostrarPagina draws the page, and Actualizar brings the page
 * box and the navigation buttons into line with it. Page keys are caught by an event filter on the
 * child widgets. Printing and saving read the whole table again behind a progress banner.
 */
#include "vista_previa_listado.h"

#include "carpetas.h"
#include "commonlib/utilidades.h"
#include "platform/error_styles.h"
#include "platform/operator_dialogs.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace reportes {

namespace {

// The preview shows a page at about its printed size on a usual screen.
constexpr double kPuntosPorPixel = 72.0 / 96.0;

// Runs one action of the preview; a failure goes to the suite's error dialog, which may retry it.
void conDialogoDeError(const QString& rutina, const std::function<void()>& accion) {
    // The error handler's answer is whatever DialogoError returns, handed back to runTrapped for
    // this one step.
    platform::runTrapped(std::vector<platform::Step>{accion}, [&](const platform::RuntimeError& error) {
        return commonlib::utilidades().DialogoError(error, rutina);
    });
}

} // namespace

VistaPreviaListado::VistaPreviaListado(const LectorTipos& lector, EncabezadoListado encabezado,
                                       QWidget* padre)
    : QDialog(padre), lector_(lector), encabezado_(std::move(encabezado)),
      diseno_(PaginaListado().paintRect(QPageLayout::Point).size()) {
    setObjectName(QStringLiteral("VistaPreviaListado"));
    setWindowTitle(QStringLiteral("Reporte - Tipos de Vehiculos"));

    auto* botones = new QHBoxLayout;
    // With auto-default off, Enter does not click whichever button has the focus.
    auto boton = [&](const QString& texto, const char* nombre) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setAutoDefault(false);
        botones->addWidget(b);
        return b;
    };
    primera_ = boton(QStringLiteral("|<"), "primera");
    anterior_ = boton(QStringLiteral("<"), "anterior");
    numero_ = new QSpinBox(this);
    numero_->setObjectName(QStringLiteral("numero"));
    botones->addWidget(new QLabel(QStringLiteral("Página"), this));
    botones->addWidget(numero_);
    dePaginas_ = new QLabel(this);
    dePaginas_->setObjectName(QStringLiteral("dePaginas"));
    botones->addWidget(dePaginas_);
    siguiente_ = boton(QStringLiteral(">"), "siguiente");
    ultima_ = boton(QStringLiteral(">|"), "ultima");
    botones->addStretch();
    imprimir_ = boton(QStringLiteral("&Imprimir..."), "imprimir");
    guardarPdf_ = boton(QStringLiteral("&Guardar PDF..."), "guardarPdf");
    auto* cerrar = boton(QStringLiteral("&Cerrar"), "cerrar");

    hoja_ = new QLabel(this);
    hoja_->setObjectName(QStringLiteral("hoja"));
    hoja_->setAlignment(Qt::AlignCenter);
    desplazamiento_ = new QScrollArea(this);
    desplazamiento_->setWidget(hoja_);
    // A resizable widget lets the label fill the viewport, so AlignCenter centres a page smaller
    // than the window.
    desplazamiento_->setWidgetResizable(true);
    desplazamiento_->setBackgroundRole(QPalette::Dark);

    auto* columna = new QVBoxLayout(this);
    columna->addLayout(botones);
    columna->addWidget(desplazamiento_);
    resize(880, 900);

    connect(primera_, &QPushButton::clicked, this, [this] { MostrarPagina(1); });
    connect(anterior_, &QPushButton::clicked, this, [this] { MostrarPagina(pagina_ - 1); });
    connect(siguiente_, &QPushButton::clicked, this, [this] { MostrarPagina(pagina_ + 1); });
    connect(ultima_, &QPushButton::clicked, this, [this] { MostrarPagina(paginas_); });
    // Actualizar sets the box with signals blocked; this check also skips a redraw when the value
    // typed is the page already shown.
    connect(numero_, &QSpinBox::valueChanged, this, [this](int valor) {
        if (valor != pagina_)
            MostrarPagina(valor);
    });
    connect(imprimir_, &QPushButton::clicked, this, &VistaPreviaListado::Imprimir);
    connect(guardarPdf_, &QPushButton::clicked, this, &VistaPreviaListado::GuardarComoPdf);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);

    // Only the widgets that exist at this point get the filter; a child created later would keep
    // its own handling of the page keys.
    for (QWidget* hijo : findChildren<QWidget*>())
        hijo->installEventFilter(this);
}

bool VistaPreviaListado::Preparar() {
    // Cleared so that calling Preparar again rebuilds the page breaks from scratch.
    ultimosCodigos_.clear();
    filas_ = 0;
    // The banner appears only when Contar reports FilasGrandes rows or more; the count shown comes
    // from Contar, not from this walk.
    ProgresoFilas progreso(QStringLiteral("Reporte"), QStringLiteral("Preparando el reporte"),
                           lector_.Contar(), parentWidget());
    const long porPagina = diseno_.FilasPorPagina();
    QString ultimo;
    const bool completo = lector_.Recorrer([&](const FilaTipo& fila) {
        // A page is closed when a row follows its last one: the key of that last row starts the
        // next page.
        if (filas_ > 0 && filas_ % porPagina == 0)
            ultimosCodigos_.push_back(ultimo);
        ultimo = fila.codigo;
        return progreso.Avanzar(++filas_);
    });
    // On cancel, paginas_, the page box and the shown page keep their previous values.
    if (!completo)
        return false;
    paginas_ = diseno_.Paginas(filas_);
    numero_->blockSignals(true);
    // The box can hold at most an int, while the label shows the full count.
    numero_->setRange(1, static_cast<int>(std::min<long>(paginas_, std::numeric_limits<int>::max())));
    numero_->blockSignals(false);
    dePaginas_->setText(QStringLiteral("de %1").arg(paginas_));
    MostrarPagina(1);
    return true;
}

std::vector<FilaTipo> VistaPreviaListado::FilasDePagina(long pagina) const {
    std::vector<FilaTipo> filas;
    const auto porPagina = static_cast<std::size_t>(diseno_.FilasPorPagina());
    std::optional<QString> despuesDe;
    if (pagina > 1)
        despuesDe = ultimosCodigos_.at(static_cast<std::size_t>(pagina - 2));
    lector_.Recorrer(
        [&](const FilaTipo& fila) {
            filas.push_back(fila);
            // Returning false ends the walk as soon as a full page has been read, so a page costs
            // about porPagina rows, not a walk of the whole table.
            return filas.size() < porPagina;
        },
        despuesDe);
    return filas;
}

void VistaPreviaListado::MostrarPagina(long pagina) {
    // Clamping makes PageUp on page 1 or End past the last page redraw an end page instead of
    // failing.
    pagina = std::clamp(pagina, 1L, paginas_);
    conDialogoDeError(QStringLiteral("Reporte"), [&] {
        const std::vector<FilaTipo> filas = FilasDePagina(pagina);
        const QPageLayout disposicion = PaginaListado();
        const QSizeF hojaPuntos = disposicion.fullRect(QPageLayout::Point).size();
        const QRectF area = disposicion.paintRect(QPageLayout::Point);
        // At 72/96 points per pixel, an A4 page of 595 by 842 points becomes an image of about 793
        // by 1123 pixels.
        imagen_ = QImage((hojaPuntos / kPuntosPorPixel).toSize(), QImage::Format_RGB32);
        // 96 / 0.0254 gives about 3780 dots per metre, the 96 dpi that kPuntosPorPixel assumes.
        imagen_.setDotsPerMeterX(static_cast<int>(std::lround(96 / 0.0254)));
        imagen_.setDotsPerMeterY(static_cast<int>(std::lround(96 / 0.0254)));
        imagen_.fill(Qt::white);
        QPainter pintor(&imagen_);
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.setRenderHint(QPainter::TextAntialiasing);
        // After the scale and the move to the printable area, the painter works in points from the
        // area's corner, the same coordinates a printer page uses.
        pintor.scale(1 / kPuntosPorPixel, 1 / kPuntosPorPixel);
        pintor.translate(area.topLeft());
        diseno_.DibujarPagina(pintor, encabezado_, pagina, paginas_, filas,
                              pagina == paginas_ ? std::optional<long>(filas_) : std::nullopt);
        pintor.end();
        // pagina_ changes only after a successful draw, so a page that fails leaves the number and
        // buttons on the page shown before.
        pagina_ = pagina;
    });
    hoja_->setPixmap(QPixmap::fromImage(imagen_));
    Actualizar();
}

void VistaPreviaListado::Actualizar() {
    numero_->blockSignals(true);
    numero_->setValue(static_cast<int>(pagina_));
    numero_->blockSignals(false);
    primera_->setEnabled(pagina_ > 1);
    anterior_->setEnabled(pagina_ > 1);
    siguiente_->setEnabled(pagina_ < paginas_);
    ultima_->setEnabled(pagina_ < paginas_);
}

bool VistaPreviaListado::TeclaDePagina(const QKeyEvent& evento) {
    // A key with any modifier other than the keypad one, such as Ctrl+End, is left to the widget.
    if (evento.modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (evento.key()) {
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

void VistaPreviaListado::PasarPagina(int tecla) {
    switch (tecla) {
    case Qt::Key_PageDown:
        MostrarPagina(pagina_ + 1);
        return;
    case Qt::Key_PageUp:
        MostrarPagina(pagina_ - 1);
        return;
    case Qt::Key_Home:
        MostrarPagina(1);
        return;
    case Qt::Key_End:
        MostrarPagina(paginas_);
        return;
    default:
        return;
    }
}

bool VistaPreviaListado::eventFilter(QObject* objeto, QEvent* evento) {
    // The page box, the scroll area and the buttons would take these keys for themselves (a step
    // of ten, a scroll, the start of the text): in the preview they turn pages wherever the focus is.
    if (evento->type() == QEvent::ShortcutOverride || evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (TeclaDePagina(*tecla)) {
            if (evento->type() == QEvent::KeyPress)
                PasarPagina(tecla->key());
            evento->accept();
            // The ShortcutOverride is accepted so the key reaches the widget as a KeyPress instead
            // of firing a shortcut; returning true on that KeyPress consumes it before the focused
            // widget can use it.
            return evento->type() == QEvent::KeyPress;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// Handles page keys that reach the dialog itself, when no filtered child takes them first.
void VistaPreviaListado::keyPressEvent(QKeyEvent* evento) {
    if (TeclaDePagina(*evento)) {
        PasarPagina(evento->key());
        return;
    }
    QDialog::keyPressEvent(evento);
}

void VistaPreviaListado::GuardarComoPdf() {
    platform::FileDialogRequest pedido;
    pedido.title = QStringLiteral("Guardar el reporte");
    pedido.filter = QStringLiteral("Documento PDF|*.pdf");
    pedido.folder = CarpetaDocumentos() + QStringLiteral("Tipos de Vehiculos.pdf");
    const auto elegido = platform::dialogs().saveFileDialog(pedido);
    if (!elegido)
        return;
    const QString ruta = ConExtension(*elegido, QStringLiteral("pdf"));
    conDialogoDeError(QStringLiteral("Reporte"), [&] {
        // The banner stands over the preview, which is the modal window the operator sees.
        ProgresoFilas progreso(QStringLiteral("Reporte"), QStringLiteral("Guardando el reporte"), filas_,
                               this);
        GuardarPdf(ruta, lector_, encabezado_, filas_, progreso.avance());
    });
}

void VistaPreviaListado::Imprimir() {
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setPageLayout(PaginaListado());
    impresora.setDocName(QStringLiteral("Tipos de Vehiculos"));
    // With no printer installed the print dialog offers a PDF file.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(CarpetaDocumentos() + QStringLiteral("Tipos de Vehiculos.pdf"));
    }
    QPrintDialog dialogo(&impresora, this);
    dialogo.setWindowTitle(QStringLiteral("Imprimir - Tipos de Vehiculos"));
    if (platform::dialogs().showModal(dialogo) != QDialog::Accepted)
        return;
    conDialogoDeError(QStringLiteral("Reporte"), [&] {
        ProgresoFilas progreso(QStringLiteral("Reporte"), QStringLiteral("Imprimiendo el reporte"), filas_,
                               this);
        if (impresora.outputFormat() == QPrinter::PdfFormat && !impresora.outputFileName().isEmpty()) {
            // A PDF file chosen in the print dialog is written like "Guardar PDF...": complete or
            // not at all.
            GuardarPdf(ConExtension(impresora.outputFileName(), QStringLiteral("pdf")), lector_, encabezado_,
                       filas_, progreso.avance(), impresora.pageLayout());
            return;
        }
        // For a real printer, the rows are drawn straight onto the printer's pages as they are
        // read.
        EscribirListado(impresora, lector_, encabezado_, filas_, progreso.avance());
    });
}

} // namespace reportes
