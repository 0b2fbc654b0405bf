/*
 * Tests for the UtilVex command bar: its one "Standard" toolbar of eight buttons, the words its
 * click signal raises from mouse and keys, the enabled and visible flags behind each button, the
 * property bag it writes and reads back, and the image strip it picks from an INI file. Each test
 * gets a fresh temporary folder, exported as BRELKATO_HOME, and the workstation user "operador" in
 * USERNAME. The bar looks in that folder for its INI file and its strips. Most tests build their
 * own bar, so no flag or layout carries over from one case to the next.
 */
#include "maintenance/property_bag.h"
#include "maintenance/utilvex.h"

#include "platform/runtime_error.h"
#include "platform/text_box.h"
#include "support/temp_folder.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using maintenance::MemoryPropertyBag;
using maintenance::UtilVex;
using platform::Value;

namespace {

// Sets an environment variable for one test and puts the former value back.
class VariableEntorno {
public:
    // Whether the variable existed and its old value are both read before qputenv overwrites it,
    // so the destructor can restore exactly what was there.
    VariableEntorno(const char* nombre, const QString& valor)
        : nombre_(nombre), habia_(qEnvironmentVariableIsSet(nombre)) {
        anterior_ = qgetenv(nombre);
        qputenv(nombre, valor.toUtf8());
    }
    // A variable that was absent is removed again, not set to an empty value, because code that
    // checks whether it is set would tell the two apart.
    ~VariableEntorno() {
        if (habia_)
            qputenv(nombre_, anterior_);
        else
            qunsetenv(nombre_);
    }

private:
    // Only the pointer is kept; every use here passes a string literal, which outlives the object.
    const char* nombre_;
    bool habia_;
    QByteArray anterior_;
};

// An application folder of its own, a known workstation user, and the INI file written on demand.
class UtilVexTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the folder exists before its path is exported.
    // They are destroyed in reverse, so the variables are restored before the folder goes.
    testing_support::TempFolder carpeta;
    VariableEntorno home{"BRELKATO_HOME", carpeta.path()};
    VariableEntorno usuario{"USERNAME", QStringLiteral("operador")};

    // WriteOnly truncates, so each call replaces the previous contents; an empty string leaves an
    // empty file rather than no file.
    void escribirIni(const QString& contenido) {
        QFile ini(carpeta.file(QStringLiteral("qm731xa.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(contenido.toLatin1());
    }
    // QFile::copy fails if the target already exists, so a test may call this only once.
    void copiarTiras() {
        for (const char* tira :
             {"ABM2021B.bmp", "ABM2021M.bmp", "ABM2021V.bmp", "ABM2021i.bmp", "ABM2021.bmp"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(BRELKATO_RESOURCES_DIR "/") + QLatin1String(tira),
                                    carpeta.file(QLatin1String(tira))));
    }
};

// Listed in enum order. The tests below use each value as the index of its action on the bar, so
// this is also button order.
const UtilVex::Comando kTodos[] = {UtilVex::Nuevo,    UtilVex::Borrar,   UtilVex::Reporte, UtilVex::Consultar,
                                   UtilVex::Planilla, UtilVex::Cancelar, UtilVex::Grabar,  UtilVex::Cerrar};

// Collects the first argument of every emission, in the order emitted; click and PropertyChanged
// both carry their word or property name there.
QStringList palabras(const QSignalSpy& spy) {
    QStringList resultado;
    for (const QList<QVariant>& argumentos : spy)
        resultado << argumentos.at(0).toString();
    return resultado;
}

} // namespace

// Captions keep their leading spaces exactly. The data ids do not follow position: Grabar, seventh
// on the bar, carries 4.
TEST_F(UtilVexTest, OneStandardBarWithTheEightCommandsInButtonOrder) {
    UtilVex barra;
    ASSERT_EQ(barra.findChildren<QToolBar*>().size(), 1);
    EXPECT_EQ(barra.barra()->objectName(), QStringLiteral("Standard"));
    QStringList captions;
    QList<int> ids;
    for (QAction* accion : barra.barra()->actions()) {
        captions << accion->text();
        ids << accion->data().toInt();
    }
    EXPECT_EQ(captions, (QStringList{"Nuevo", "Borrar", " Reporte", " Consultar", "  Planilla", "Cancelar",
                                     "Grabar", "   Cerrar"}));
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 6, 7, 8, 4, 5}));
    for (UtilVex::Comando comando : kTodos) {
        EXPECT_TRUE(barra.enabledFlag(comando));
        EXPECT_TRUE(barra.visibleFlag(comando));
    }
    EXPECT_TRUE(barra.ConTitulo());
    EXPECT_TRUE(barra.Enabled());
    EXPECT_EQ(barra.Theme(), 0);
}

