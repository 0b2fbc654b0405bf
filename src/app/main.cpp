// The vehicle-types program: the window "Tipos de Vehiculos" is its start object, and the program
// ends when the window closes.
#include "access/frm_acceso.h"
#include "data/db_dll.h"
#include "maintenance/frm_brelkato.h"
#include "platform/qt_operator_dialogs.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication aplicacion(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brelkato"));

    platform::QtOperatorDialogs dialogos;
    platform::setDialogs(&dialogos);
    acceso::DialogoConexionAcceso dialogoConexion;
    data::setDialogoConexion(&dialogoConexion);

    maintenance::FRMBrelkato ventana;
    ventana.Cargar();
    ventana.show();
    const int estado = QApplication::exec();
    data::setDialogoConexion(nullptr);
    platform::setDialogs(nullptr);
    return estado;
}
