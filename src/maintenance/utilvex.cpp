/*
 * Builds and runs the eight-command toolbar. A fixed command table gives each button its id,
 * caption and property names, and two flag arrays indexed by button position record whether each
 * command is enabled and visible. Construction and ActualizarBotones run Inicializar, which sets
 * every flag to true, builds the bar, and loads the button images from a bitmap strip chosen by
 * the INI style before refreshing the buttons. Setters change one flag, refresh that button and
 * report the property name, while ReadProperties and WriteProperties move the flags to and from a
 * property store. Button presses and key codes both end in the click signal, carrying the command
 * word in capitals.
 */
#include "utilvex.h"

#include "property_bag.h"

#include "platform/error_styles.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_box.h"
#include "platform/text_rules.h"

#include <QAction>
#include <QBitmap>
#include <QHBoxLayout>
#include <QPixmap>
#include <QResizeEvent>
#include <QToolBar>
#include <QToolButton>

namespace maintenance {

namespace {

// One row of the command table. Its position in kComandos is the button's position and matches the
// Comando enum; its id is a separate number, and RefrescarBoton finds the row from it.
struct DatosComando {
    int id;               // the command's id on the bar
    const char* caption;  // the caption on its button (leading blanks space the buttons)
    const char* enabled;  // the enabled property, also its key in the property store
    const char* visible;  // the visible property
    const char* guardado; // the visible property's key in the property store
};

// In button order, left to right.
constexpr std::array<DatosComando, UtilVex::CantidadComandos> kComandos{{
    {1, "Nuevo", "NuevoEnabled", "NuevoVisible", "NuevoVisible"},
    {2, "Borrar", "BorrarEnabled", "BorrarVisible", "BorrarVisible"},
    {3, " Reporte", "ReporteEnabled", "ReporteVisible", "ReporteVisible"},
    {6, " Consultar", "ConsultaEnabled", "consultarVisible", "ConsultarVisible"},
    {7, "  Planilla", "PlanillaEnabled", "PlanillaVisible", "PlanillaVisible"},
    {8, "Cancelar", "CancelarEnabled", "CancelarVisible", "CancelarVisible"},
    {4, "Grabar", "GrabarEnabled", "GrabarVisible", "GrabarVisible"},
    {5, "   Cerrar", "CerrarEnabled", "CerrarVisible", "CerrarVisible"},
}};

// Smallest size of a button on the bar.
constexpr QSize kTamanoBoton(42, 35);
// The colour of the bitmap strips that stands for "no paint".
constexpr QRgb kColorTransparente = qRgb(255, 0, 255);

// Finds the button position of a command id by a linear search of kComandos, giving -1 for an
// unknown id. Ids are not in button order: id 4 (Grabar) gives position 6 and id 8 (Cancelar)
// gives 5.
int posicionDeId(int id) {
    for (int i = 0; i < UtilVex::CantidadComandos; ++i) {
        if (kComandos[static_cast<std::size_t>(i)].id == id)
            return i;
    }
    return -1;
}

// The command word used for object names and for the click signal: blanks trimmed and letters in
// capitals, so the caption "  Planilla" gives "PLANILLA".
QString nombreComando(const QString& caption) {
    return platform::trimBlanks(caption).toUpper();
}

} // namespace

// The layout must exist before Inicializar runs, because CrearBarra adds the bar to it. Stored
// properties are read afterwards, so they override the all-true flags that Inicializar sets.
UtilVex::UtilVex(QWidget* parent, const PropertyBag* propiedades) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Inicializar();
    if (propiedades)
        ReadProperties(*propiedades);
}

UtilVex::~UtilVex() = default;

void UtilVex::Inicializar() {
    conTitulo_ = true;
    enabledProperty_ = true;
    visible_.fill(true);
    // During construction the bar does not exist yet, so these setters only store the flag and
    // emit PropertyChanged. CargarImagenes must run before RefrescarBotones, because the refresh
    // makes the buttons text-only when the first action has no icon.
    for (Comando comando : {Nuevo, Borrar, Reporte, Consultar, Planilla, Grabar, Cancelar, Cerrar})
        setEnabledFlag(comando, true);
    CrearBarra();
    CargarImagenes();
    RefrescarBotones();
}