// Function keys map to single commands, and only the enabled flag gates them; a hidden Nuevo still
// answers F1+2. Escape raises CANCELAR, falls back to CERRAR when Cancelar is off, and raises
// nothing when both are off. F1 itself, F1+6, F1+8, F1+10, Return, letters and 0 raise nothing.
TEST_F(UtilVexTest, KeysRaiseTheCommandWordsOfEnabledCommands) {
    using namespace platform::keycode;
    struct Caso {
        int tecla;
        QList<UtilVex::Comando> apagados; // enabled flags set to false first
        QList<UtilVex::Comando> ocultos;  // visible flags set to false first
        QString esperado;                 // empty: no click
    };
    const Caso casos[] = {
        {F1 + 1, {}, {}, "GRABAR"},
        {F1 + 2, {}, {}, "NUEVO"},
        {F1 + 3, {}, {}, "REPORTE"},
        {F1 + 4, {}, {}, "CONSULTAR"},
        {F1 + 5, {}, {}, "PLANILLA"},
        {F1 + 9, {}, {}, "BORRAR"},
        {Escape, {}, {}, "CANCELAR"},
        {Escape, {UtilVex::Cancelar}, {}, "CERRAR"},
        {Escape, {UtilVex::Cancelar, UtilVex::Cerrar}, {}, ""},
        {Escape, {UtilVex::Cerrar}, {}, "CANCELAR"},
        {F1 + 1, {UtilVex::Grabar}, {}, ""},
        {F1 + 2, {UtilVex::Nuevo}, {}, ""},
        {F1 + 3, {UtilVex::Reporte}, {}, ""},
        {F1 + 4, {UtilVex::Consultar}, {}, ""},
        {F1 + 5, {UtilVex::Planilla}, {}, ""},
        {F1 + 9, {UtilVex::Borrar}, {}, ""},
        {F1 + 2, {}, {UtilVex::Nuevo}, "NUEVO"},
        {Escape, {}, {UtilVex::Cancelar, UtilVex::Cerrar}, "CANCELAR"},
        {F1 + 1, {UtilVex::Nuevo, UtilVex::Borrar, UtilVex::Cancelar}, {}, "GRABAR"},
        {F1, {}, {}, ""},
        {F1 + 6, {}, {}, ""},
        {F1 + 8, {}, {}, ""},
        {F1 + 10, {}, {}, ""},
        {Return, {}, {}, ""},
        {'A', {}, {}, ""},
        {0, {}, {}, ""},
    };
    for (const Caso& caso : casos) {
        UtilVex barra;
        for (UtilVex::Comando comando : caso.apagados)
            barra.setEnabledFlag(comando, false);
        for (UtilVex::Comando comando : caso.ocultos)
            barra.setVisibleFlag(comando, false);
        QSignalSpy clicks(&barra, &UtilVex::click);
        // KeyAnalisis takes a 16-bit key code, hence the cast of the table's int.
        barra.KeyAnalisis(static_cast<std::int16_t>(caso.tecla));
        const QStringList esperado = caso.esperado.isEmpty() ? QStringList() : QStringList{caso.esperado};
        EXPECT_EQ(palabras(clicks), esperado) << "key " << caso.tecla;
    }
}

