/*
 * Checks Dll_Display, which owns a startup banner window that is created when first needed.
 * CartelInicio creates and shows it with a title and an optional Cancelar button. CartelMostrar
 * sets any of its three text lines and reports whether Cancelar was pressed. CartelCerrar destroys
 * the window, and a later start builds a fresh one. The window's Timer1 steps an animation through
 * frames 1 to 12. Some tests call Timer1_Timer by hand; others let the Qt event loop fire it, to
 * show the animation only moves while events are processed.
 */
#include "display/dll_display.h"
#include "display/lbf_ctrl_display.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using display::Dll_Display;
using display::Lbf_CtrlDisplay;
using platform::Value;

namespace {

QStringList lineas(const Lbf_CtrlDisplay& cartel) {
    // Gathers the three banner lines from label controls 0, 1 and 2, in order.
    return {cartel.LblCtrol(0)->text(), cartel.LblCtrol(1)->text(), cartel.LblCtrol(2)->text()};
}

} // namespace

TEST(Dll_Display, StartShowsTheTitledBannerWithOrWithoutCancelar) {
    // A fresh banner is built on each pass, so both settings start from no window.
    for (bool permite : {true, false}) {
        Dll_Display banner;
        EXPECT_EQ(banner.ventana(), nullptr) << "nothing is loaded before the first call";
        banner.CartelInicio(QStringLiteral("Conectando Base de Datos"), permite);
        Lbf_CtrlDisplay* cartel = banner.ventana();
        ASSERT_NE(cartel, nullptr);
        EXPECT_TRUE(cartel->isVisible());
        EXPECT_FALSE(cartel->isModal());
        EXPECT_EQ(cartel->windowTitle(), QStringLiteral("Conectando Base de Datos"));
        EXPECT_TRUE(cartel->findChild<QLabel*>(QStringLiteral("Titulo"))->text() ==
                    QStringLiteral("Conectando Base de Datos"))
            << "the title shows in the banner's own title strip";
        EXPECT_EQ(cartel->CmdDisplayCancelar()->isVisible(), permite);
        EXPECT_EQ(cartel->CmdDisplayCancelar()->text(), QStringLiteral("&Cancelar"));
        // The alpha of 200 out of 255 gives an opacity of about 0.784.
        EXPECT_NEAR(cartel->windowOpacity(), 200.0 / 255.0, 0.01);
        EXPECT_FALSE(cartel->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            << "a dialog shown during the start-up must come above the banner";
        // A just-started banner is on frame 1 with its counter at 0.
        EXPECT_EQ(cartel->cuadroMostrado(), 1);
        EXPECT_EQ(cartel->contador(), 0);
        banner.CartelCerrar();
    }
}

TEST(Dll_Display, TheBannerIsCentredOnTheScreen) {
    Dll_Display banner;
    banner.CartelInicio(QStringLiteral("Procesando"), false);
    const QRect pantalla = banner.ventana()->screen()->geometry();
    const QRect cartel = banner.ventana()->geometry();
    EXPECT_NEAR(cartel.center().x(), pantalla.center().x(), 1);
    EXPECT_NEAR(cartel.center().y(), pantalla.center().y(), 1);
}

TEST(Dll_Display, LinesPassedAreSetAndOmittedOnesKept) {
    Dll_Display banner;
    bool cancelado = true;
    banner.CartelMostrar(cancelado, Value(QStringLiteral("Iniciando Aplicacion")),
                         Value(QStringLiteral("brelkato")), Value(QStringLiteral("Espere por favor")));
    // CartelMostrar clears the cancel flag it is given when nothing was cancelled, so the true set
    // above turns false.
    EXPECT_FALSE(cancelado);
    ASSERT_NE(banner.ventana(), nullptr);
    EXPECT_FALSE(banner.ventana()->isVisible())
        << "a first CartelMostrar loads the banner without showing it";
    EXPECT_EQ(lineas(*banner.ventana()),
              (QStringList{"Iniciando Aplicacion", "brelkato", "Espere por favor"}));

    banner.CartelMostrar(cancelado, Value(QStringLiteral("Leyendo configuracion")));
    EXPECT_EQ(lineas(*banner.ventana()),
              (QStringList{"Leyendo configuracion", "brelkato", "Espere por favor"}));

    // Lines passed as nullopt keep their text. A number is shown as its text, so 42 shows as "42".
    banner.CartelMostrar(cancelado, std::nullopt, std::nullopt, Value::fromLong(42));
    EXPECT_EQ(lineas(*banner.ventana()), (QStringList{"Leyendo configuracion", "brelkato", "42"}));

    banner.CartelMostrar(cancelado, Value::null(), Value());
    EXPECT_EQ(lineas(*banner.ventana()), (QStringList{"", "", "42"})) << "null and empty both blank a line";
}

TEST(Dll_Display, CancelarIsReportedByEveryLaterCallUntilClosed) {
    Dll_Display banner;
    banner.CartelInicio(QStringLiteral("Procesando Datos"), true);
    // Waiting for the window to be exposed lets the click below reach a visible button.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(banner.ventana()));
    bool cancelado = false;
    banner.CartelMostrar(cancelado, Value(QStringLiteral("Paso 1")));
    EXPECT_FALSE(cancelado);

    QTest::mouseClick(banner.ventana()->CmdDisplayCancelar(), Qt::LeftButton);
    // The click relabels the button Abortado and marks the banner as cancelled. The loop checks
    // that every later CartelMostrar reports it, even after the caller resets the flag.
    EXPECT_EQ(banner.ventana()->CmdDisplayCancelar()->text(), QStringLiteral("Abortado"));
    for (int paso = 0; paso < 3; ++paso) {
        cancelado = false;
        banner.CartelMostrar(cancelado, Value(QStringLiteral("Paso 2")));
        EXPECT_TRUE(cancelado);
    }

    banner.CartelCerrar();
    banner.CartelInicio(QStringLiteral("Procesando Datos"), true);
    banner.CartelMostrar(cancelado);
    // Closing drops the window along with its cancelled state.
    EXPECT_FALSE(cancelado) << "a banner started again forgets the cancellation";
}

TEST(Dll_Display, WithoutTheButtonCancellationCannotHappen) {
    Dll_Display banner;
    banner.CartelInicio(QStringLiteral("Conectando Base de Datos"), false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(banner.ventana()));
    QPushButton* boton = banner.ventana()->CmdDisplayCancelar();
    EXPECT_FALSE(boton->isVisible());
    // A click where the button would be reaches the window, not the hidden button.
    QTest::mouseClick(banner.ventana(), Qt::LeftButton, {}, boton->geometry().center());
    EXPECT_EQ(boton->text(), QStringLiteral("&Cancelar"));
    bool cancelado = true;
    banner.CartelMostrar(cancelado);
    EXPECT_FALSE(cancelado);
}

TEST(Dll_Display, CloseReleasesTheWindowAndAFreshOneStartsClean) {
    Dll_Display banner;
    banner.CartelCerrar();
    EXPECT_EQ(banner.ventana(), nullptr) << "closing without a start does no harm";

    banner.CartelInicio(QStringLiteral("Procesando Datos"), true);
    bool cancelado = false;
    banner.CartelMostrar(cancelado, Value(QStringLiteral("uno")), Value(QStringLiteral("dos")));
    // Five manual steps move the animation away from its start, so the fresh banner below can be
    // seen to start over.
    for (int i = 0; i < 5; ++i)
        banner.ventana()->Timer1_Timer();
    // QPointer becomes null once the window object is deleted, which is how the release is
    // checked.
    QPointer<Lbf_CtrlDisplay> primera = banner.ventana();
    banner.CartelCerrar();
    EXPECT_TRUE(primera.isNull()) << "the window is released";
    EXPECT_EQ(banner.ventana(), nullptr);
    // A second close with no window must do nothing.
    banner.CartelCerrar();

    banner.CartelInicio(QStringLiteral("Otra vez"), false);
    ASSERT_NE(banner.ventana(), nullptr);
    EXPECT_EQ(banner.ventana()->contador(), 0);
    EXPECT_EQ(banner.ventana()->cuadroMostrado(), 1);
    // The new window keeps none of the old lines: all three are blank.
    EXPECT_EQ(lineas(*banner.ventana()), (QStringList{"", "", ""}));
}

TEST(Lbf_CtrlDisplay, FramesCycleOneToTwelveAndRoundAgain) {
    Lbf_CtrlDisplay cartel;
    ASSERT_EQ(cartel.Timer1()->interval(), 100);
    // Stopping the 100 ms timer leaves only the manual calls to advance frames.
    cartel.Timer1()->stop(); // the steps are driven by hand here
    QList<int> cuadros;
    for (int i = 0; i < 14; ++i) {
        cartel.Timer1_Timer();
        cuadros << cartel.cuadroMostrado();
        // After each step, Image1 shows the stored image for the current frame.
        EXPECT_EQ(cartel.Image1()->pixmap().toImage(), cartel.ImageList1(cartel.cuadroMostrado()).toImage());
    }
    // Fourteen steps give 1 to 12 and then 1 and 2. After them, contador reads 2.
    EXPECT_EQ(cuadros, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2}));
    EXPECT_EQ(cartel.contador(), 2);
    // n runs from 1 to CantidadCuadros - 1 and is compared with n + 1, so no two neighbouring
    // frames are the same image.
    for (int n = 1; n < Lbf_CtrlDisplay::CantidadCuadros; ++n)
        EXPECT_NE(cartel.ImageList1(n).toImage(), cartel.ImageList1(n + 1).toImage()) << "frame " << n;
}

