// brelkato-admin: administrator's tool for the vehicle-types program. Creates demo databases and
// adds or changes users; see admin::usageText().
#include "commands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return admin::runCommand(arguments, out, err);
}
