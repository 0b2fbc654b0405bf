#include "conexiones_registradas.h"

#include "commonlib/utilidades.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_rules.h"

namespace acceso {

using platform::trimBlanks;

QString ArchivoConexiones() {
    return platform::dataFile(QStringLiteral("BASES.TXT"));
}

QString& RutaConexiones() {
    static QString ruta;
    return ruta;
}

std::vector<ConexionRegistrada> LeerConexiones(const QString& archivo) {
    std::vector<ConexionRegistrada> conexiones;
    if (!platform::fileExists(archivo))
        return conexiones;
    for (const QString& linea : platform::readTextLines(archivo)) {
        // A lone carriage return separates a record appended to a file without a final line break.
        for (const QString& registro : linea.split(u'\r')) {
            QStringList campos = platform::splitCommaFields(registro);
            while (campos.size() < 5)
                campos << QString();
            conexiones.push_back({campos[0], campos[1], campos[2], campos[3], campos[4]});
        }
    }
    return conexiones;
}

void AgregarConexion(const QString& Nombre, const QString& Base, const QString& Usuario, const QString& Clave,
                     const QString& Servidor) {
    if (trimBlanks(RutaConexiones()).isEmpty())
        RutaConexiones() = ArchivoConexiones();
    const QString archivo = RutaConexiones();
    QString ultimo;
    if (platform::fileExists(archivo))
        ultimo = platform::readAllText(archivo).split(QStringLiteral("\r\n")).last();
    const QString cifrada = commonlib::Utilidades().Encriptar(Clave);
    const QString registro = trimBlanks(Nombre) + u',' + trimBlanks(Base) + u',' + trimBlanks(Usuario) +
                             u',' + trimBlanks(cifrada) + u',' + trimBlanks(Servidor);
    platform::appendTextLine(archivo,
                             (trimBlanks(ultimo).isEmpty() ? QString() : QStringLiteral("\r")) + registro);
}

} // namespace acceso
