/*
 * Reads a SQL script from the Qt resources under :/database/<folder>/ and decodes it as UTF-8. The
 * two public functions only choose the folder, "sqlite" or "postgresql".
 */
#include "schema_scripts.h"

#include "admin_error.h"

#include <QFile>

namespace admin {

namespace {
QString script(const QString& folder, const QString& name) {
    QFile file(QStringLiteral(":/database/") + folder + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        throw AdminError(QStringLiteral("El programa no trae el guion %1.").arg(name));
    return QString::fromUtf8(file.readAll());
}
} // namespace

QString sqliteScript(const QString& name) {
    return script(QStringLiteral("sqlite"), name);
}

QString postgresqlScript(const QString& name) {
    return script(QStringLiteral("postgresql"), name);
}

} // namespace admin