// Each property pair must reach only its own button, and each write must raise PropertyChanged
// once with that property's name. The Consultar pair's names are written exactly as the bar
// exposes them.
TEST_F(UtilVexTest, EachPropertyDisablesOrHidesItsOwnButton) {
    const struct {
        const char* enabled;
        const char* visible;
        UtilVex::Comando comando;
    } propiedades[] = {
        {"NuevoEnabled", "NuevoVisible", UtilVex::Nuevo},
        {"BorrarEnabled", "BorrarVisible", UtilVex::Borrar},
        {"ReporteEnabled", "ReporteVisible", UtilVex::Reporte},
        {"ConsultaEnabled", "consultarVisible", UtilVex::Consultar},
        {"PlanillaEnabled", "PlanillaVisible", UtilVex::Planilla},
        {"CancelarEnabled", "CancelarVisible", UtilVex::Cancelar},
        {"GrabarEnabled", "GrabarVisible", UtilVex::Grabar},
        {"CerrarEnabled", "CerrarVisible", UtilVex::Cerrar},
    };
    for (const auto& p : propiedades) {
        UtilVex barra;
        barra.resize(900, 65);
        // The bar is shown so that isVisible reflects the flag; on a hidden bar every button would
        // report invisible.
        barra.show();
        QSignalSpy cambios(&barra, &UtilVex::PropertyChanged);
        ASSERT_TRUE(barra.setProperty(p.enabled, false)) << p.enabled;
        ASSERT_TRUE(barra.setProperty(p.visible, false)) << p.visible;
        EXPECT_EQ(palabras(cambios), (QStringList{p.enabled, p.visible}));
        QCoreApplication::processEvents(); // the bar lays its buttons out again
        EXPECT_FALSE(barra.property(p.enabled).toBool());
        EXPECT_FALSE(barra.property(p.visible).toBool());
        for (UtilVex::Comando comando : kTodos) {
            QToolButton* boton = barra.boton(comando);
            ASSERT_NE(boton, nullptr);
            const bool propio = comando == p.comando;
            EXPECT_EQ(boton->isEnabled(), !propio) << p.enabled << " button " << comando;
            EXPECT_EQ(boton->isVisible(), !propio) << p.visible << " button " << comando;
        }
        // Showing the button again must not re-enable it: the two flags are independent.
        barra.setProperty(p.visible, true);
        QCoreApplication::processEvents();
        EXPECT_TRUE(barra.boton(p.comando)->isVisible());
        EXPECT_FALSE(barra.boton(p.comando)->isEnabled());
    }
}

// Tagged values are turned into booleans: integer 0 gives false, long -1 gives true, and boolean
// false stays false.
TEST_F(UtilVexTest, FlagsWrittenAsTaggedValuesBecomeBooleans) {
    UtilVex barra;
    barra.setEnabledFlag(UtilVex::Grabar, Value::fromInteger(0));
    barra.setVisibleFlag(UtilVex::Reporte, Value::fromLong(-1));
    barra.setVisibleFlag(UtilVex::Planilla, Value::fromBoolean(false));
    EXPECT_FALSE(barra.GrabarEnabled());
    EXPECT_TRUE(barra.ReporteVisible());
    EXPECT_FALSE(barra.PlanillaVisible());
}

// Each flag is set on again before its click because pressing Nuevo turns Borrar off (see the next
// test). Without that, BORRAR would be missing from the expected list.
TEST_F(UtilVexTest, PressingAButtonRaisesItsWordOnlyWhenEnabled) {
    const QStringList palabrasEsperadas{"NUEVO",    "BORRAR",   "REPORTE", "CONSULTAR",
                                        "PLANILLA", "CANCELAR", "GRABAR",  "CERRAR"};
    UtilVex barra;
    barra.resize(900, 65);
    barra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&barra));
    QSignalSpy clicks(&barra, &UtilVex::click);
    for (UtilVex::Comando comando : kTodos) {
        barra.setEnabledFlag(comando, true);
        QTest::mouseClick(barra.boton(comando), Qt::LeftButton);
    }
    EXPECT_EQ(palabras(clicks), palabrasEsperadas);

    // Each button is clicked while disabled, then re-enabled, so the next command starts from a
    // bar with every other button on.
    clicks.clear();
    for (UtilVex::Comando comando : kTodos) {
        barra.setEnabledFlag(comando, false);
        QTest::mouseClick(barra.boton(comando), Qt::LeftButton);
        barra.setEnabledFlag(comando, true);
    }
    EXPECT_TRUE(clicks.isEmpty()) << palabras(clicks).join(u',').toStdString();
}

