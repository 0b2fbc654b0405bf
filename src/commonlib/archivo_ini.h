#pragma once

#include <QString>

namespace commonlib {

// Reads the suite's INI files: "[section]" lines and "key=value" lines in Windows-1252; sections
// and keys are found without regard to letter case; lines starting with ";" are comments.
class ArchivoIni {
public:
    // The value stored under the key in the section, blanks around it removed and one pair of
    // surrounding double quotes dropped; `defecto` when the file, the section or the key is
    // missing. A file name without a folder is looked for first in the user's configuration folder
    // (platform::userConfigFolder(), ~/.config/brelkato), then in the application folder: the
    // first file that holds the key gives its value.
    QString LeerIni(const QString& archivo, const QString& seccion, const QString& clave,
                    const QString& defecto) const;
};

} // namespace commonlib
