#include "archivo_ini.h"

#include "platform/files.h"
#include "platform/process.h"
#include "platform/runtime_error.h"
#include "platform/text_rules.h"

#include <QFileInfo>

#include <optional>

namespace commonlib {

namespace {
// The files looked in, in order: a name with a folder is that file alone; a bare name is first the
// user's own copy in their configuration folder, then the application folder's, so a user of a
// shared install can set what the install's file does not.
QStringList iniPaths(const QString& archivo) {
    if (archivo.contains(u'/') || archivo.contains(u'\\'))
        return {archivo};
    return {platform::userConfigFolder() + archivo, platform::applicationFolder() + archivo};
}

QString withoutQuotes(const QString& value) {
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

// The key's value in one file; nothing when the file, the section or the key is missing or the
// file cannot be read.
std::optional<QString> valueInFile(const QString& path, const QString& seccion, const QString& clave) {
    if (!platform::fileExists(path))
        return std::nullopt;
    QStringList lines;
    try {
        lines = platform::readTextLines(path);
    } catch (const platform::RuntimeError&) {
        return std::nullopt;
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
    return std::nullopt;
}
} // namespace

QString ArchivoIni::LeerIni(const QString& archivo, const QString& seccion, const QString& clave,
                            const QString& defecto) const {
    for (const QString& path : iniPaths(archivo)) {
        if (const std::optional<QString> value = valueInFile(path, seccion, clave))
            return *value;
    }
    return defecto;
}

} // namespace commonlib
