#pragma once

#include "data/db_dll.h"

#include "platform/value.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace acceso {

// The modal dialog "Control de Acceso": the operator names server, database, user and password
// when the program cannot sign in on its own, picks one of the workstation's registered
// connections, registers the current one or makes a desktop shortcut to the program.
class frmAcceso : public QDialog {
    Q_OBJECT

public:
    explicit frmAcceso(QWidget* parent = nullptr);

    QLineEdit* TxtUserId;
    QLineEdit* TxtUserPassword;
    QLineEdit* TxtDbName;
    QLineEdit* TxtServidor;
    QLineEdit* TxtPuerto;
    QComboBox* CboPlataformaDB;
    QListWidget* lstBases;
    QPushButton* bcAceptar;
    QPushButton* bcCancelar;
    QPushButton* CmdRegistrar;
    QPushButton* CmdLineaComando;
    QLabel* Label8;

    // True when the dialog was closed with Conectar.
    bool Aceptar = false;
    QString ArchivoBases;
    // The selected registered connection.
    QString Servidor;
    QString Base;
    QString Usuario;
    QString Clave;
    platform::Value Puerto;

    void llenarlist();
    void DatosBase(const QString& Nombre);
    void AsignarDatosBase();
    void MensajeInicial(QLineEdit* ObjTxt);
    void RegistrarBases();
    bool ExisteBaseDeDatos(const QString& Servidor, const QString& Dbname, const QString& Usuario,
                           const QString& Password, const QString& Proveedor);

    // The actions of the buttons.
    void Conectar();
    void Cancelar();
    void Registrar();
    void CrearAccesoDirecto();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override { Cancelar(); }

private:
    void construir();
    bool ajustandoPista_ = false;
};

// The process-wide instance, loaded on first use; Descargar unloads it (the next use loads it
// again, running its load handler).
frmAcceso& frmAccesoCargado();
void DescargarfrmAcceso();

// The connection dialog data access asks for parameters through: fills the access dialog with
// what was tried, shows it and reads back the boxes and the platform; the dialog is unloaded
// afterwards.
class DialogoConexionAcceso final : public data::DialogoConexion {
public:
    bool Mostrar(data::ParametrosConexion& datos) override;
    void Ocultar() override;
};

// The desktop shortcut to the program: a ".desktop" launcher on Linux desktops, named after the
// program and pointing at the executable in the application folder. Gives its path.
QString CrearLanzadorEscritorio(const QString& carpetaEscritorio);

} // namespace acceso