// Rebuilds through Inicializar, so flags set by the host or read from the store are lost and must
// be applied again.
void UtilVex::ActualizarBotones() {
    Inicializar();
}

// The old bar, if any, goes away before the new one is made: there is one "Standard" bar only.
// It is deleted later, since this may run from the handler of one of its own buttons.
void UtilVex::CrearBarra() {
    if (barra_) {
        layout()->removeWidget(barra_);
        barra_->hide();
        barra_->setParent(nullptr);
        barra_->deleteLater();
    }
    barra_ = new QToolBar(QStringLiteral("Standard"), this);
    barra_->setObjectName(QStringLiteral("Standard"));
    barra_->setMovable(false);
    barra_->setFloatable(false);
    barra_->setIconSize(QSize(32, 32));
    layout()->addWidget(barra_);
    // Actions are added in kComandos order, so an action's index in barra_->actions() equals its
    // Comando value. Both boton and CargarImagenes rely on this.
    for (const DatosComando& datos : kComandos) {
        QAction* accion = barra_->addAction(QString::fromLatin1(datos.caption));
        accion->setData(datos.id);
        accion->setObjectName(nombreComando(QString::fromLatin1(datos.caption)));
        connect(accion, &QAction::triggered, this, [this, accion] { BotonPresionado(accion); });
        if (QWidget* widget = barra_->widgetForAction(accion))
            widget->setMinimumSize(kTamanoBoton);
    }
    Acomodar();
}

// The images of the eight commands come from one strip, one equal-width image per command in
// button order, its magenta taken as transparent. A strip that is missing or unreadable leaves the
// buttons with their captions only.
void UtilVex::CargarImagenes() {
    archivoImagenes_ =
        platform::resolveCaseBlind(platform::applicationFolder() + ArchivoImagenesPorEstilo(LeerEstilo()));
    QPixmap tira;
    // A strip narrower than eight pixels cannot hold one column per command, so it is treated like
    // a missing strip.
    if (!tira.load(archivoImagenes_) || tira.width() < CantidadComandos)
        return;
    // Each image is the strip's width divided by eight, rounded down. A 256-pixel strip gives
    // 32-pixel images, with image i starting at x = 32*i; a 259-pixel strip leaves its last 3
    // columns unused.
    const int ancho = tira.width() / CantidadComandos;
    const QList<QAction*> acciones = barra_->actions();
    for (int i = 0; i < CantidadComandos && i < acciones.size(); ++i) {
        QPixmap imagen = tira.copy(i * ancho, 0, ancho, tira.height());
        imagen.setMask(imagen.createMaskFromColor(QColor(kColorTransparente)));
        acciones[i]->setIcon(QIcon(imagen));
    }
}

QString UtilVex::LeerEstilo() const {
    return archivoIni_.LeerIni(QStringLiteral("qm731xa.ini"),
                               equipo_.NombreUsuarioEquipo().toUpper() + QStringLiteral("Styles"),
                               QStringLiteral("Styles"), QStringLiteral("1"));
}

// Maps the styles "1" to "4" to their own bitmaps. Any other value, including an empty one or one
// padded with blanks, falls back to ABM2021.bmp.
QString UtilVex::ArchivoImagenesPorEstilo(const QString& estilo) {
    if (estilo == QStringLiteral("1"))
        return QStringLiteral("ABM2021B.bmp");
    if (estilo == QStringLiteral("2"))
        return QStringLiteral("ABM2021M.bmp");
    if (estilo == QStringLiteral("3"))
        return QStringLiteral("ABM2021V.bmp");
    if (estilo == QStringLiteral("4"))
        return QStringLiteral("ABM2021i.bmp");
    return QStringLiteral("ABM2021.bmp");
}

// Because the action list follows Comando order, the enum value indexes it directly. A value
// outside the list gives nullptr, and so does an action whose widget is not a tool button.
QToolButton* UtilVex::boton(Comando comando) const {
    const QList<QAction*> acciones = barra_->actions();
    if (comando < 0 || comando >= acciones.size())
        return nullptr;
    return qobject_cast<QToolButton*>(barra_->widgetForAction(acciones[comando]));
}

