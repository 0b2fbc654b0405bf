#include "mascaras_consultas.h"

#include "platform/files.h"
#include "platform/text_rules.h"

#include <QByteArray>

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
    platform::RecordFile archivo(platform::resolveCaseBlind(RutaMascaraConsultas), LargoRegistro);
    for (const MascaraPorDefecto& mascara : mascaras) {
        QByteArray registro;
        registro += campo(platform::trimBlanks(QString::fromLatin1(mascara.encabezado)), LargoEncabezado);
        registro += campo(QString::fromLatin1(mascara.origen), LargoOrigen); // written as it is
        registro += campo(platform::trimBlanks(QString::fromLatin1(mascara.listaCampos)), LargoListaCampos);
        registro += campo(platform::trimBlanks(QString()), LargoFiltro);
        registro += "\r\n";
        // After the last whole record, so a new file receives records 1 to 11.
        archivo.write(archivo.recordCount() + 1, registro);
    }
}

} // namespace services
