#include "conexiones_registradas.h"

#include "commonlib/utilidades.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/runtime_error.h"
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

namespace {
// A field as the connection file's readers take it back: a value holding a comma (a server
// written "host,port") goes between double quotes, as the suite's comma-separated input expects;
// any other value is written as it is. Values never hold a double quote.
QString campoDelArchivo(const QString& valor) {
    const QString limpio = trimBlanks(valor);
    return limpio.contains(u',') ? u'"' + limpio + u'"' : limpio;
}
} // namespace

QString LetrasNoAdmitidas(const QStringList& textos) {
    return platform::outsideWindows1252(textos.join(QString()));
}

QString AvisoLetrasNoAdmitidas(const QString& letras) {
    QStringList nombradas;
    for (const uint letra : letras.toUcs4())
        nombradas << QString::fromUcs4(reinterpret_cast<const char32_t*>(&letra), 1);
    return QStringLiteral("No se puede registrar la conexion: el archivo BASES.TXT no admite ") +
           (nombradas.size() == 1 ? QStringLiteral("la letra ") : QStringLiteral("las letras ")) +
           nombradas.join(QStringLiteral(" ")) +
           QStringLiteral(". Use un nombre de base de datos y de servidor sin ellas.");
}

void AgregarConexion(const QString& Nombre, const QString& Base, const QString& Usuario, const QString& Clave,
                     const QString& Servidor) {
    if (const QString letras = LetrasNoAdmitidas({Nombre, Base, Usuario, Servidor}); !letras.isEmpty())
        throw platform::RuntimeError(platform::errors::InvalidProcedureCall, AvisoLetrasNoAdmitidas(letras));
    if (trimBlanks(RutaConexiones()).isEmpty())
        RutaConexiones() = ArchivoConexiones();
    const QString archivo = RutaConexiones();
    QString ultimo;
    if (platform::fileExists(archivo))
        ultimo = platform::readAllText(archivo).split(QStringLiteral("\r\n")).last();
    const QString cifrada = commonlib::Utilidades().Encriptar(Clave);
    const QString registro = campoDelArchivo(Nombre) + u',' + campoDelArchivo(Base) + u',' +
                             campoDelArchivo(Usuario) + u',' + campoDelArchivo(cifrada) + u',' +
                             campoDelArchivo(Servidor);
    platform::appendTextLine(archivo,
                             (trimBlanks(ultimo).isEmpty() ? QString() : QStringLiteral("\r")) + registro);
}

} // namespace acceso
