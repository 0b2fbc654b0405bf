// The second baseline of the start-up timing: the window "Tipos de Vehiculos" itself, with its
// controls, toolbar and images, shown without start-up, sign-in or database. Against it, the
// program's time shows what start-up adds; against the bare window, what drawing this window costs.
#include "maintenance/frm_brelkato.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    maintenance::FRMBrelkato ventana;
    ventana.show();
    QTimer::singleShot(0, &ventana, [] {
        std::printf("LISTA %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()) * 1000000);
        std::fflush(stdout);
        // Ends without closing the window: closing it would write this run's exit to an access
        // log it never opened.
        QCoreApplication::exit(0);
    });
    return QApplication::exec();
}
