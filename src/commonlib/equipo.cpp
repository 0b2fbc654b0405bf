/*
 * Answers workstation questions through Qt and the platform layer, and opens files with the
 * desktop's associated program.
 */
#include "equipo.h"

#include "platform/process.h"
#include "platform/shell.h"

#include <QDir>
#include <QSysInfo>

namespace commonlib {

QString Equipo::NombreEquipo() const {
    return QSysInfo::machineHostName();
}

QString Equipo::NombreUsuarioEquipo() const {
    return platform::signedOnUserName();
}

QString Equipo::CarpetaPorDefecto() const {
    return platform::withTrailingSeparator(QDir::homePath());
}

bool Equipo::AbrirConShell(long, const QString&, const QString& archivo, const QString& parametros,
                           const QString& carpeta, int) const {
    QString target = archivo;
    // Only one pair of surrounding quotes is removed: "\"a b.pdf\"" becomes a b.pdf. The window,
    // verb and show mode are not passed on.
    if (target.size() >= 2 && target.startsWith(u'"') && target.endsWith(u'"'))
        target = target.mid(1, target.size() - 2);
    return platform::openWithDesktop(target, parametros, carpeta);
}

} // namespace commonlib