TEST(Lbf_CtrlDisplay, TheAnimationAdvancesOnlyWhileEventsAreProcessed) {
    Dll_Display banner;
    banner.CartelInicio(QStringLiteral("Procesando Datos"), false);
    Lbf_CtrlDisplay* cartel = banner.ventana();
    ASSERT_TRUE(cartel->Timer1()->isActive());
    int pasos = 0;
    QObject::connect(cartel->Timer1(), &QTimer::timeout, [&pasos] { ++pasos; });

    // qSleep blocks the thread without running events, so the running timer cannot fire.
    QTest::qSleep(350); // busy work: no events run
    EXPECT_EQ(pasos, 0);
    EXPECT_EQ(cartel->cuadroMostrado(), 1);

    // Long work that updates the banner between its steps: each update lets the animation take
    // one step at most, however long the step took.
    bool cancelado = false;
    for (int i = 0; i < 6; ++i) {
        QTest::qSleep(120);
        banner.CartelMostrar(cancelado);
    }
    // Six updates allow at most six steps. The lower bound of three leaves room for timing slack.
    EXPECT_GE(pasos, 3);
    EXPECT_LE(pasos, 6);
    // A count that is a multiple of CantidadCuadros maps to the last frame rather than to 0.
    EXPECT_EQ(cartel->cuadroMostrado(), pasos % Lbf_CtrlDisplay::CantidadCuadros == 0
                                            ? Lbf_CtrlDisplay::CantidadCuadros
                                            : pasos % Lbf_CtrlDisplay::CantidadCuadros);

    const int antes = pasos;
    // qWait runs the event loop, so 550 ms at a 100 ms interval should give several steps. The
    // test asks only for two.
    QTest::qWait(550); // an idle event loop: about one step each 100 ms
    EXPECT_GE(pasos - antes, 2);
}
