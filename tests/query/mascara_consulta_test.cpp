// The query-mask file "CONSULTAS.DVN": fixed 1202-byte records, the first match wins.
#include "base_consulta.h"

#include "services/mascaras_consultas.h"

using query::BuscarMascara;
using query::MascaraConsulta;
using query::TextoDeCampo;

namespace {

class Mascaras : public query_testing::BaseConsulta {};

// The second and third records both match " VT_Clientes " once letter case and outer blanks are
// ignored. ListaCampos starting with "|PRIMERO|" shows the scan stops at the second record, and
// the "OTRA" record before it is passed over.
TEST_F(Mascaras, TheFirstRecordWhoseOriginMatchesWinsIgnoringCaseAndBlanks) {
    const QString archivo = escribirMascaras({
        registro(QStringLiteral("OTRA"), QStringLiteral("|X|Y|")),
        registro(QStringLiteral("  vt_clientes  "), QStringLiteral("|PRIMERO|CODIGO|")),
        registro(QStringLiteral("VT_CLIENTES"), QStringLiteral("|SEGUNDO|CODIGO|")),
    });
    const auto encontrado = BuscarMascara(archivo, QStringLiteral(" VT_Clientes "));
    ASSERT_TRUE(encontrado);
    EXPECT_TRUE(encontrado->ListaCampos.startsWith(QStringLiteral("|PRIMERO|")));
    // ListaCampos keeps the record's full field width, padding included, so its size is
    // LargoListaCampos rather than the length of "|PRIMERO|CODIGO|".
    EXPECT_EQ(encontrado->ListaCampos.size(), MascaraConsulta::LargoListaCampos);
    EXPECT_FALSE(BuscarMascara(archivo, QStringLiteral("VT_PROVEEDORES")));
    // A file that does not exist gives an empty result, the same as a file with no matching
    // record.
    EXPECT_FALSE(BuscarMascara(carpeta.file(QStringLiteral("no_esta.dvn")), QStringLiteral("OTRA")));
}

TEST_F(Mascaras, NulFilledFieldsAndAShortLastRecord) {
    // A record of LargoRegistro NUL bytes with text where the reader takes the origin (offset
    // 100), the field list (200) and the filter (700). TextoDeCampo gives each text back without
    // the NUL padding after it.
    QByteArray nul(MascaraConsulta::LargoRegistro, '\0');
    nul.replace(100, 6, "MA_NUL");
    nul.replace(200, 9, "|A|B|C|D|");
    nul.replace(700, 10, "Activo = 1");
    const QByteArray completo = registro(QStringLiteral("CORTO"), QStringLiteral("|A|"));
    // The second record is cut ten bytes short, so the file ends partway through it.
    const QString archivo = escribirMascaras({nul, completo.left(completo.size() - 10)});
    const auto encontrado = BuscarMascara(archivo, QStringLiteral("ma_nul"));
    ASSERT_TRUE(encontrado);
    EXPECT_EQ(TextoDeCampo(encontrado->Origen), QStringLiteral("MA_NUL"));
    EXPECT_EQ(TextoDeCampo(encontrado->Filtro), QStringLiteral("Activo = 1"));
    EXPECT_FALSE(BuscarMascara(archivo, QStringLiteral("CORTO"))) << "a short last record never matches";
}

TEST_F(Mascaras, WindowsCodePageTextIsReadBack) {
    const QString archivo =
        escribirMascaras({registro(QStringLiteral("TA_AÑOS"), QStringLiteral("|Descripción|Año|"))});
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.size(), MascaraConsulta::LargoRegistro);
    // The origin starts at offset 100 and Ñ is the fifth character of "TA_AÑOS", so it sits at
    // byte 100 + 4 = 104.
    EXPECT_EQ(static_cast<unsigned char>(bytes.at(104)), 0xD1) << "Ñ as one Windows-1252 byte";
    const auto encontrado = BuscarMascara(archivo, QStringLiteral("ta_años"));
    ASSERT_TRUE(encontrado);
    EXPECT_TRUE(encontrado->ListaCampos.startsWith(QStringLiteral("|Descripción|Año|")));
}

TEST_F(Mascaras, TheDefaultFileOfTheStartUpIsReadByTheEngine) {
    const QString archivo = carpeta.file(QStringLiteral("consultas.dvn"));
    services::CrearMascarasConsultas(archivo);
    // The name is passed in lower case while the stored origin is upper case and blank-padded.
    const auto tareas = BuscarMascara(archivo, QStringLiteral("v_ta_tareas"));
    ASSERT_TRUE(tareas) << "the stored origin has blanks after the name";
    EXPECT_TRUE(tareas->ListaCampos.startsWith(QStringLiteral("|Descripcion|IdTarea|")));
    EXPECT_TRUE(BuscarMascara(archivo, QStringLiteral("V_TA_DEPOSITO")));
}

} // namespace