// Trace: Nuevo turns Borrar off ("off"), Reporte leaves it off ("off"), Grabar turns it on ("on"),
// Nuevo turns it off again ("off"), and Cerrar turns it on ("on"). The handler reads the flag, so
// each entry shows the state the host sees.
TEST_F(UtilVexTest, NuevoTurnsBorrarOffAndGrabarOrCerrarTurnItBackOn) {
    UtilVex barra;
    barra.resize(900, 65);
    barra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&barra));
    QSignalSpy cambios(&barra, &UtilVex::PropertyChanged);
    QStringList vistos;
    QObject::connect(&barra, &UtilVex::click, &barra,
                     [&](const QString&) { vistos << (barra.BorrarEnabled() ? "on" : "off"); });

    QTest::mouseClick(barra.boton(UtilVex::Nuevo), Qt::LeftButton);
    EXPECT_FALSE(barra.BorrarEnabled());
    EXPECT_FALSE(barra.boton(UtilVex::Borrar)->isEnabled());
    QTest::mouseClick(barra.boton(UtilVex::Reporte), Qt::LeftButton);
    EXPECT_FALSE(barra.BorrarEnabled());
    QTest::mouseClick(barra.boton(UtilVex::Grabar), Qt::LeftButton);
    EXPECT_TRUE(barra.BorrarEnabled());
    QTest::mouseClick(barra.boton(UtilVex::Nuevo), Qt::LeftButton);
    QTest::mouseClick(barra.boton(UtilVex::Cerrar), Qt::LeftButton);
    EXPECT_TRUE(barra.BorrarEnabled());
    EXPECT_TRUE(barra.boton(UtilVex::Borrar)->isEnabled());
    EXPECT_EQ(vistos, (QStringList{"off", "off", "on", "off", "on"}))
        << "the flag is set before the host hears";
    EXPECT_TRUE(cambios.isEmpty()) << "the stored flag changes without a property write";
}

// The exception thrown by the host is swallowed when it comes through a mouse click, and the
// handler runs once. Through KeyAnalisis the same exception reaches the caller.
TEST_F(UtilVexTest, AFailingHostHandlerDoesNotEscapeTheButton) {
    UtilVex barra;
    barra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&barra));
    int veces = 0;
    QObject::connect(&barra, &UtilVex::click, &barra, [&](const QString&) {
        ++veces;
        throw platform::RuntimeError(5, QStringLiteral("Invalid procedure call"), QStringLiteral("host"));
    });
    QTest::mouseClick(barra.boton(UtilVex::Grabar), Qt::LeftButton);
    EXPECT_EQ(veces, 1);
    EXPECT_THROW(barra.KeyAnalisis(platform::keycode::F1 + 1), platform::RuntimeError)
        << "a key's failure reaches the window that handed the key";
}

// Values outside 0..2 store 0. Theme is set to 1 first so that a stored 0 can be told apart from a
// write that left the old value, since the default is also 0.
TEST_F(UtilVexTest, ThemeKeepsZeroToTwoAndStoresZeroOtherwise) {
    const struct {
        std::int16_t escrito;
        std::int16_t guardado;
    } casos[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}, {32767, 0}};
    for (const auto& caso : casos) {
        UtilVex barra;
        barra.setTheme(1);
        barra.setTheme(caso.escrito);
        EXPECT_EQ(barra.Theme(), caso.guardado) << caso.escrito;
    }
}

// Every flag and both bar-wide settings are switched off first, so the rebuild is seen to reset
// all of them to on. The new toolbar pointer and the single remaining toolbar show that the old
// bar was replaced, not kept alongside.
TEST_F(UtilVexTest, ActualizarBotonesRebuildsOneBarWithEveryFlagOn) {
    UtilVex barra;
    for (UtilVex::Comando comando : kTodos) {
        barra.setEnabledFlag(comando, false);
        barra.setVisibleFlag(comando, false);
    }
    barra.setConTitulo(false);
    barra.setEnabledProperty(false);
    QToolBar* anterior = barra.barra();
    barra.ActualizarBotones();
    EXPECT_NE(barra.barra(), anterior);
    EXPECT_EQ(barra.findChildren<QToolBar*>().size(), 1);
    EXPECT_EQ(barra.barra()->actions().size(), UtilVex::CantidadComandos);
    for (UtilVex::Comando comando : kTodos) {
        EXPECT_TRUE(barra.enabledFlag(comando));
        EXPECT_TRUE(barra.visibleFlag(comando));
        EXPECT_TRUE(barra.barra()->actions().at(comando)->isEnabled());
    }
    EXPECT_TRUE(barra.ConTitulo());
    EXPECT_TRUE(barra.Enabled());
}