// One button takes the bar's caption option and its command's flags again. Failures leave the
// button as it was.
void UtilVex::RefrescarBoton(int id) {
    // Two separate steps. The first sets the bar-wide style: text only without images, otherwise
    // captions under icons or icons only, depending on conTitulo_. The second applies the flags of
    // the one command with this id, so an unknown id changes only the style.
    platform::runIgnoringErrors({[this] {
                                     const bool conImagenes =
                                         !barra_->actions().isEmpty() &&
                                         !barra_->actions().constFirst()->icon().isNull();
                                     if (!conImagenes)
                                         barra_->setToolButtonStyle(Qt::ToolButtonTextOnly);
                                     else
                                         barra_->setToolButtonStyle(conTitulo_ ? Qt::ToolButtonTextUnderIcon
                                                                               : Qt::ToolButtonIconOnly);
                                 },
                                 [this, id] {
                                     const int posicion = posicionDeId(id);
                                     if (posicion < 0)
                                         return;
                                     QAction* accion = barra_->actions().value(posicion);
                                     if (!accion)
                                         return;
                                     accion->setEnabled(enabled_[static_cast<std::size_t>(posicion)]);
                                     accion->setVisible(visible_[static_cast<std::size_t>(posicion)]);
                                 }});
}

void UtilVex::RefrescarBotones() {
    if (!barra_)
        return;
    for (const DatosComando& datos : kComandos)
        RefrescarBoton(datos.id);
}

// Stores the flag, refreshes only that button once the bar exists, then reports the enabled
// property name, which is also its store key.
void UtilVex::setEnabledFlag(Comando comando, bool valor) {
    const auto i = static_cast<std::size_t>(comando);
    enabled_[i] = valor;
    if (barra_)
        RefrescarBoton(kComandos[i].id);
    Q_EMIT PropertyChanged(QString::fromLatin1(kComandos[i].enabled));
}

// Reports the declared visible name. For Consultar that is "consultarVisible", while the store key
// used by ReadProperties and WriteProperties is "ConsultarVisible".
void UtilVex::setVisibleFlag(Comando comando, bool valor) {
    const auto i = static_cast<std::size_t>(comando);
    visible_[i] = valor;
    if (barra_)
        RefrescarBoton(kComandos[i].id);
    Q_EMIT PropertyChanged(QString::fromLatin1(kComandos[i].visible));
}

void UtilVex::setConTitulo(bool valor) {
    conTitulo_ = valor;
    RefrescarBotones();
    Q_EMIT PropertyChanged(QStringLiteral("ConTitulo"));
}

void UtilVex::setEnabledProperty(bool valor) {
    enabledProperty_ = valor;
    Q_EMIT PropertyChanged(QStringLiteral("Enabled"));
}

// Out-of-range values are stored as 0: 3 or -1 become 0, while 2 stays 2.
void UtilVex::setTheme(std::int16_t New_Theme) {
    theme_ = (New_Theme < 0 || New_Theme > 2) ? std::int16_t{0} : New_Theme;
    Q_EMIT PropertyChanged(QStringLiteral("Theme"));
}

// Every key is read with true as its default, matching WriteProperties, so a store holding only
// BorrarEnabled = false leaves all other flags true. Theme is neither read nor written here.
void UtilVex::ReadProperties(const PropertyBag& propiedades) {
    const platform::Value verdadero = platform::Value::fromBoolean(true);
    for (std::size_t i = 0; i < kComandos.size(); ++i) {
        enabled_[i] =
            propiedades.ReadProperty(QString::fromLatin1(kComandos[i].enabled), verdadero).toBoolean();
        visible_[i] =
            propiedades.ReadProperty(QString::fromLatin1(kComandos[i].guardado), verdadero).toBoolean();
    }
    conTitulo_ = propiedades.ReadProperty(QStringLiteral("ConTitulo"), verdadero).toBoolean();
    enabledProperty_ = propiedades.ReadProperty(QStringLiteral("Enabled"), verdadero).toBoolean();
    RefrescarBotones();
}

