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

    // Opens the boxes on a server value: the platform it names, and for a PostgreSQL server its
    // host in the server box and its port in the port box.
    void MostrarServidor(const QString& valor);
    // The server value the platform and the boxes name (see ValorDelServidor); the value given to
    // MostrarServidor while its boxes are as it left them.
    QString ValorServidor() const;

    // The actions of the buttons.
    void Conectar();
    void Cancelar();
    void Registrar();
    void CrearAccesoDirecto();

    // Whether the dialog is being shown modally now: its buttons' actions may be running, and
    // they use it until they end.
    bool enUso() const { return enUso_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override { Cancelar(); }

private:
    friend int MostrarAcceso(frmAcceso& dialogo);
    void construir();
    void plataformaElegida(int indice);
    QString servidorDado_;
    bool ajustandoPista_ = false;
    bool enUso_ = false;
    bool centrado_ = false;
};

// Shows the dialog modally through the operator dialogs and gives the result code; meanwhile it
// is in use. Every caller shows it through here.
int MostrarAcceso(frmAcceso& dialogo);

// The process-wide instance, loaded on first use, owned here; Descargar unloads it (the next use
// loads it again, running its load handler). An instance in use is never unloaded under its
// actions: Descargar leaves it, and the program unloads it before it ends.
frmAcceso& frmAccesoCargado();
void DescargarfrmAcceso();

// The connection dialog data access asks for parameters through: fills the access dialog with
// what was tried, shows it and reads back the boxes and the platform; the dialog is unloaded
// afterwards. Asked while the dialog is in use (its Registrar connecting with what was typed,
// and the operator choosing to try again), it shows a dialog of its own over it, which lives
// only for that question, and leaves the one in use as it is.
class DialogoConexionAcceso final : public data::DialogoConexion {
public:
    bool Mostrar(data::ParametrosConexion& datos) override;
    void Ocultar() override;
};

// The desktop shortcut to the program: a ".desktop" launcher, named after the program, that runs
// the program's executable (wherever BRELKATO_HOME points the application folder) and shows the
// program's icon beside it. Gives its path.
QString CrearLanzadorEscritorio(const QString& carpetaEscritorio);

} // namespace acceso
