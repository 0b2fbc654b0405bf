#include "archivo_ini.h"

#include "platform/files.h"
#include "platform/process.h"
#include "platform/runtime_error.h"
#include "platform/text_rules.h"

#include <QFileInfo>

namespace commonlib {

namespace {
QString iniPath(const QString& archivo) {
    if (archivo.contains(u'/') || archivo.contains(u'\\'))
        return archivo;
    return platform::applicationFolder() + archivo;
}

QString withoutQuotes(const QString& value) {
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}
} // namespace

QString ArchivoIni::LeerIni(const QString& archivo, const QString& seccion, const QString& clave,
                            const QString& defecto) const {
    const QString path = iniPath(archivo);
    if (!platform::fileExists(path))
        return defecto;
    QStringList lines;
    try {
        lines = platform::readTextLines(path);
    } catch (const platform::RuntimeError&) {
        return defecto;
    }
    const QString wantedSection = platform::trimBlanks(seccion);
    const QString wantedKey = platform::trimBlanks(clave);
    bool inSection = false;
    for (const QString& raw : lines) {
        const QString line = platform::trimBlanks(QString(raw).replace(u'\t', u' '));
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const QString name = platform::trimBlanks(line.mid(1, close < 0 ? -1 : close - 1));
            inSection = platform::equalsNoCase(name, wantedSection);
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        if (platform::equalsNoCase(platform::trimBlanks(line.left(equals)), wantedKey))
            return withoutQuotes(platform::trimBlanks(line.mid(equals + 1)));
    }
    return defecto;
}

} // namespace commonlib
