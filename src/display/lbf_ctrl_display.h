#pragma once

#include <QPixmap>
#include <QWidget>

#include <array>
#include <cstdint>

class QLabel;
class QPushButton;
class QTimer;

namespace display {

// The banner window "Procesando Datos": a title, three lines of text, an animated picture and a
// Cancelar button. Semi-transparent, centred on the screen, shown without the system's frame (the
// title strip is its own). Load steps run in the constructor.
class Lbf_CtrlDisplay : public QWidget {
    Q_OBJECT

public:
    static constexpr int CantidadCuadros = 12;

    explicit Lbf_CtrlDisplay(QWidget* parent = nullptr);

    // The three text lines, indexes 0, 1 and 2 (nullptr for any other index).
    QLabel* LblCtrol(int indice) const;
    QLabel* Image1() const { return image1_; }
    QTimer* Timer1() const { return timer1_; }
    QPushButton* CmdDisplayCancelar() const { return cancelar_; }

    // The animation frames, numbered from 1 (frame 0 is none). Each is drawn the first time it is
    // asked for: a banner up for less than one step of the animation draws only the first.
    QPixmap ImageList1(int numero) const;
    // The frame counter and the number of the frame on show.
    std::int16_t contador() const { return contador_; }
    int cuadroMostrado() const { return cuadroMostrado_; }

    // One animation step: the next frame, 1 to 12 and round again.
    void Timer1_Timer();

protected:
    void changeEvent(QEvent* event) override;

private:
    void MostrarCuadro(int numero);
    void CmdDisplayCancelar_Click();

    std::array<QLabel*, 3> lblCtrol_{};
    QLabel* titulo_ = nullptr;
    QLabel* image1_ = nullptr;
    QTimer* timer1_ = nullptr;
    QPushButton* cancelar_ = nullptr;
    mutable std::array<QPixmap, CantidadCuadros> cuadros_;
    std::int16_t contador_ = 0;
    int cuadroMostrado_ = 0;
};

} // namespace display
