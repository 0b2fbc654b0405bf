#include "schema_scripts.h"

#include "admin_error.h"

#include <QFile>

namespace admin {

QString sqliteScript(const QString& name) {
    QFile file(QStringLiteral(":/database/sqlite/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw AdminError(QStringLiteral("El programa no trae el guion %1.").arg(name));
    return QString::fromUtf8(file.readAll());
}

} // namespace admin