// The host rebuilds the bar while the button it pressed is still handling the click.
TEST_F(UtilVexTest, TheHostMayRebuildTheBarFromItsClickHandler) {
    UtilVex barra;
    barra.resize(900, 65);
    barra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&barra));
    QObject::connect(&barra, &UtilVex::click, &barra,
                     [&barra](const QString&) { barra.ActualizarBotones(); });
    QSignalSpy clicks(&barra, &UtilVex::click);
    QTest::mouseClick(barra.boton(UtilVex::Grabar), Qt::LeftButton);
    // Deferred deletions are run now so that the next click goes to a live button, and the final
    // count sees only the bars that remain.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseClick(barra.boton(UtilVex::Nuevo), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(palabras(clicks), (QStringList{"GRABAR", "NUEVO"}));
    EXPECT_EQ(barra.findChildren<QToolBar*>().size(), 1);
}

// A default bar writes nothing. After the changes, only the three false properties are stored,
// with keys in alphabetical order. Theme 2 is not stored at all.
TEST_F(UtilVexTest, OnlyPropertiesSetToFalseAreStoredAndTheyComeBackAtCreation) {
    MemoryPropertyBag bolsa;
    UtilVex diseno;
    diseno.WriteProperties(bolsa);
    EXPECT_TRUE(bolsa.stored().isEmpty());

    diseno.setConsultarVisible(false);
    diseno.setCancelarEnabled(false);
    diseno.setConTitulo(false);
    diseno.setTheme(2);
    diseno.WriteProperties(bolsa);
    EXPECT_EQ(bolsa.stored().keys(), (QStringList{"CancelarEnabled", "ConTitulo", "ConsultarVisible"}));
    for (const Value& valor : bolsa.stored())
        EXPECT_EQ(valor, Value::fromBoolean(false));

    // Passing the bag to the constructor reads the stored values back, so the new bar starts with
    // those buttons hidden or disabled.
    UtilVex creada(nullptr, &bolsa);
    creada.resize(900, 65);
    creada.show();
    EXPECT_FALSE(creada.consultarVisible());
    EXPECT_FALSE(creada.boton(UtilVex::Consultar)->isVisible());
    EXPECT_FALSE(creada.CancelarEnabled());
    EXPECT_FALSE(creada.boton(UtilVex::Cancelar)->isEnabled());
    EXPECT_FALSE(creada.ConTitulo());
    EXPECT_EQ(creada.Theme(), 0) << "Theme is not stored";
    for (UtilVex::Comando comando : {UtilVex::Nuevo, UtilVex::Borrar, UtilVex::Grabar, UtilVex::Cerrar}) {
        EXPECT_TRUE(creada.boton(comando)->isVisible());
        EXPECT_TRUE(creada.boton(comando)->isEnabled());
    }

    // Turning a property back to its default removes its entry on the next write instead of
    // storing true.
    creada.setConsultarVisible(true);
    creada.WriteProperties(bolsa);
    EXPECT_FALSE(bolsa.stored().contains(QStringLiteral("ConsultarVisible"))) << "back to the default";
}

