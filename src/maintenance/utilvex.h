#pragma once

#include "commonlib/archivo_ini.h"
#include "commonlib/equipo.h"
#include "platform/value.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

class QAction;
class QToolBar;
class QToolButton;

namespace maintenance {

class PropertyBag;

// The maintenance windows' toolbar: one bar, "Standard", with eight fixed commands. Each command
// has an enabled and a visible flag; function keys and Escape run the same commands as the
// buttons; the chosen command reaches the host through the single signal `click`, carrying the
// command word in capitals ("NUEVO", "BORRAR", "REPORTE", "CONSULTAR", "PLANILLA", "CANCELAR",
// "GRABAR", "CERRAR"). The control knows nothing about tables or records.
class UtilVex : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Theme READ Theme WRITE setTheme)
    Q_PROPERTY(bool NuevoEnabled READ NuevoEnabled WRITE setNuevoEnabled)
    Q_PROPERTY(bool BorrarEnabled READ BorrarEnabled WRITE setBorrarEnabled)
    Q_PROPERTY(bool ReporteEnabled READ ReporteEnabled WRITE setReporteEnabled)
    Q_PROPERTY(bool ConsultaEnabled READ ConsultaEnabled WRITE setConsultaEnabled)
    Q_PROPERTY(bool PlanillaEnabled READ PlanillaEnabled WRITE setPlanillaEnabled)
    Q_PROPERTY(bool CancelarEnabled READ CancelarEnabled WRITE setCancelarEnabled)
    Q_PROPERTY(bool GrabarEnabled READ GrabarEnabled WRITE setGrabarEnabled)
    Q_PROPERTY(bool CerrarEnabled READ CerrarEnabled WRITE setCerrarEnabled)
    Q_PROPERTY(bool NuevoVisible READ NuevoVisible WRITE setNuevoVisible)
    Q_PROPERTY(bool ConTitulo READ ConTitulo WRITE setConTitulo)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledProperty)
    Q_PROPERTY(bool BorrarVisible READ BorrarVisible WRITE setBorrarVisible)
    Q_PROPERTY(bool ReporteVisible READ ReporteVisible WRITE setReporteVisible)
    Q_PROPERTY(bool consultarVisible READ consultarVisible WRITE setConsultarVisible)
    Q_PROPERTY(bool PlanillaVisible READ PlanillaVisible WRITE setPlanillaVisible)
    Q_PROPERTY(bool CancelarVisible READ CancelarVisible WRITE setCancelarVisible)
    Q_PROPERTY(bool GrabarVisible READ GrabarVisible WRITE setGrabarVisible)
    Q_PROPERTY(bool CerrarVisible READ CerrarVisible WRITE setCerrarVisible)