// True is passed as each default, so with the memory store only the flags that are false end up
// kept.
void UtilVex::WriteProperties(PropertyBag& propiedades) const {
    const platform::Value verdadero = platform::Value::fromBoolean(true);
    for (std::size_t i = 0; i < kComandos.size(); ++i) {
        propiedades.WriteProperty(QString::fromLatin1(kComandos[i].enabled),
                                  platform::Value::fromBoolean(enabled_[i]), verdadero);
        propiedades.WriteProperty(QString::fromLatin1(kComandos[i].guardado),
                                  platform::Value::fromBoolean(visible_[i]), verdadero);
    }
    propiedades.WriteProperty(QStringLiteral("ConTitulo"), platform::Value::fromBoolean(conTitulo_),
                              verdadero);
    propiedades.WriteProperty(QStringLiteral("Enabled"), platform::Value::fromBoolean(enabledProperty_),
                              verdadero);
}

// A button pressed: Nuevo turns Borrar off and Grabar or Cerrar turn it on again (the stored flag
// only, not a property write), then the host hears the command. Failures, the host's included,
// stop here.
void UtilVex::BotonPresionado(QAction* accion) {
    // The action text still carries the caption's leading blanks, so it goes through
    // nombreComando: "   Cerrar" gives "CERRAR".
    const QString nombre = nombreComando(accion->text());
    if (nombre == QStringLiteral("NUEVO"))
        enabled_[Borrar] = false;
    else if (nombre == QStringLiteral("GRABAR") || nombre == QStringLiteral("CERRAR"))
        enabled_[Borrar] = true;
    // The Borrar button is refreshed after every press, whichever command it was, so a change made
    // above shows at once.
    RefrescarBoton(kComandos[Borrar].id);
    platform::tryStep([this, &nombre] { Q_EMIT click(nombre); });
}

// Keys emit click directly rather than through BotonPresionado, so a key does not change the
// Borrar flag the way the Nuevo, Grabar and Cerrar buttons do. A disabled command leaves nombre
// empty, and nothing is emitted.
void UtilVex::KeyAnalisis(std::int16_t KeyCode) {
    QString nombre;
    switch (KeyCode) {
    // Escape prefers Cancelar and falls back to Cerrar only when Cancelar is disabled; with both
    // disabled it does nothing.
    case platform::keycode::Escape:
        if (enabled_[Cancelar])
            nombre = QStringLiteral("CANCELAR");
        else if (enabled_[Cerrar])
            nombre = QStringLiteral("CERRAR");
        break;
    case platform::keycode::F1 + 1:
        if (enabled_[Grabar])
            nombre = QStringLiteral("GRABAR");
        break;
    case platform::keycode::F1 + 2:
        if (enabled_[Nuevo])
            nombre = QStringLiteral("NUEVO");
        break;
    case platform::keycode::F1 + 3:
        if (enabled_[Reporte])
            nombre = QStringLiteral("REPORTE");
        break;
    case platform::keycode::F1 + 4:
        if (enabled_[Consultar])
            nombre = QStringLiteral("CONSULTAR");
        break;
    case platform::keycode::F1 + 5:
        if (enabled_[Planilla])
            nombre = QStringLiteral("PLANILLA");
        break;
    case platform::keycode::F1 + 9:
        if (enabled_[Borrar])
            nombre = QStringLiteral("BORRAR");
        break;
    default:
        break;
    }
    if (!nombre.isEmpty())
        Q_EMIT click(nombreComando(nombre));
}

// The bar's orientation is worked out again on each resize, after the base class has handled the
// event.
void UtilVex::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Acomodar();
}

// The bar lies along the top edge when the control is wider than tall, else along the left edge.
void UtilVex::Acomodar() {
    if (!barra_)
        return;
    // A tie counts as vertical: a 600x40 control gets a horizontal bar at the top, and a 40x40 one
    // gets a vertical bar at the left.
    const bool horizontal = width() > height();
    barra_->setOrientation(horizontal ? Qt::Horizontal : Qt::Vertical);
    if (auto* caja = qobject_cast<QBoxLayout*>(layout()))
        caja->setDirection(horizontal ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    layout()->setAlignment(barra_, horizontal ? Qt::AlignTop : Qt::AlignLeft);
}

} // namespace maintenance
