#include "equipo.h"

#include "platform/process.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

namespace commonlib {

QString Equipo::NombreEquipo() const {
    return QSysInfo::machineHostName();
}

QString Equipo::NombreUsuarioEquipo() const {
    for (const char* variable : {"USERNAME", "USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    if (const passwd* entry = getpwuid(getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return {};
}

QString Equipo::CarpetaPorDefecto() const {
    return platform::withTrailingSeparator(QDir::homePath());
}

bool Equipo::AbrirConShell(long, const QString&, const QString& archivo, const QString& parametros,
                           const QString& carpeta, int) const {
    QString target = archivo;
    if (target.size() >= 2 && target.startsWith(u'"') && target.endsWith(u'"'))
        target = target.mid(1, target.size() - 2);
    if (target.isEmpty())
        return false;
    const bool isAddress =
        target.contains(QStringLiteral("://")) || target.startsWith(QStringLiteral("mailto:"));
    const QString argument =
        isAddress ? target : QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()).toString();
    QStringList arguments{argument};
    if (!parametros.isEmpty())
        arguments << QProcess::splitCommand(parametros);
    return QProcess::startDetached(QStringLiteral("xdg-open"), arguments, carpeta);
}

} // namespace commonlib