public:
    // The commands in button order, left to right.
    enum Comando { Nuevo, Borrar, Reporte, Consultar, Planilla, Cancelar, Grabar, Cerrar };
    static constexpr int CantidadComandos = 8;

    // Creates the control: the bar is built, then the host's stored properties (when given) are
    // read, so flags the design set to false come back false.
    explicit UtilVex(QWidget* parent = nullptr, const PropertyBag* propiedades = nullptr);
    ~UtilVex() override;

    // Builds the bar again and sets every flag back to true.
    void ActualizarBotones();
    // Turns a key code into its command: Escape is "CANCELAR" while Cancelar is enabled, else
    // "CERRAR" while Cerrar is enabled; F2 "GRABAR", F3 "NUEVO", F4 "REPORTE", F5 "CONSULTAR",
    // F6 "PLANILLA", F10 "BORRAR", each while its command is enabled. Other keys do nothing.
    void KeyAnalisis(std::int16_t KeyCode);

    // The host's property store. Read at creation; the host writes when it saves its design.
    void ReadProperties(const PropertyBag& propiedades);
    void WriteProperties(PropertyBag& propiedades) const;

    // 0, 1 or 2; any other value stores 0. Stored only.
    std::int16_t Theme() const { return theme_; }
    void setTheme(std::int16_t New_Theme);

    bool NuevoEnabled() const { return enabled_[Nuevo]; }
    bool BorrarEnabled() const { return enabled_[Borrar]; }
    bool ReporteEnabled() const { return enabled_[Reporte]; }
    bool ConsultaEnabled() const { return enabled_[Consultar]; }
    bool PlanillaEnabled() const { return enabled_[Planilla]; }
    bool CancelarEnabled() const { return enabled_[Cancelar]; }
    bool GrabarEnabled() const { return enabled_[Grabar]; }
    bool CerrarEnabled() const { return enabled_[Cerrar]; }
    void setNuevoEnabled(bool valor) { setEnabledFlag(Nuevo, valor); }
    void setBorrarEnabled(bool valor) { setEnabledFlag(Borrar, valor); }
    void setReporteEnabled(bool valor) { setEnabledFlag(Reporte, valor); }
    void setConsultaEnabled(bool valor) { setEnabledFlag(Consultar, valor); }
    void setPlanillaEnabled(bool valor) { setEnabledFlag(Planilla, valor); }
    void setCancelarEnabled(bool valor) { setEnabledFlag(Cancelar, valor); }
    void setGrabarEnabled(bool valor) { setEnabledFlag(Grabar, valor); }
    void setCerrarEnabled(bool valor) { setEnabledFlag(Cerrar, valor); }

    bool NuevoVisible() const { return visible_[Nuevo]; }
    bool BorrarVisible() const { return visible_[Borrar]; }
    bool ReporteVisible() const { return visible_[Reporte]; }
    bool consultarVisible() const { return visible_[Consultar]; }
    bool PlanillaVisible() const { return visible_[Planilla]; }
    bool CancelarVisible() const { return visible_[Cancelar]; }
    bool GrabarVisible() const { return visible_[Grabar]; }
    bool CerrarVisible() const { return visible_[Cerrar]; }
    void setNuevoVisible(bool valor) { setVisibleFlag(Nuevo, valor); }
    void setBorrarVisible(bool valor) { setVisibleFlag(Borrar, valor); }
    void setReporteVisible(bool valor) { setVisibleFlag(Reporte, valor); }
    void setConsultarVisible(bool valor) { setVisibleFlag(Consultar, valor); }
    void setPlanillaVisible(bool valor) { setVisibleFlag(Planilla, valor); }
    void setCancelarVisible(bool valor) { setVisibleFlag(Cancelar, valor); }
    void setGrabarVisible(bool valor) { setVisibleFlag(Grabar, valor); }
    void setCerrarVisible(bool valor) { setVisibleFlag(Cerrar, valor); }

    // Captions under the buttons (true) or images only (false).
    bool ConTitulo() const { return conTitulo_; }
    void setConTitulo(bool valor);
    // Stored and persisted only: it does not disable the control (QWidget::setEnabled does).
    bool Enabled() const { return enabledProperty_; }
    void setEnabledProperty(bool valor);

    // The flags as tagged values, as the host's code may hand them: the value is converted to a
    // boolean (a text that is no boolean raises the type-mismatch error).
    void setEnabledFlag(Comando comando, const platform::Value& valor) {
        setEnabledFlag(comando, valor.toBoolean());
    }
    void setVisibleFlag(Comando comando, const platform::Value& valor) {
        setVisibleFlag(comando, valor.toBoolean());
    }
    void setEnabledFlag(Comando comando, bool valor);
    void setVisibleFlag(Comando comando, bool valor);
    bool enabledFlag(Comando comando) const { return enabled_[comando]; }
    bool visibleFlag(Comando comando) const { return visible_[comando]; }

    // The bar, its button of a command, and the bitmap file chosen for the images (its full path,
    // whether or not it could be loaded).
    QToolBar* barra() const { return barra_; }
    QToolButton* boton(Comando comando) const;
    const QString& archivoImagenes() const { return archivoImagenes_; }

    // The bitmap file for a style value read from the INI file; the comparison is exact.
    static QString ArchivoImagenesPorEstilo(const QString& estilo);
    // The style value of the INI file "qm731xa.ini": section = the workstation user in capitals
    // followed by "Styles", key "Styles", "1" when missing.
    QString LeerEstilo() const;

Q_SIGNALS:
    // The command chosen by a button or a key.
    void click(const QString& BTag);
    // A property was written (its name as declared), for the host's property store.
    void PropertyChanged(const QString& nombre);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Inicializar();
    void CrearBarra();
    void CargarImagenes();
    void RefrescarBoton(int id);
    void RefrescarBotones();
    void BotonPresionado(QAction* accion);
    void Disparar(const QString& nombre);
    void Acomodar();

    std::array<bool, CantidadComandos> enabled_{};
    std::array<bool, CantidadComandos> visible_{};
    bool conTitulo_ = true;
    bool enabledProperty_ = true;
    std::int16_t theme_ = 0;
    QToolBar* barra_ = nullptr;
    QString archivoImagenes_;
    commonlib::ArchivoIni archivoIni_;
    commonlib::Equipo equipo_;
};

} // namespace maintenance
