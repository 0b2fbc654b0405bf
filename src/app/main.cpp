// The vehicle-types program: the window "Tipos de Vehiculos" is its start object, and the program
// ends when the window closes.
#include "access/frm_acceso.h"
#include "data/db_dll.h"
#include "maintenance/frm_brelkato.h"
#include "platform/qt_operator_dialogs.h"
#include "query/lib_cls_cons3.h"
#include "traducciones_qt.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// "--version" and "--help", alone on the command line, answer in one line before any window or
// database is touched; any other text is the launch text.
bool answeredQuestion(int argc, char** argv) {
    if (argc != 2)
        return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("brelkato %s\n", BRELKATO_VERSION);
        return true;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::printf("Uso: brelkato [TEXTO DE INICIO], por ejemplo brelkato "
                    "\"@Server=sqlite;@DbName=brelkato.db;@Usuario=ADMIN;@Password=admin;\" "
                    "(sin texto pide la conexion; brelkato-admin demo crea la base de demostracion e imprime "
                    "su texto de inicio)\n");
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (answeredQuestion(argc, argv))
        return 0;
    QApplication aplicacion(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brelkato"));
    // Qt's own dialogs in the language of the locale (LANG, LC_MESSAGES), as the program's texts.
    app::CargarTraduccionesQt(aplicacion);

    platform::QtOperatorDialogs dialogos;
    platform::setDialogs(&dialogos);
    acceso::DialogoConexionAcceso dialogoConexion;
    data::setDialogoConexion(&dialogoConexion);

    // Consultar picks rows through the query engine and its list window.
    maintenance::FRMBrelkato::setConsultaTabla(&query::ConsultarTabla);

    maintenance::FRMBrelkato ventana;
    ventana.Cargar();
    ventana.show();
    // For timing the start-up: the moment the window is ready is written out (nanoseconds of the
    // system clock) and the window closes itself.
    if (qEnvironmentVariableIsSet("BRELKATO_CERRAR_AL_ESTAR_LISTA"))
        QTimer::singleShot(0, &ventana, [&ventana] {
            std::printf("LISTA %lld\n",
                        static_cast<long long>(QDateTime::currentMSecsSinceEpoch()) * 1000000);
            std::fflush(stdout);
            ventana.close();
        });
    const int estado = QApplication::exec();
    // The access dialog start-up left loaded goes with the application, not after it.
    acceso::DescargarfrmAcceso();
    data::setDialogoConexion(nullptr);
    platform::setDialogs(nullptr);
    return estado;
}