// Strips are chosen from the user's "operadorStyles"-style section, here [OPERADORStyles]. No
// file, no such section, or no Styles key gives ABM2021B. Styles values 1 to 4 give B, M, V and i.
// Any other text, including 5, 01, a quoted " 1" and an empty value, gives the plain ABM2021.
// Sections named after other users are ignored.
TEST_F(UtilVexTest, TheStripIsChosenByTheExactStyleValueOfTheUsersSection) {
    const struct {
        QString ini;
        QString archivo;
    } casos[] = {
        {"", "ABM2021B.bmp"},
        {"[OPERADORStyles]\r\nStyles=1\r\n", "ABM2021B.bmp"},
        {"[OPERADORStyles]\r\nStyles=2\r\n", "ABM2021M.bmp"},
        {"[OPERADORStyles]\r\nStyles=3\r\n", "ABM2021V.bmp"},
        {"[OPERADORStyles]\r\nStyles=4\r\n", "ABM2021i.bmp"},
        {"[OPERADORStyles]\r\nStyles=5\r\n", "ABM2021.bmp"},
        {"[OPERADORStyles]\r\nStyles=01\r\n", "ABM2021.bmp"},
        {"[OPERADORStyles]\r\nStyles=\" 1\"\r\n", "ABM2021.bmp"},
        {"[OPERADORStyles]\r\nStyles=\r\n", "ABM2021.bmp"},
        {"[OPERADORStyles]\r\nOtra=3\r\n", "ABM2021B.bmp"},
        {"[OTROStyles]\r\nStyles=3\r\n", "ABM2021B.bmp"},
        {"[OPERADOR_BASEStyles]\r\nStyles=3\r\n", "ABM2021B.bmp"},
    };
    copiarTiras();
    for (const auto& caso : casos) {
        escribirIni(caso.ini);
        UtilVex barra;
        EXPECT_EQ(barra.archivoImagenes(), carpeta.file(caso.archivo)) << caso.ini.toStdString();
        for (QAction* accion : barra.barra()->actions())
            EXPECT_FALSE(accion->icon().isNull()) << caso.ini.toStdString();
        EXPECT_EQ(barra.barra()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
}

// The strip is cut into CantidadComandos slices of equal width. The button at index n must show
// slice n, checked at the slice's centre on RGB only. The centre pixel is first checked not to be
// magenta, which is treated as transparent.
TEST_F(UtilVexTest, ImagesComeFromTheStripInButtonOrder) {
    copiarTiras();
    UtilVex barra;
    const QImage tira(carpeta.file(QStringLiteral("ABM2021B.bmp")));
    ASSERT_FALSE(tira.isNull());
    const int ancho = tira.width() / UtilVex::CantidadComandos;
    for (UtilVex::Comando comando : kTodos) {
        const QImage imagen =
            barra.barra()->actions().at(comando)->icon().pixmap(ancho, tira.height()).toImage();
        ASSERT_EQ(imagen.size(), QSize(ancho, tira.height()));
        // The middle of each image holds paint (not the transparent magenta) of its own part of the strip.
        const QPoint centro(ancho / 2, tira.height() / 2);
        const QRgb esperado = tira.pixel(comando * ancho + centro.x(), centro.y());
        ASSERT_NE(esperado, qRgb(255, 0, 255));
        EXPECT_EQ(imagen.pixel(centro) & 0xFFFFFF, esperado & 0xFFFFFF) << "command " << comando;
    }
}

// Only the named strip's path is set and no strip was copied, so icons are null and the captions
// stay. Turning ConTitulo off cannot hide them. A file that is not a bitmap counts the same as no
// file after a rebuild.
TEST_F(UtilVexTest, WithoutItsStripTheButtonsShowTheirCaptions) {
    escribirIni(QStringLiteral("[OPERADORStyles]\r\nStyles=2\r\n"));
    UtilVex barra;
    barra.show();
    EXPECT_EQ(barra.archivoImagenes(), carpeta.file(QStringLiteral("ABM2021M.bmp")));
    for (QAction* accion : barra.barra()->actions())
        EXPECT_TRUE(accion->icon().isNull());
    EXPECT_EQ(barra.barra()->toolButtonStyle(), Qt::ToolButtonTextOnly);
    barra.setConTitulo(false);
    EXPECT_EQ(barra.barra()->toolButtonStyle(), Qt::ToolButtonTextOnly) << "no images: the caption stays";

    QFile basura(carpeta.file(QStringLiteral("ABM2021M.bmp")));
    ASSERT_TRUE(basura.open(QIODevice::WriteOnly));
    basura.write("not a bitmap");
    basura.close();
    barra.ActualizarBotones();
    EXPECT_EQ(barra.barra()->toolButtonStyle(), Qt::ToolButtonTextOnly);
}

TEST_F(UtilVexTest, ConTituloChoosesCaptionsUnderTheImagesOrImagesOnly) {
    copiarTiras();
    UtilVex barra;
    barra.setConTitulo(false);
    EXPECT_EQ(barra.barra()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    barra.setConTitulo(true);
    EXPECT_EQ(barra.barra()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
}

// The orientation follows the longer side and is updated on resize, with no event processing
// between the resize and the check.
TEST_F(UtilVexTest, TheBarLiesAlongTheLongerSide) {
    UtilVex barra;
    barra.resize(600, 60);
    barra.show();
    EXPECT_EQ(barra.barra()->orientation(), Qt::Horizontal);
    barra.resize(60, 600);
    EXPECT_EQ(barra.barra()->orientation(), Qt::Vertical);
}
