#include "lbf_ctrl_display.h"

#include "platform/error_styles.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace display {

namespace {

constexpr int kLadoCuadro = 48;
constexpr int kIntervaloMs = 100;
// Constant opacity of the banner, 200 out of 255.
constexpr qreal kOpacidad = 200.0 / 255.0;

// Frame n (1 to 12) of the animation: a wheel of twelve spokes whose darkest spoke is the n-th,
// the ones before it fading, so the frames in order turn the wheel clockwise.
QPixmap dibujarCuadro(int numero) {
    QPixmap cuadro(kLadoCuadro, kLadoCuadro);
    cuadro.fill(Qt::transparent);
    QPainter g(&cuadro);
    g.setRenderHint(QPainter::Antialiasing);
    g.translate(kLadoCuadro / 2.0, kLadoCuadro / 2.0);
    for (int rayo = 1; rayo <= Lbf_CtrlDisplay::CantidadCuadros; ++rayo) {
        const int atras =
            (numero - rayo + Lbf_CtrlDisplay::CantidadCuadros) % Lbf_CtrlDisplay::CantidadCuadros;
        const int intensidad = std::max(40, 255 - atras * 40);
        g.save();
        g.rotate(rayo * 30.0);
        g.setPen(QPen(QColor(20, 70, 140, intensidad), 4.5, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(0, -10), QPointF(0, -20));
        g.restore();
    }
    return cuadro;
}

} // namespace

// Not kept on top: a message box or the access dialog shown while the banner is up must come
// above it, so nothing the operator has to answer is ever hidden under it.
Lbf_CtrlDisplay::Lbf_CtrlDisplay(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Procesando Datos"));
    setFixedSize(400, 150);
    setObjectName(QStringLiteral("Lbf_CtrlDisplay"));
    setStyleSheet(QStringLiteral("#Lbf_CtrlDisplay { background: #f4f7fb; border: 1px solid #5a7faa; }"
                                 "#Titulo { background: #2c5d94; color: white;"
                                 " padding: 3px 6px; }"));

    titulo_ = new QLabel(windowTitle(), this);
    titulo_->setObjectName(QStringLiteral("Titulo"));
    image1_ = new QLabel(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setFixedSize(kLadoCuadro, kLadoCuadro);
    auto* lineas = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* linea = new QLabel(this);
        linea->setObjectName(QStringLiteral("LblCtrol%1").arg(i));
        lblCtrol_[static_cast<std::size_t>(i)] = linea;
        lineas->addWidget(linea);
    }
    cancelar_ = new QPushButton(QStringLiteral("&Cancelar "), this);
    cancelar_->setObjectName(QStringLiteral("CmdDisplayCancelar"));
    connect(cancelar_, &QPushButton::clicked, this, &Lbf_CtrlDisplay::CmdDisplayCancelar_Click);

    auto* cuerpo = new QHBoxLayout;
    cuerpo->setContentsMargins(10, 6, 10, 0);
    cuerpo->addWidget(image1_, 0, Qt::AlignTop);
    cuerpo->addSpacing(8);
    cuerpo->addLayout(lineas, 1);
    auto* pie = new QHBoxLayout;
    pie->setContentsMargins(10, 0, 10, 8);
    pie->addStretch(1);
    pie->addWidget(cancelar_);
    auto* todo = new QVBoxLayout(this);
    todo->setContentsMargins(1, 1, 1, 1);
    todo->setSpacing(4);
    todo->addWidget(titulo_);
    todo->addLayout(cuerpo, 1);
    todo->addLayout(pie);

    timer1_ = new QTimer(this);
    timer1_->setInterval(kIntervaloMs);
    connect(timer1_, &QTimer::timeout, this, &Lbf_CtrlDisplay::Timer1_Timer);

    // Load. The window has no system frame, so it already covers exactly its client area; the
    // title it was given shows in its own title strip.
    platform::runIgnoringErrors({
        [this] {
            if (const QScreen* pantalla = QGuiApplication::primaryScreen()) {
                const QRect area = pantalla->geometry();
                move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
            }
        },
        [this] { cancelar_->setText(QStringLiteral("&Cancelar")); },
        [this] { MostrarCuadro(1); },
        [this] { setWindowOpacity(kOpacidad); },
    });
    timer1_->start();
}

QLabel* Lbf_CtrlDisplay::LblCtrol(int indice) const {
    if (indice < 0 || indice >= static_cast<int>(lblCtrol_.size()))
        return nullptr;
    return lblCtrol_[static_cast<std::size_t>(indice)];
}

QPixmap Lbf_CtrlDisplay::ImageList1(int numero) const {
    if (numero < 1 || numero > CantidadCuadros)
        return {};
    QPixmap& cuadro = cuadros_[static_cast<std::size_t>(numero - 1)];
    if (cuadro.isNull())
        cuadro = dibujarCuadro(numero);
    return cuadro;
}

void Lbf_CtrlDisplay::MostrarCuadro(int numero) {
    image1_->setPixmap(ImageList1(numero));
    cuadroMostrado_ = numero;
}

void Lbf_CtrlDisplay::Timer1_Timer() {
    platform::runIgnoringErrors({[this] {
        ++contador_;
        MostrarCuadro(contador_);
        if (contador_ == CantidadCuadros)
            contador_ = 0;
    }});
}

// The operator asks to stop: the caption says so, and the caller's next CartelMostrar sees it.
void Lbf_CtrlDisplay::CmdDisplayCancelar_Click() {
    cancelar_->setText(QStringLiteral("Abortado"));
}

void Lbf_CtrlDisplay::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowTitleChange && titulo_)
        titulo_->setText(windowTitle());
    QWidget::changeEvent(event);
}

} // namespace display
