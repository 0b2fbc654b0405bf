/*
 * Tells whether a database path lives on a network file system and builds the operator's refusal
 * message. networkFileSystemOf resolves the path, or its folder when the file does not exist yet,
 * and then asks the platform. On Windows a UNC path or a drive the system reports as remote counts
 * as SMB. On Linux the statfs type number goes through networkFileSystemName, and on other systems
 * nothing is found.
 */
#include "network_share.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(Q_OS_LINUX)
#include <sys/vfs.h>
#endif

namespace ado::sqlite {

// Only these four type values give a name; any other value gives empty text.
QString networkFileSystemName(unsigned long fileSystemType) {
    // The magic numbers of statfs(2).
    switch (fileSystemType) {
    case 0x6969UL:
        return QStringLiteral("NFS");
    case 0x517BUL:
        return QStringLiteral("SMB");
    case 0xFF534D42UL:
        return QStringLiteral("CIFS");
    case 0xFE534D42UL:
        return QStringLiteral("SMB2");
    default:
        return {};
    }
}

QString networkFileSystemOf(const QString& path) {
    const QFileInfo file(path);
    // The folder of a file not created yet still tells the file system it will be written to.
    const QString probed = file.exists() ? file.absoluteFilePath() : file.absolutePath();
#if defined(Q_OS_WIN)
    const QString native = QDir::toNativeSeparators(probed);
    if (native.startsWith(QLatin1String("\\\\")))
        return QStringLiteral("SMB");
    // The first three characters form a drive root such as "C:\", which GetDriveTypeW expects.
    const std::wstring root = native.left(3).toStdWString();
    return GetDriveTypeW(root.c_str()) == DRIVE_REMOTE ? QStringLiteral("SMB") : QString();
#elif defined(Q_OS_LINUX)
    struct statfs facts {};
    // When statfs fails, the path is treated as local.
    if (statfs(QFile::encodeName(probed).constData(), &facts) != 0)
        return {};
    return networkFileSystemName(static_cast<unsigned long>(facts.f_type));
#else
    Q_UNUSED(probed);
    return {};
#endif
}

QString networkShareMessage(const QString& path, const QString& fileSystem) {
    // The text is Spanish. The path appears with the platform's separators as %1, and the file
    // system name as %2.
    return QStringLiteral(
               "La base de datos '%1' está en una carpeta de red (%2). Un archivo SQLite compartido por "
               "la red se daña cuando lo abren dos puestos, por eso no se abre. Para trabajar desde "
               "varios puestos use un servidor PostgreSQL (README, \"Pointing it at PostgreSQL\"); "
               "para un solo puesto, copie la base a un disco de este equipo.")
        .arg(QDir::toNativeSeparators(path), fileSystem);
}

} // namespace ado::sqlite
