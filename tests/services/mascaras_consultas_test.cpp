/*
 * Tests CrearMascarasConsultas, which writes the query-mask file as fixed-width records. Each
 * record is 100 bytes of heading, 100 of source, 500 of field list and 500 blank bytes, plus CRLF,
 * 1202 bytes in all, so the eleven defaults make 13222 bytes. The file is written through a
 * temporary CONSULTAS.AUX beside it. A failed write leaves no mask file, and an existing file in
 * any letter case is extended after its last whole record.
 */
#include "services/mascaras_consultas.h"

#include "platform/runtime_error.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace services;

namespace {

QByteArray leer(const QString& ruta) {
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

// Pads texto with blanks up to largo bytes.
QByteArray campo(const char* texto, int largo) {
    QByteArray bytes(texto);
    bytes.append(largo - bytes.size(), ' ');
    return bytes;
}

// One record of the query-mask file, as the query engine reads it.
QByteArray registro(const char* encabezado, const char* origen, const char* campos) {
    // 100 + 100 + 500 + 500 + 2 = 1202 bytes.
    return campo(encabezado, 100) + campo(origen, 100) + campo(campos, 500) + campo("", 500) + "\r\n";
}

} // namespace

TEST(MascarasConsultas, ANewFileGetsTheElevenDefaultRecordsByteForByte) {
    testing_support::TempFolder carpeta;
    const QString ruta = carpeta.file(QStringLiteral("consultas.dvn"));
    CrearMascarasConsultas(ruta);
    const QByteArray esperado =
        registro("ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|") +
        registro("CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|") +
        registro("PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|") +
        registro("CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|") +
        registro("VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|") +
        registro("TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|") +
        registro("MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|") +
        registro("CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|") +
        registro("TAREAS", "V_TA_Tareas  ", "|Descripcion|IdTarea|") +
        registro("UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|") +
        registro("DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|");
    const QByteArray escrito = leer(ruta);
    EXPECT_EQ(escrito.size(), 13222);
    EXPECT_EQ(escrito, esperado);
    // The ninth record starts at 8 × 1202 = 9616.
    const QByteArray noveno = escrito.mid(8 * 1202, 1202);
    EXPECT_EQ(noveno.mid(100, 14), QByteArray("V_TA_Tareas   "));
    EXPECT_EQ(noveno.mid(200, 22), QByteArray("|Descripcion|IdTarea| ")) << "the list's own blank is trimmed";
}

TEST(MascarasConsultas, RecordsGoAfterTheLastWholeRecordOfTheFileFoundInAnyLetterCase) {
    testing_support::TempFolder carpeta;
    const QString ruta = carpeta.file(QStringLiteral("CONSULTAS.DVN"));
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    const QByteArray propio = registro("BRELKATO", "BRELKATO", "|codigo|descripcion|");
    // One whole record and then a 5-byte tail that is not a whole record.
    archivo.write(propio + QByteArray("resto"));
    archivo.close();
    CrearMascarasConsultas(carpeta.file(QStringLiteral("consultas.dvn")));
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files).size(), 1) << "one file, whatever the letter case";
    const QByteArray escrito = leer(ruta);
    // The kept record plus eleven defaults: 12 × 1202 = 14424 bytes, with "resto" overwritten.
    EXPECT_EQ(escrito.size(), 12 * 1202);
    EXPECT_EQ(escrito.left(1202), propio);
    EXPECT_EQ(escrito.mid(1202, 9), QByteArray("ARTICULOS")) << "the short tail is overwritten";
}

TEST(MascarasConsultas, AFailedWriteLeavesNoPartialFile) {
    testing_support::TempFolder carpeta;
    const QString ruta = carpeta.file(QStringLiteral("CONSULTAS.DVN"));
    // The temporary name is taken by a folder: the write fails before anything reaches the file.
    ASSERT_TRUE(QDir(carpeta.path()).mkdir(QStringLiteral("CONSULTAS.AUX")));
    try {
        CrearMascarasConsultas(ruta);
        ADD_FAILURE() << "the failure was not reported";
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.Number, platform::errors::PathFileAccessError);
    }
    // The failure is reported as PathFileAccessError and no CONSULTAS.DVN exists.
    EXPECT_FALSE(QFile::exists(ruta)) << "no partial file for the next start to take as complete";

    // A stale temporary file of an earlier failed start is replaced, and only the mask file stays.
    ASSERT_TRUE(QDir(carpeta.path()).rmdir(QStringLiteral("CONSULTAS.AUX")));
    QFile viejo(carpeta.file(QStringLiteral("CONSULTAS.AUX")));
    ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
    viejo.write("resto de un arranque anterior");
    viejo.close();
    CrearMascarasConsultas(ruta);
    EXPECT_EQ(leer(ruta).size(), 13222);
    // The stale CONSULTAS.AUX is not left beside the finished file.
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files), QStringList{QStringLiteral("CONSULTAS.DVN")});
}
