#include "mascaras_consultas.h"

#include "platform/files.h"
#include "platform/runtime_error.h"
#include "platform/text_rules.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace services {

namespace {

// The record layout of the query-mask file: Encabezado, Origen, ListaCampos, Filtro and the mark.
constexpr int LargoEncabezado = 100;
constexpr int LargoOrigen = 100;
constexpr int LargoListaCampos = 500;
constexpr int LargoFiltro = 500;
constexpr int LargoRegistro = LargoEncabezado + LargoOrigen + LargoListaCampos + LargoFiltro + 2;

struct MascaraPorDefecto {
    const char* encabezado;
    const char* origen;
    const char* listaCampos;
};

// Encabezado, Origen and ListaCampos of each default record, in file order.
constexpr MascaraPorDefecto mascaras[] = {
    {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"},
    {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"},
    {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"},
    {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"},
    {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"},
    {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"},
    {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"},
    {"CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|"},
    {"TAREAS", "V_TA_Tareas  ", "|Descripcion|IdTarea| "},
    {"UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|"},
    {"DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|"},
};

// A fixed-length field: left-aligned, padded with blanks, cut to its length.
QByteArray campo(const QString& texto, int largo) {
    QByteArray bytes = platform::encodeWindows1252(texto).left(largo);
    bytes.append(largo - bytes.size(), ' ');
    return bytes;
}

} // namespace

void CrearMascarasConsultas(const QString& RutaMascaraConsultas) {
    const QString ruta = platform::resolveCaseBlind(RutaMascaraConsultas);
    // The whole records the file already holds stay; the defaults go after them (a short tail
    // left by an earlier failure is overwritten).
    QByteArray contenido;
    if (platform::fileExists(ruta)) {
        const platform::RecordFile existente(ruta, LargoRegistro);
        for (qint64 numero = 1; numero <= existente.recordCount(); ++numero)
            contenido += existente.read(numero).value_or(QByteArray());
    }
    for (const MascaraPorDefecto& mascara : mascaras) {
        contenido += campo(platform::trimBlanks(QString::fromLatin1(mascara.encabezado)), LargoEncabezado);
        contenido += campo(QString::fromLatin1(mascara.origen), LargoOrigen); // written as it is
        contenido += campo(platform::trimBlanks(QString::fromLatin1(mascara.listaCampos)), LargoListaCampos);
        contenido += campo(platform::trimBlanks(QString()), LargoFiltro);
        contenido += "\r\n";
    }
    // Written whole under a temporary name and put in place by one rename: a crash or a full
    // disk leaves either the old file (or none, which the next start writes again) or the new one,
    // never a partial file.
    const QFileInfo destino(ruta);
    QString temporal = destino.completeBaseName() + QStringLiteral(".AUX");
    if (platform::equalsNoCase(temporal, destino.fileName()))
        temporal = destino.fileName() + QStringLiteral(".AUX");
    temporal = platform::resolveCaseBlind(destino.dir().filePath(temporal));
    const auto fallo = [&](const QString& descripcion) {
        QFile::remove(temporal);
        return platform::RuntimeError(platform::errors::PathFileAccessError, descripcion,
                                      QStringLiteral("CrearMascarasConsultas"));
    };
    QFile archivo(temporal);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw fallo(archivo.errorString());
    if (archivo.write(contenido) != contenido.size() || !archivo.flush()) {
        const QString descripcion = archivo.errorString();
        archivo.close();
        throw fallo(descripcion);
    }
    archivo.close();
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporal.toStdWString()),
                            std::filesystem::path(ruta.toStdWString()), error);
    if (error)
        throw fallo(QString::fromStdString(error.message()));
}

} // namespace services
